#include "assistant/AssistantCursor.h"

#include "fields/AppContextMap.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>

namespace zv {

namespace detail_AssistantCursor {
struct Captured {
    std::optional<SelectionTarget> target;
    bool acceptsText = false;
    std::optional<AssistantCaretPoint> caretPoint;
};

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}
} // namespace detail_AssistantCursor

bool assistantRefusesText(FieldTextAccessor& fx, const std::optional<AXElement>& element) {
    if (!element)
        return true;
    if (fx.isSecureElement(fx.resolveWebAreaFocus(*element)))
        return true;
    return fx.isEditableText(element) != true;
}

bool containsLineBreak(const QString& text) {
    return std::any_of(text.begin(), text.end(), detail_AssistantCursor::isLineBreak);
}

bool AssistantCursorRules::looksLikePlaceholder(const QString& value, bool isWebContent,
                                                const std::optional<QString>& placeholder) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (placeholder && !placeholder->trimmed().isEmpty())
        return placeholder->startsWith(trimmed) || trimmed.startsWith(*placeholder);
    if (isWebContent && trimmed.size() < 81)
        return !containsLineBreak(trimmed);
    return false;
}

std::shared_ptr<AssistantCursorRequest> AssistantCursorRequest::capture(FieldTextAccessor& fields,
                                                                        bool fetchDraft) {
    using detail_AssistantCursor::Captured;
    Workspace& workspace = fields.workspace();
    const auto front = workspace.frontmostApplication();
    if (!front || workspace.isTerminated(*front) || front->pid == workspace.ownPid())
        return nullptr;
    const std::int64_t pid = front->pid;
    FieldTextAccessor* fx = &fields;
    const auto captured =
        fields.snapshotRead<std::optional<Captured>>(kCaptureBudget, [fx, pid]() -> std::optional<Captured> {
            auto target = captureSelectionTarget(*fx);
            if (!target)
                return Captured{};
            if (target->pid != pid)
                return std::nullopt;
            Captured c;
            c.acceptsText = !assistantRefusesText(*fx, fx->focusedElement());
            c.caretPoint = assistantCaretPoint(*fx, *target);
            c.target = std::move(target);
            return c;
        });
    if (!captured || !*captured)
        return nullptr;
    const auto again = workspace.frontmostApplication();
    if (!again || again->pid != pid)
        return nullptr;
    auto request = std::make_shared<AssistantCursorRequest>();
    request->app = *front;
    request->target = (*captured)->target;
    request->acceptsText = (*captured)->acceptsText;
    request->caretPoint = (*captured)->caretPoint;
    request->permit = std::make_shared<LearningReadPermit>();
    if (!fetchDraft || !request->acceptsText || !request->target)
        return request;
    std::optional<QString> category;
    const AppContextMap& map = AppContextMap::shared();
    if (!front->bundleId.isEmpty() && !map.browsers.contains(front->bundleId) && !map.byBundleId.isEmpty())
        category = map.byBundleId.value(front->bundleId);
    request->startDraft(fields, category);
    return request;
}

AssistantFieldContext AssistantCursorRequest::makeFieldContext(const AssistantDraftText& draft,
                                                               const std::optional<QString>& category) {
    AssistantFieldContext context;
    context.category = AssistantFieldContext::categoryFor(category);
    context.field = {draft.kind,  draft.label,         draft.before, draft.beforeTruncated,
                     draft.after, draft.afterTruncated};
    for (const auto& other : draft.others)
        context.others.append({other.label, other.text, other.truncated});
    return context;
}

void AssistantCursorRequest::startDraft(FieldTextAccessor& fields, std::optional<QString> category) {
    if (!target || draftRunning_)
        return;
    draftRunning_ = true;
    scope_.start(fetchDraft(&fields, *target, std::move(category)));
}

Task<> AssistantCursorRequest::fetchDraft(FieldTextAccessor* fields, SelectionTarget target,
                                          std::optional<QString> category) {
    const bool isEmail = category == QLatin1String("email");
    std::function<std::optional<AssistantDraftText>()> readText = [fields, target] {
        return currentDraftText(*fields, target);
    };
    auto text = co_await fields->learningRead<std::optional<AssistantDraftText>>(kDraftTextLimit, permit,
                                                                                 std::move(readText));
    if (!text || !*text) {
        finishDraft(std::nullopt);
        co_return;
    }
    AssistantDraftText draft = std::move(**text);
    using Others = std::optional<std::vector<AssistantDraftText::Other>>;
    std::function<Others()> readOthers = [fields, target, isEmail] {
        return otherTexts(*fields, target, isEmail);
    };
    auto others = co_await fields->learningRead<Others>(kNeighbourLimit, permit, std::move(readOthers));
    if (others) {
        if (!*others) {
            // The field moved on while its neighbours were read.
            finishDraft(std::nullopt);
            co_return;
        }
        draft.others = std::move(**others);
    }
    if (!permit->isActive()) {
        finishDraft(std::nullopt);
        co_return;
    }
    finishDraft(makeFieldContext(draft, category));
}

void AssistantCursorRequest::finishDraft(std::optional<AssistantFieldContext> value) {
    draftRunning_ = false;
    draftValue_ = std::move(value);
    auto waiters = std::exchange(waiters_, {});
    for (auto& waiter : waiters)
        waiter(permit && permit->isActive() ? *draftValue_ : std::nullopt);
}

void AssistantCursorRequest::awaitDraft(std::function<void(std::optional<AssistantFieldContext>)> done) {
    if (draftRunning_)
        return waiters_.push_back(std::move(done));
    if (!draftValue_ || !permit || !permit->isActive())
        return done(std::nullopt);
    done(*draftValue_);
}

void AssistantCursorRequest::cancelDraft() {
    if (permit)
        permit->revoke();
    scope_.cancel();
    draftRunning_ = false;
    draftValue_.reset();
    auto waiters = std::exchange(waiters_, {});
    for (auto& waiter : waiters)
        waiter(std::nullopt);
}

bool AssistantCursorPresenter::showAtCaret(const AssistantCaretPoint& point, AssistantCursorState newState,
                                           LevelMeter* meter) {
    if (!point.caret && !point.fieldFrame)
        return false;
    if (hasScreen && !hasScreen())
        return false;
    hideTimer_.cancel();
    place = point;
    state = newState;
    levelMeter = std::move(meter);
    visible = true;
    Q_EMIT changed();
    return true;
}

bool AssistantCursorPresenter::showAtScreenBottom(AssistantCursorState newState, LevelMeter* meter) {
    if (!hasScreen || !hasScreen())
        return false;
    hideTimer_.cancel();
    place.reset();
    state = newState;
    levelMeter = std::move(meter);
    visible = true;
    Q_EMIT changed();
    return true;
}

void AssistantCursorPresenter::setState(AssistantCursorState newState) {
    if (!visible || state == newState)
        return;
    state = newState;
    Q_EMIT changed();
}

void AssistantCursorPresenter::showOutcome(AssistantCursorState outcome,
                                           const std::optional<AssistantCaretPoint>& point) {
    if (point && point->caret)
        place = point;
    state = outcome;
    visible = true;
    Q_EMIT changed();
    QPointer<AssistantCursorPresenter> self(this);
    hideTimer_ = Scheduler::current().after(MainQueue::instance(), kOutcomeShown, [self] {
        if (self)
            self->hide();
    });
}

void AssistantCursorPresenter::hide() {
    hideTimer_.cancel();
    if (!visible)
        return;
    visible = false;
    levelMeter = nullptr;
    Q_EMIT changed();
}

} // namespace zv
