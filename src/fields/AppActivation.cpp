#include "fields/AppActivation.h"

namespace zv::detail_AppActivation {

inline bool alive(FieldTextAccessor& fx, const RunningApplication& app) {
    return !fx.workspace().isTerminated(app) && app.pid != fx.workspace().ownPid();
}
inline bool isFront(FieldTextAccessor& fx, const RunningApplication& app) {
    auto front = fx.workspace().frontmostApplication();
    return front && front->pid == app.pid;
}

} // namespace zv::detail_AppActivation

namespace zv {

std::optional<RunningApplication> frontmostOtherApplication(FieldTextAccessor& fx) {
    auto front = fx.workspace().frontmostApplication();
    if (!front || !detail_AppActivation::alive(fx, *front))
        return std::nullopt;
    return front;
}

std::optional<RunningApplication> chooseApplication(FieldTextAccessor& fx,
                                                    std::optional<RunningApplication> preferred,
                                                    bool usePreferred,
                                                    std::optional<RunningApplication> fallback) {
    if (usePreferred && preferred && detail_AppActivation::alive(fx, *preferred))
        return preferred;
    if (fallback && detail_AppActivation::alive(fx, *fallback))
        return fallback;
    return std::nullopt;
}

void activateApplication(FieldTextAccessor& fx, const RunningApplication& app) {
    fx.workspace().activate(app);
}

Task<bool> activateAndWait(FieldTextAccessor& fx, RunningApplication app, Duration limit,
                           std::function<bool()> gate, std::shared_ptr<Interruption> interruption) {
    if (!detail_AppActivation::alive(fx, app))
        co_return false;
    if (detail_AppActivation::isFront(fx, app))
        co_return true;
    if (interruption && interruption->isRaised())
        co_return false;
    if (gate && !gate())
        co_return false;
    activateApplication(fx, app);
    const Duration start = Scheduler::current().uptime();
    for (;;) {
        const bool awake = co_await zv::sleep(std::chrono::milliseconds(50));
        if (!awake)
            co_return false;
        if (!detail_AppActivation::alive(fx, app))
            co_return false;
        if (detail_AppActivation::isFront(fx, app))
            co_return true;
        if (start + limit <= Scheduler::current().uptime())
            co_return false;
    }
}

Task<bool> staysFrontmost(FieldTextAccessor& fx, RunningApplication app) {
    if (!detail_AppActivation::alive(fx, app) || !detail_AppActivation::isFront(fx, app))
        co_return false;
    const bool awake = co_await zv::sleep(std::chrono::milliseconds(50));
    if (!awake)
        co_return false;
    co_return detail_AppActivation::alive(fx, app) && detail_AppActivation::isFront(fx, app);
}

} // namespace zv
