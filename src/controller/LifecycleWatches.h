#pragma once
// What watches the controller's surroundings while it is enabled: the Accessibility permission
// (polled until the key tap installs, and re-checked when the application becomes active), the
// key tap's health (a tap the system dropped is installed again on activation), and the network
// monitor's reports, which count once the watch runs. Owns the poll timer, the activation
// observers and the last network report. Calls the key monitor, the front-application and notice
// seams; tells the pipeline through its signals that the permission is missing or granted, that a
// key dictation ends, and what the network monitor reported.

#include "controller/ControllerPart.h"
#include "foundation/Cancellable.h"

#include <optional>

namespace zv {

class LifecycleWatches : public ControllerPart {
    Q_OBJECT
public:
    LifecycleWatches(const ControllerContext& context, DictationRuns& runs);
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

Q_SIGNALS:
    // Accessibility is missing (true) or was granted (false).
    void accessibilityNeeded(bool value);
    // The key tap went away under a dictation the key started: it ends as a key release would.
    void keyDictationEnds();
    // The network monitor's report, once the network watch runs.
    void networkAvailabilityChanged(bool online);

private:
    // One tick of the permission watch: the tap installed again, the context reader warmed.
    void permissionPollTick();
    // On activation: a key tap the system dropped is installed again, or the watch starts.
    void activationHealthCheck();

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
