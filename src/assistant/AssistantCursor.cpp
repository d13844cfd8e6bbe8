#include "assistant/AssistantCursor.h"

#include "fields/AppContextMap.h"
#include "fields/FieldTextAccessor.h"
#include "fields/FrontmostContext.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>

#include <algorithm>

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
    const bool isEmail = category && FrontmostContextReader::emailCategories().contains(*category);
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
    Q_EMIT draftFinished(permit && permit->isActive() ? *draftValue_ : std::nullopt);
}

void AssistantCursorRequest::awaitDraft(std::function<void(std::optional<AssistantFieldContext>)> done) {
    if (draftRunning_) {
        connect(this, &AssistantCursorRequest::draftFinished, this, std::move(done),
                Qt::SingleShotConnection);
        return;
    }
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
    Q_EMIT draftFinished(std::nullopt);
}

namespace AssistantCursorRules {

std::optional<Place> caretFrame(const AssistantCaretPoint& point, const std::vector<Screen>& screens) {
    const Metrics& m = kBadge;
    std::optional<QRectF> caret;
    if (point.caret)
        caret = QRectF(point.caret->origin.x, point.caret->origin.y, point.caret->size.width,
                       point.caret->size.height);
    else if (point.singleLine && point.fieldFrame)
        caret = QRectF(point.fieldFrame->origin.x + 4, point.fieldFrame->origin.y, 0,
                       point.fieldFrame->size.height);
    if (!caret || screens.empty() || !(caret->height() > 0))
        return std::nullopt;
    const double primary = screens.front().frame.height();
    const QRectF r(caret->x(), primary - caret->y() - caret->height(), caret->width(), caret->height());
    const QPointF probe(r.left(), r.center().y());
    const Screen* screen = nullptr;
    for (const Screen& s : screens) {
        const QRectF grown = s.frame.adjusted(-1, -1, 1, 1);
        if (probe.x() >= grown.left() && probe.x() <= grown.right() && probe.y() >= grown.top() &&
            probe.y() <= grown.bottom()) {
            screen = &s;
            break;
        }
    }
    if (!screen)
        return std::nullopt;
    const QRectF& v = screen->visible;
    const double w = m.window.width();
    const double h = m.window.height();
    const double x = std::min(v.right() - w, std::max(r.left() - m.leadIn - m.margin, v.left()));
    double y = r.top() - m.gap + m.margin - h;
    const bool above = v.top() > y + m.margin;
    if (above)
        y = r.bottom() + m.gap - m.margin;
    y = std::min(v.bottom() - h + m.margin, std::max(y, v.top() - m.margin));
    return Place{QRectF(x, y, w, h), above};
}

QRectF centredFrame(const QRectF& v) {
    const Metrics& m = kBadge;
    const double w = m.window.width();
    const double h = m.window.height();
    const double y =
        std::min(v.bottom() - h + m.margin, std::max(v.top() + m.fallbackBottomMargin, v.top() - m.margin));
    return QRectF(v.center().x() - 0.5 * w, y, w, h);
}

} // namespace AssistantCursorRules

void AssistantCursorPresenter::present(const QRectF& newFrame, bool newAbove, bool newCentered,
                                       AssistantCursorState newState, LevelMeter* meter) {
    hideWork_.cancel();
    levelMeter = meter;
    state = newState;
    above = newAbove;
    centered = newCentered;
    frame = newFrame;
    panelShown = true;
    visible = true;
    Q_EMIT changed();
}

bool AssistantCursorPresenter::showAtCaret(const AssistantCaretPoint& point, AssistantCursorState newState,
                                           LevelMeter* meter) {
    const auto place = AssistantCursorRules::caretFrame(point, allScreens());
    if (!place)
        return false;
    present(place->frame, place->above, false, newState, meter);
    return true;
}

bool AssistantCursorPresenter::showAtScreenBottom(AssistantCursorState newState, LevelMeter* meter) {
    std::optional<QRectF> visibleFrame = screens_ ? screens_->screenUnderMouse() : std::nullopt;
    if (!visibleFrame) {
        if (const auto all = allScreens(); !all.empty())
            visibleFrame = all.front().visible;
    }
    if (!visibleFrame)
        return false;
    present(AssistantCursorRules::centredFrame(*visibleFrame), false, true, newState, meter);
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
    if (!visible)
        return hide(true);
    if (!centered) {
        const auto place = point ? AssistantCursorRules::caretFrame(*point, allScreens()) : std::nullopt;
        if (!place)
            return hide(true);
        above = place->above;
        frame = place->frame;
    }
    state = outcome;
    Q_EMIT changed();
    QPointer<AssistantCursorPresenter> self(this);
    hideWork_.cancel();
    hideWork_ = Scheduler::current().after(MainQueue::instance(), kOutcomeShown, [self] {
        if (self)
            self->hide(true);
    });
}

void AssistantCursorPresenter::hide(bool animated) {
    hideWork_.cancel();
    if (!visible && !panelShown)
        return;
    visible = false;
    if (!animated) {
        panelShown = false;
        levelMeter = nullptr;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    QPointer<AssistantCursorPresenter> self(this);
    hideWork_ = Scheduler::current().after(MainQueue::instance(), kFadeOut, [self] {
        if (!self || self->visible)
            return;
        self->panelShown = false;
        self->levelMeter = nullptr;
        Q_EMIT self->changed();
    });
}

QString AssistantCursorPresenter::label() const {
    switch (state) {
    case AssistantCursorState::listening:
        return tr("Hört zu");
    case AssistantCursorState::thinking:
        return tr("Denkt nach …");
    case AssistantCursorState::inserted:
        return tr("Eingefügt");
    case AssistantCursorState::replaced:
        return tr("Ersetzt");
    }
    return QString();
}

int AssistantCursorPresenter::iconKind() const {
    switch (state) {
    case AssistantCursorState::listening:
        return 0;
    case AssistantCursorState::thinking:
        return 1;
    default:
        return 2;
    }
}

double AssistantCursorPresenter::iconWidth() const {
    switch (state) {
    case AssistantCursorState::listening:
        return 44;
    case AssistantCursorState::thinking:
        return 6;
    default:
        return 14;
    }
}

double AssistantCursorPresenter::reservedBottomHeight() const {
    const auto& m = AssistantCursorRules::kBadge;
    return visible && centered ? m.window.height() + m.fallbackBottomMargin : 0;
}

void AssistantCursorPresenter::screensChanged() {
    if (!visible)
        return;
    hide(false);
    Q_EMIT hiddenByScreenChange();
}

} // namespace zv
