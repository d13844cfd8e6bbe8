#include "fields/FieldNavigation.h"

#include <algorithm>
#include <array>

namespace zv::detail_FieldNavigation {

inline const std::array<const char*, 10> kOutcomeTexts = {
    "ok",         "boundary",     "cap",   "repeated", "no_change",
    "unreadable", "page_changed", "moved", "key_held", "interrupted"};

enum class PageState { ok, moved, pageChanged, unreadable };

inline std::shared_ptr<NavigationKeys>& installedKeys() {
    static std::shared_ptr<NavigationKeys> keys;
    return keys;
}

// Everything a check on an accessibility queue needs, by value.
struct Snapshot {
    FieldTextAccessor* fx;
    RunningApplication app;
    StartFieldPage page;
};

inline bool front(const Snapshot& s) {
    auto f = s.fx->workspace().frontmostApplication();
    return f && f->pid == s.app.pid;
}

// The application's focused window is the page's and the page is the attached tab.
inline PageState windowState(const Snapshot& s) {
    if (!front(s))
        return PageState::moved;
    auto focused = isFocusedWindow(*s.fx, s.page.window, s.app.pid);
    if (!focused)
        return PageState::unreadable;
    if (!*focused)
        return PageState::moved;
    auto attached = isTabAttached(*s.fx, s.page);
    if (!attached)
        return PageState::unreadable;
    return *attached ? PageState::ok : PageState::moved;
}

inline PageState currentState(const Snapshot& s, const AXElement& current) {
    if (auto w = windowState(s); w != PageState::ok)
        return w;
    auto focused = s.fx->focusedElementInApp(s.app.pid);
    if (!focused)
        return PageState::unreadable;
    if (!(*focused == current))
        return PageState::moved;
    auto page = capturePage(*s.fx, current);
    if (!page)
        return PageState::unreadable;
    if (!pagesMatch(*page, s.page))
        return PageState::pageChanged;
    auto frame = frameStillSame(*s.fx, s.page);
    if (!frame)
        return PageState::unreadable;
    return *frame ? PageState::ok : PageState::pageChanged;
}

enum class ReturnKind { abandoned, focused, valid, invalid };
struct ReturnCheck {
    ReturnKind kind = ReturnKind::invalid;
    FieldNavigationOutcome outcome = FieldNavigationOutcome::moved;
};

inline bool known(const std::vector<AXElement>& list, const AXElement& e) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

inline ReturnCheck returnCheck(const Snapshot& s, const AXElement& target,
                               const std::vector<AXElement>& knownElements) {
    using O = FieldNavigationOutcome;
    auto focusedWindow = isFocusedWindow(*s.fx, s.page.window, s.app.pid);
    if (!focusedWindow)
        return {ReturnKind::invalid};
    if (!*focusedWindow)
        return {ReturnKind::abandoned, O::moved};
    auto attached = isTabAttached(*s.fx, s.page);
    if (!attached)
        return {ReturnKind::invalid};
    if (!*attached)
        return {ReturnKind::abandoned, O::moved};
    switch (checkStartField(*s.fx, target, s.app, s.page)) {
    case StartFieldCheck::ok:
    case StartFieldCheck::secure:
    case StartFieldCheck::notText:
        break;
    case StartFieldCheck::windowChanged:
    case StartFieldCheck::tabHidden:
        return {ReturnKind::abandoned, O::moved};
    case StartFieldCheck::pageChanged:
        return {ReturnKind::abandoned, O::pageChanged};
    default:
        return {ReturnKind::invalid};
    }
    auto page = capturePage(*s.fx, target);
    if (!page || !pagesMatch(*page, s.page))
        return {ReturnKind::abandoned, O::pageChanged};
    auto focused = s.fx->focusedElementInApp(s.app.pid);
    if (!focused)
        return {ReturnKind::invalid};
    if (*focused == target)
        return {ReturnKind::focused};
    if (known(knownElements, *focused))
        return {ReturnKind::valid};
    return {ReturnKind::abandoned, O::moved};
}

} // namespace zv::detail_FieldNavigation

