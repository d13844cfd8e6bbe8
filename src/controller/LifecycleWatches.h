#pragma once
// What watches the controller's surroundings while it is enabled: the Accessibility permission
// (polled until the key tap installs, and re-checked when the application becomes active), the
// key tap's health (a tap the system dropped is installed again on activation), and the network
// monitor's reports, which count once the watch runs. Owns the poll timer, the activation
// observers and the last network report. Calls the key monitor, the front-application and notice
// seams; asks the controller (WatchHost) to publish the permission, end a key dictation and take
// a network report.

#include "controller/ControllerPart.h"
#include "foundation/Cancellable.h"

#include <optional>

namespace zv {

// What the watches ask of the controller.
class WatchHost {
public:
    virtual ~WatchHost() = default;
    // Accessibility is missing (true) or was granted (false).
    virtual void setNeedsAccessibility(bool value) = 0;
    // The key tap went away under a dictation the key started: it ends as a key release would.
    virtual void endKeyDictation() = 0;
    // The network monitor's report, once the network watch runs.
    virtual void networkAvailabilityChanged(bool online) = 0;
};

class LifecycleWatches : public ControllerPart {
public:
    LifecycleWatches(const ControllerContext& context, CurrentDictation& current, WatchHost& host);
    ~LifecycleWatches() override;

    // Installs the key tap as the test of the permission; polls while it is missing.
    void checkAccessibility();
    void startPermissionWatch();
    void stopPermissionWatch();
    // From now on (or no longer) an activation re-checks the key tap.
    void watchTapHealth(bool on) { state_.healthObserver = on; }
    // The application became active: the permission watch and the tap health check run.
    void applicationDidBecomeActive();
    // The system switched the key tap off while the controller was enabled.
    void handleTapDisabled();
    void startNetworkWatch();
    // The network monitor's report; passed on once the network watch runs.
    void noteNetworkAvailability(bool online);

private:
    // One tick of the permission watch: the tap installed again, the context reader warmed.
    void permissionPollTick();
    // On activation: a key tap the system dropped is installed again, or the watch starts.
    void activationHealthCheck();

    WatchHost& host_;
    struct State {
        std::optional<Cancellable> permTimer;
        bool activeObserver = false; // the permission watch listens to activations
        bool healthObserver = false; // activations re-check the key tap
        bool networkWatchStarted = false;
        std::optional<bool> lastNetworkReport;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
