#include "delivery/LiveAcceptanceProbe.h"

#include "fields/FieldTextAccessor.h"

#include <QSet>

#include <chrono>

namespace zv {

namespace detail_LiveAcceptanceProbe {
constexpr qsizetype kValueLimit = 200000;

struct Before {
    AXElement element;
    QString value;
};

struct Seen {
    std::optional<AXElement> element;
    std::optional<QString> value;
};

bool isFrontmost(FieldTextAccessor& fx, std::int64_t pid) {
    auto front = fx.workspace().frontmostApplication();
    return front && front->pid == pid;
}

std::int64_t activityMark(const InputActivity* activity) {
    return activity ? activity->count().value_or(-1) : -1;
}

// Compares the focused field's value with the one captured before the paste, while the user did
// nothing and the application stayed in front.
class FieldValueProbe final : public live::AcceptanceProbe {
public:
    FieldValueProbe(FieldTextAccessor* fx, std::int64_t pid, Before before, std::int64_t mark,
                    std::shared_ptr<const InputActivity> activity)
        : fx_(fx), pid_(pid), before_(std::move(before)), mark_(mark), activity_(std::move(activity)) {}

    Observation observe(Duration budget) override {
        if (!undisturbed())
            return Observation::undetermined;
        FieldTextAccessor* fx = fx_;
        auto seen = fx->snapshotRead<Seen>(budget, [fx] {
            Seen s;
            s.element = fx->focusedElement();
            if (s.element)
                s.value = fx->value(*s.element);
            return s;
        });
        if (!undisturbed())
            return Observation::undetermined;
        if (!seen || !seen->element || *seen->element != before_.element || !seen->value)
            return Observation::undetermined;
        return *seen->value == before_.value ? Observation::unchanged : Observation::accepted;
    }

private:
    bool undisturbed() const { return activityMark(activity_.get()) == mark_ && isFrontmost(*fx_, pid_); }

    FieldTextAccessor* fx_;
    std::int64_t pid_;
    Before before_;
    std::int64_t mark_;
    std::shared_ptr<const InputActivity> activity_;
};
} // namespace detail_LiveAcceptanceProbe

std::shared_ptr<live::AcceptanceProbe> makeAcceptanceProbe(FieldTextAccessor& fields, const QString& text,
                                                           const RunningApplication& app,
                                                           std::shared_ptr<const InputActivity> activity) {
    using namespace detail_LiveAcceptanceProbe;
    // The Chromium browsers answer a paste without fetching it in a way the fetch alone proves.
    if (!fields.workspace().browsers().isChromium(app) || text.trimmed().isEmpty())
        return nullptr;
    FieldTextAccessor* fx = &fields;
    const std::int64_t pid = app.pid;
    if (!isFrontmost(fields, pid))
        return nullptr;
    const std::int64_t mark = activityMark(activity.get());

    auto captured = fx->snapshotRead<std::optional<Before>>(std::chrono::milliseconds(150), [fx, text] {
        const auto element = fx->focusedElementAndSource().first;
        if (!element || fx->plainTextLeaf(*element).first != true)
            return std::optional<Before>();
        const auto value = fx->value(*element);
        if (!value || value->size() > kValueLimit)
            return std::optional<Before>();
        const auto selection = fx->selectedRange(*element);
        if (!selection)
            return std::optional<Before>();
        if (selection->length == 0)
            return std::optional(Before{*element, *value});
        if (selection->location < 0 || selection->length < 0 || selection->location > value->size() ||
            value->size() - selection->location < selection->length)
            return std::optional<Before>();
        if (value->mid(selection->location, selection->length) == text)
            return std::optional<Before>();
        return std::optional(Before{*element, *value});
    });
    if (!captured || !*captured)
        return nullptr;
    return std::make_shared<FieldValueProbe>(fx, pid, **captured, mark, std::move(activity));
}

} // namespace zv
