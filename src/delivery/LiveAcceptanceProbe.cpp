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
} // namespace detail_LiveAcceptanceProbe

bool isAcceptanceProbedApplication(const QString& bundleId) {
    // The same browsers by their identifiers elsewhere and by their executables' names here.
    static const QSet<QString> browsers{
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.google.Chrome.beta"),
        QStringLiteral("com.google.Chrome.dev"),
        QStringLiteral("com.google.Chrome.canary"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("com.operasoftware.Opera"),
        QStringLiteral("com.vivaldi.Vivaldi"),
        QStringLiteral("com.openai.atlas"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("org.chromium.Chromium"),
        QStringLiteral("chromium"),
        QStringLiteral("chrome"),
        QStringLiteral("google-chrome"),
        QStringLiteral("brave"),
        QStringLiteral("vivaldi-bin"),
        QStringLiteral("opera"),
        QStringLiteral("msedge"),
    };
    return browsers.contains(bundleId);
}

std::optional<live::AcceptanceProbe>
makeAcceptanceProbe(FieldTextAccessor& fields, const QString& text, const RunningApplication& app,
                    std::function<std::optional<std::int64_t>()> activityCount) {
    using namespace detail_LiveAcceptanceProbe;
    using Observation = live::AcceptanceProbe::Observation;
    if (!isAcceptanceProbedApplication(app.bundleId) || text.trimmed().isEmpty())
        return std::nullopt;
    FieldTextAccessor* fx = &fields;
    const std::int64_t pid = app.pid;
    auto frontmost = [fx, pid] {
        auto front = fx->workspace().frontmostApplication();
        return front && front->pid == pid;
    };
    if (!frontmost())
        return std::nullopt;
    auto activity = [activityCount] { return activityCount ? activityCount().value_or(-1) : -1; };
    const std::int64_t mark = activity();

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
        return std::nullopt;
    const Before before = **captured;

    live::AcceptanceProbe probe;
    probe.observe = [fx, before, mark, activity, frontmost](Duration budget) {
        if (activity() != mark || !frontmost())
            return Observation::undetermined;
        auto seen = fx->snapshotRead<Seen>(budget, [fx] {
            Seen s;
            s.element = fx->focusedElement();
            if (s.element)
                s.value = fx->value(*s.element);
            return s;
        });
        if (activity() != mark || !frontmost())
            return Observation::undetermined;
        if (!seen || !seen->element || *seen->element != before.element || !seen->value)
            return Observation::undetermined;
        return *seen->value == before.value ? Observation::unchanged : Observation::accepted;
    };
    return probe;
}

} // namespace zv