namespace zv {

QString toRaw(FieldNavigationOutcome outcome) {
    return QString::fromLatin1(detail_FieldNavigation::kOutcomeTexts[std::size_t(outcome)]);
}
std::optional<FieldNavigationOutcome> fieldNavigationOutcomeFromRaw(const QString& text) {
    for (std::size_t i = 0; i < detail_FieldNavigation::kOutcomeTexts.size(); ++i)
        if (text == QLatin1String(detail_FieldNavigation::kOutcomeTexts[i]))
            return FieldNavigationOutcome(i);
    return std::nullopt;
}

TelemetryCounter fieldNavCounter(FieldNavigationOutcome outcome) {
    return TelemetryCounter(std::uint8_t(TelemetryCounter::fieldNavOk) + std::uint8_t(outcome));
}

PhysicalModifiers& PhysicalModifiers::shared() {
    static PhysicalModifiers instance;
    return instance;
}
void PhysicalModifiers::noteFlags(std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    flags_ = flags & kMask;
}
void PhysicalModifiers::noteReset() {
    std::lock_guard lock(mutex_);
    flags_ = 0;
    ++resets_;
}
std::uint32_t PhysicalModifiers::flags() const {
    std::lock_guard lock(mutex_);
    return flags_;
}
std::uint64_t PhysicalModifiers::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

std::unique_ptr<FieldNavigation> FieldNavigation::begin(FieldTextAccessor& fx) {
    if (!fx.ax().isProcessTrusted())
        return nullptr;
    auto app = fx.workspace().frontmostApplication();
    if (!app || fx.workspace().isTerminated(*app) || app->pid == fx.workspace().ownPid())
        return nullptr;
    struct Start {
        AXElement element;
        StartFieldPage page;
        bool text = false;
    };
    FieldTextAccessor* accessor = &fx;
    const RunningApplication target = *app;
    auto read = fx.snapshotRead<std::optional<Start>>(
        std::chrono::milliseconds(150), [accessor, target]() -> std::optional<Start> {
            auto e = accessor->focusedElementAndSource().first;
            if (!e || accessor->pid(*e) != target.pid)
                return std::nullopt;
            auto page = capturePage(*accessor, *e);
            if (!page)
                return std::nullopt;
            const bool text = checkStartField(*accessor, *e, target, *page) == StartFieldCheck::ok &&
                              isWritableField(*accessor, *e) == true;
            return Start{*e, *page, text};
        });
    if (!read || !*read)
        return nullptr;
    auto front = fx.workspace().frontmostApplication();
    if (!front || front->pid != app->pid)
        return nullptr;
    const Start& s = **read;
    return std::make_unique<FieldNavigation>(fx, *app, s.page, s.element, s.text);
}

void FieldNavigation::installKeys(std::shared_ptr<NavigationKeys> keys) {
    detail_FieldNavigation::installedKeys() = std::move(keys);
}

bool FieldNavigation::postKeyChord(NavigationChord chord) {
    return keys_ && keys_->postChord(chord);
}

FieldNavigation::FieldNavigation(FieldTextAccessor& fx, RunningApplication app, StartFieldPage page,
                                 AXElement origin, bool originIsText)
    : fx_(fx), app_(std::move(app)), page_(std::move(page)), origin_(origin), current_(origin),
      keys_(detail_FieldNavigation::installedKeys()), tapGeneration_(PhysicalModifiers::shared().resets()) {
    if (originIsText)
        lastText_ = origin;
    lifecycle_ = std::make_unique<LifecycleWatch>(fx_.workspace(), fx_.accessibility());
    connect(lifecycle_.get(), &LifecycleWatch::sessionLeft, this, [this] {
        interruption_->raise();
        Q_EMIT interrupted();
    });
    const std::int64_t pid = app_.pid;
    activation_ = connect(&fx_.workspace(), &Workspace::applicationActivated, this,
                          [this, pid](std::int64_t activated) {
                              if (activated != pid)
                                  interrupt();
                          });
}

FieldNavigation::~FieldNavigation() {
    disconnect(activation_);
}

void FieldNavigation::interrupt() {
    if (interruption_->isRaised())
        return;
    interruption_->raise();
    Q_EMIT interrupted();
}

bool FieldNavigation::isInterrupted() const {
    return interruption_->isRaised() || PhysicalModifiers::shared().resets() != tapGeneration_;
}

bool FieldNavigation::frontIsApp() const {
    auto f = fx_.workspace().frontmostApplication();
    return f && f->pid == app_.pid;
}

bool FieldNavigation::keyHeld() const {
    return PhysicalModifiers::shared().flags() != 0 ||
           (fx_.inputState().modifierFlags() & PhysicalModifiers::kMask) != 0;
}

FieldNavigation::Gate FieldNavigation::gate(const std::function<bool()>& mayContinue) {
    using O = Outcome;
    using detail_FieldNavigation::PageState;
    if (!fx_.ax().isProcessTrusted())
        interrupt();
    auto userTests = [&]() -> std::optional<Gate> {
        if (isInterrupted() || !mayContinue())
            return Gate{false, false, O::interrupted};
        if (keyHeld())
            return Gate{false, true, O::keyHeld};
        return std::nullopt;
    };
    if (auto g = userTests())
        return *g;
    const detail_FieldNavigation::Snapshot snap{&fx_, app_, page_};
    const AXElement current = current_;
    auto state = fx_.snapshotRead<PageState>(std::chrono::milliseconds(150), [snap, current] {
        return detail_FieldNavigation::currentState(snap, current);
    });
    if (!frontIsApp())
        return Gate{false, false, O::moved};
    if (auto g = userTests())
        return *g;
    switch (state.value_or(PageState::unreadable)) {
    case PageState::ok:
        return Gate{true, false, O::ok};
    case PageState::moved:
        return Gate{false, false, O::moved};
    case PageState::pageChanged:
        return Gate{false, false, O::pageChanged};
    case PageState::unreadable:
        break;
    }
    return Gate{false, true, O::unreadable};
}

Task<FieldNavigation::Result> FieldNavigation::move(bool forward, std::function<bool()> mayContinue) {
    using O = Outcome;
    const auto ms = [](int n) { return std::chrono::milliseconds(n); };
    visited_ = {current_};
    int strokes = 0;
    const detail_FieldNavigation::Snapshot snap{&fx_, app_, page_};
    for (;;) {
        const Gate g = gate(mayContinue);
        if (!g.pass) {
            if (g.withReturn) {
                auto back = finishWithReturn(g.outcome, strokes, mayContinue);
                co_return co_await std::move(back);
            }
            co_return Result{g.outcome, strokes, std::nullopt};
        }
        if (!postKeyChord(forward ? NavigationChord::tab : NavigationChord::shiftTab)) {
            auto back = finishWithReturn(O::noChange, strokes, mayContinue);
            co_return co_await std::move(back);
        }
        const int posted = strokes + 1;

        // Settle: the focus must rest on one new element for two polls in a row.
        std::optional<AXElement> landed;
        std::optional<AXElement> candidate;
        bool readAny = false;
        std::optional<O> settled;
        for (int poll = 1; poll <= 20 && !landed && !settled; ++poll) {
            const bool awake = co_await zv::sleep(ms(30));
            if (!awake || isInterrupted()) {
                settled = O::interrupted;
                break;
            }
            if (!frontIsApp()) {
                settled = O::moved;
                break;
            }
            FieldTextAccessor* fx = &fx_;
            const std::int64_t pid = app_.pid;
            std::function<std::optional<AXElement>()> focusRead = [fx, pid] {
                return fx->focusedElementInApp(pid);
            };
            auto pendingFocus =
                fx_.learningRead<std::optional<AXElement>>(ms(150), nullptr, std::move(focusRead));
            const auto focused = co_await std::move(pendingFocus);
            const bool read = focused && *focused;
            if (read && **focused == current_) {
                readAny = true;
                candidate.reset();
            } else if (read) {
                readAny = true;
                if (candidate && *candidate == **focused)
                    landed = **focused;
                else
                    candidate = **focused;
            } else {
                candidate.reset();
            }
            if (!landed && poll == 20)
                settled = readAny ? O::noChange : O::unreadable;
        }
        if (settled == O::moved || settled == O::interrupted)
            co_return Result{*settled, posted, std::nullopt};
        if (settled) {
            auto back = finishWithReturn(*settled, posted, mayContinue);
            co_return co_await std::move(back);
        }
        const AXElement e = *landed;
        if (detail_FieldNavigation::known(visited_, e)) {
            auto back = finishWithReturn(O::repeated, posted, mayContinue);
            co_return co_await std::move(back);
        }

        // Classify where the focus landed.
        const AXElement previous = current_;
        std::function<Step()> classify = [snap, e, previous]() -> Step {
            auto page = capturePage(*snap.fx, e);
            if (!page)
                return Step::unreadable;
            if (pagesMatch(*page, snap.page)) {
                if (snap.page.webArea && e == *snap.page.webArea)
                    return Step::boundary;
                switch (checkStartField(*snap.fx, e, snap.app, snap.page)) {
                case StartFieldCheck::ok: {
                    auto writable = isWritableField(*snap.fx, e);
                    return !writable ? Step::unreadable : *writable ? Step::text : Step::skip;
                }
                case StartFieldCheck::appEnded:
                    return Step::appEnded;
                case StartFieldCheck::windowChanged:
                case StartFieldCheck::tabHidden:
                    return Step::boundary;
                case StartFieldCheck::pageChanged:
                    return Step::pageChanged;
                case StartFieldCheck::secure:
                case StartFieldCheck::notText:
                    return Step::skip;
                default:
                    return Step::unreadable;
                }
            }
            if (page->window == snap.page.window) {
                auto before = capturePage(*snap.fx, previous);
                return before && pagesMatch(*before, snap.page) ? Step::boundary : Step::pageChanged;
            }
            return Step::moved;
        };
        auto pendingStep = fx_.learningRead<Step>(ms(300), nullptr, std::move(classify));
        const Step step = (co_await std::move(pendingStep)).value_or(Step::unreadable);
        switch (step) {
        case Step::text:
            current_ = e;
            lastText_ = e;
            co_return Result{O::ok, posted, std::nullopt};
        case Step::skip:
            visited_.push_back(e);
            current_ = e;
            if (posted == 8) {
                auto back = finishWithReturn(O::cap, 8, mayContinue);
                co_return co_await std::move(back);
            }
            strokes = posted;
            continue;
        case Step::boundary: {
            visited_.push_back(e);
            auto back = finishWithReturn(O::boundary, posted, mayContinue);
            co_return co_await std::move(back);
        }
        case Step::moved:
            co_return Result{O::moved, posted, std::nullopt};
        case Step::pageChanged:
            co_return Result{O::pageChanged, posted, std::nullopt};
        case Step::appEnded:
            co_return Result{O::interrupted, posted, std::nullopt};
        case Step::unreadable: {
            auto back = finishWithReturn(O::unreadable, posted, mayContinue);
            co_return co_await std::move(back);
        }
        }
    }
}

Task<FieldNavigation::Result> FieldNavigation::finishWithReturn(Outcome outcome, int strokes,
                                                                std::function<bool()> mayContinue) {
    using O = Outcome;
    using detail_FieldNavigation::ReturnKind;
    const AXElement target = lastText_.value_or(origin_);
    std::vector<AXElement> knownElements = visited_;
    knownElements.push_back(target);
    const detail_FieldNavigation::Snapshot snap{&fx_, app_, page_};
    std::shared_ptr<Interruption> interruption = interruption_;
    const std::uint64_t generation = tapGeneration_;

    auto check = [&]() -> std::optional<detail_FieldNavigation::ReturnCheck> {
        return fx_.snapshotRead<detail_FieldNavigation::ReturnCheck>(
            std::chrono::milliseconds(150), [snap, target, knownElements] {
                return detail_FieldNavigation::returnCheck(snap, target, knownElements);
            });
    };
    for (int attempt = 0;; ++attempt) {
        if (isInterrupted() || !mayContinue())
            co_return Result{O::interrupted, strokes, std::nullopt};
        if (!frontIsApp())
            co_return Result{O::moved, strokes, std::nullopt};
        const auto c = check();
        if (!frontIsApp())
            co_return Result{O::moved, strokes, std::nullopt};
        const ReturnKind kind = c ? c->kind : ReturnKind::invalid;
        if (kind == ReturnKind::focused) {
            current_ = target;
            co_return Result{outcome, strokes, true};
        }
        if (kind == ReturnKind::abandoned)
            co_return Result{c->outcome, strokes, std::nullopt};
        if (kind == ReturnKind::invalid || attempt >= 2)
            co_return Result{outcome, strokes, false};

        // A focus attempt: raise the page's window and focus the target, each step only while
        // the focus is still on something this navigation knows.
        std::function<std::optional<O>()> focus = [snap, target, knownElements, interruption,
                                                   generation]() -> std::optional<O> {
            auto mayAct = [&]() -> std::optional<O> {
                if (PhysicalModifiers::shared().resets() != generation)
                    return O::interrupted;
                const auto w = detail_FieldNavigation::windowState(snap);
                if (w == detail_FieldNavigation::PageState::unreadable)
                    return O::unreadable;
                if (w != detail_FieldNavigation::PageState::ok)
                    return O::moved;
                auto page = capturePage(*snap.fx, target);
                if (!page)
                    return O::unreadable;
                if (!pagesMatch(*page, snap.page))
                    return O::pageChanged;
                auto focused = snap.fx->focusedElementInApp(snap.app.pid);
                if (!focused)
                    return O::unreadable;
                if (!detail_FieldNavigation::known(knownElements, *focused))
                    return O::moved;
                return std::nullopt;
            };
            if (interruption->isRaised())
                return O::interrupted;
            if (auto v = mayAct())
                return v;
            snap.fx->performAction(snap.page.window, QStringLiteral("AXRaise"));
            if (interruption->isRaised())
                return O::interrupted;
            if (auto v = mayAct())
                return v;
            snap.fx->setAttribute(snap.page.window, QStringLiteral("AXMain"), true);
            if (interruption->isRaised())
                return O::interrupted;
            if (auto v = mayAct())
                return v;
            snap.fx->setAttribute(target, QStringLiteral("AXFocused"), true);
            return O::ok; // pass
        };
        auto pending =
            fx_.learningRead<std::optional<O>>(std::chrono::milliseconds(300), nullptr, std::move(focus));
        const auto verdict = co_await std::move(pending);
        if (!verdict || *verdict == O::unreadable)
            co_return Result{outcome, strokes, false};
        if (*verdict && **verdict != O::ok)
            co_return Result{**verdict, strokes, std::nullopt};
        const bool awake = co_await zv::sleep(std::chrono::milliseconds(120));
        if (!awake)
            co_return Result{O::interrupted, strokes, std::nullopt};
    }
}

} // namespace zv
