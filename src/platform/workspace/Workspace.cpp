#include "platform/workspace/Workspace.h"

#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/workspace/UnavailableWorkspace.h"
#include "platform/workspace/linux/X11Workspace.h"

namespace zv {

std::optional<std::int64_t> Workspace::frontmostPid() {
    if (const auto front = frontmostApplication())
        return front->pid;
    return std::nullopt;
}

bool Workspace::isRunning(std::int64_t pid) {
    const auto app = runningApplication(pid);
    return app && !isTerminated(*app);
}

std::shared_ptr<Workspace> makeWorkspace(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimDesktop>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableWorkspace>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_shared<X11Workspace>();
}

} // namespace zv
