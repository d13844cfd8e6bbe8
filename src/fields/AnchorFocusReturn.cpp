#include "fields/AnchorFocusReturn.h"

#include "fields/AppActivation.h"
#include "fields/StartField.h"

namespace zv::detail_AnchorFocusReturn {

inline std::optional<AXElement> focusedWindow(FieldTextAccessor& fx, std::int64_t pid) {
    const AXElement app = fx.adopt(fx.ax().application(pid));
    const AXResult w = fx.attributeWithError(app, QStringLiteral("AXFocusedWindow"));
    if (!w.ok())
        return std::nullopt;
    const AXElement* element = w.value.get<AXElement>();
    if (!element)
        return std::nullopt;
    return fx.adopt(*element);
}

struct Captured {
    std::optional<AXElement> window;
    std::optional<AXElement> field;
};

} // namespace zv::detail_AnchorFocusReturn

namespace zv {

QString AnchorFocusReturn::toRaw(Outcome outcome) {
    static const char* const texts[] = {"returned",     "input",       "gone",
                                        "interrupted",  "unreadable",  "not_front",
                                        "other_window", "other_field", "paste_open"};
    return QString::fromLatin1(texts[int(outcome)]);
}

AnchorFocusReturn::AnchorFocusReturn(FieldTextAccessor& fx, RunningApplication app,
                                     std::optional<AXElement> window, std::optional<AXElement> field,
                                     std::uint32_t clicks)
    : fx_(fx), app_(std::move(app)), window_(std::move(window)), field_(std::move(field)), clicks_(clicks) {}

Task<std::shared_ptr<AnchorFocusReturn>> AnchorFocusReturn::capture(FieldTextAccessor* fx) {
    auto front = fx->workspace().frontmostApplication();
    if (!front || front->pid == fx->workspace().ownPid())
        co_return nullptr;
    const RunningApplication app = *front;
    const std::uint32_t clicks = fx->inputState().mouseDownCount();
    const std::int64_t pid = app.pid;
    std::function<detail_AnchorFocusReturn::Captured()> read = [fx, pid] {
        return detail_AnchorFocusReturn::Captured{detail_AnchorFocusReturn::focusedWindow(*fx, pid),
                                                  fx->focusedElementInApp(pid)};
    };
    auto pending = fx->learningRead<detail_AnchorFocusReturn::Captured>(std::chrono::milliseconds(200),
                                                                        nullptr, std::move(read));
    const auto captured = co_await std::move(pending);
    const detail_AnchorFocusReturn::Captured got = captured.value_or(detail_AnchorFocusReturn::Captured{});
    co_return std::make_shared<AnchorFocusReturn>(*fx, app, got.window, got.field, clicks);
}

Task<AnchorFocusReturn::Outcome>
AnchorFocusReturn::run(std::shared_ptr<Interruption> revoked,
                       std::function<std::optional<std::uint64_t>()> ownerEpoch, std::uint64_t epoch) {
    using O = Outcome;
    using std::chrono::milliseconds;
    const std::shared_ptr<AnchorFocusReturn> self = shared_from_this();
    FieldTextAccessor* fx = &fx_;
    const RunningApplication app = app_;
    const std::uint32_t clicks = clicks_;
    const Duration deadline = Scheduler::current().uptime() + milliseconds(2500);
    const auto current = [&] {
        const auto now = ownerEpoch ? ownerEpoch() : std::nullopt;
        return now && *now == epoch && !revoked->isRaised() && Scheduler::current().uptime() < deadline;
    };
    const auto step = [&]() -> std::optional<O> {
        if (!current())
            return O::interrupted;
        if (fx->inputState().mouseDownCount() != clicks)
            return O::input;
        if (fx->workspace().isTerminated(app))
            return O::gone;
        return std::nullopt;
    };
    const auto isFront = [fx, app] {
        auto f = fx->workspace().frontmostApplication();
        return f && f->pid == app.pid;
    };
    // Handed to the accessibility actions and asked again inside them.
    std::function<bool()> stillAllowed = [fx, app, clicks, revoked, deadline] {
        return !revoked->isRaised() && Scheduler::current().uptime() < deadline &&
               !fx->workspace().isTerminated(app) && fx->inputState().mouseDownCount() == clicks;
    };

    if (auto o = step())
        co_return *o;
    if (!isFront()) {
        std::function<bool()> front = [fx, app, stillAllowed] {
            if (stillAllowed())
                makeFrontmost(*fx, app);
            return true;
        };
        auto pendingFront = fx->learningRead<bool>(milliseconds(300), nullptr, std::move(front));
        (void)co_await std::move(pendingFront);
        if (auto o = step())
            co_return *o;
        for (int sleeps = 0; sleeps < 16 && !isFront(); ++sleeps) {
            const bool awake = co_await zv::sleep(milliseconds(50));
            if (!awake)
                co_return O::interrupted;
            if (auto o = step())
                co_return *o;
        }
    }
    if (isFront()) {
        if (auto o = step())
            co_return *o;
    } else {
        if (auto o = step())
            co_return *o;
        auto pendingActivation = activateAndWait(*fx, app, milliseconds(800), stillAllowed);
        const bool came = co_await std::move(pendingActivation);
        if (auto o = step())
            co_return *o;
        if (!came)
            co_return O::notFront;
    }

    if (window_) {
        const AXElement window = *window_;
        const std::optional<AXElement> field = field_;
        std::function<bool()> focus = [fx, window, field, stillAllowed] {
            if (!stillAllowed())
                return false;
            return field ? raiseAndFocus(*fx, *field, window, stillAllowed)
                         : raiseWindow(*fx, window, stillAllowed);
        };
        auto pendingFocus = fx->learningRead<bool>(milliseconds(300), nullptr, std::move(focus));
        (void)co_await std::move(pendingFocus);
    }
    const bool awake = co_await zv::sleep(milliseconds(100));
    if (!awake)
        co_return O::interrupted;

    if (auto o = step())
        co_return *o;
    if (!isFront())
        co_return O::notFront;
    const std::optional<AXElement> window = window_;
    const std::optional<AXElement> field = field_;
    std::function<O()> verify = [fx, app, window, field] {
        if (window && detail_AnchorFocusReturn::focusedWindow(*fx, app.pid) != window)
            return O::otherWindow;
        if (field && fx->focusedElementInApp(app.pid) != field)
            return O::otherField;
        return O::returned;
    };
    auto pendingVerify = fx->learningRead<O>(milliseconds(300), nullptr, std::move(verify));
    const std::optional<O> verified = co_await std::move(pendingVerify);
    if (auto o = step())
        co_return *o;
    if (!isFront())
        co_return O::notFront;
    co_return verified.value_or(O::unreadable);
}

} // namespace zv
