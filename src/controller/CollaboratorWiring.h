#pragma once
// The controller's one-time wiring: every callback of the key monitor, the dictation session, the
// edit executor, the account store and the telemetry log that leads back into a dictation, and the
// subscriptions to the settings, the session store and the in-app broadcasts. Owns those
// subscriptions (connections and observer tokens) and ends them with itself. Every callback holds
// the wiring weakly and does nothing once it is gone. Calls the parts each callback belongs to;
// tells the pipeline through its signals what is the pipeline's own (its published state, the
// phase sink, the settings sinks and the enable rule) and reads its status where a key needs an
// answer at once.

#include "controller/ControllerPart.h"
#include "diagnostics/TelemetryEvent.h"
#include "foundation/NotificationCenter.h"
#include "session/DictationSession.h"

#include <QSet>

#include <cstdint>
#include <optional>
#include <vector>

namespace zv {

class AdmissionStage;
class DictationResults;
class FieldAnchoring;
class LifecycleWatches;
class LiveDictationDriver;
class RecoveryOffers;
class RescueFlow;

// The parts the callbacks lead into.
struct WiringTargets {
    AdmissionStage& admission;
    LifecycleWatches& watches;
    FieldAnchoring& anchoring;
    DictationResults& results;
    RescueFlow& rescue;
    RecoveryOffers& recovery;
    LiveDictationDriver& live;
};

class CollaboratorWiring : public ControllerPart {
    Q_OBJECT
public:
    CollaboratorWiring(const ControllerContext& context, DictationRuns& runs, WiringTargets targets);
    ~CollaboratorWiring() override;

    // Wires the collaborators the context links to. The caller wires once.
    void wire();

Q_SIGNALS:
    // The onboarding was reset: its practice no longer unlocks dictation.
    void onboardingDemoReset();
    // The application is about to quit.
    void terminating();
    // The published state is to be read again (the history's newest entry, the session's phase).
    void stateChanged();
    void phaseChanged(DictationSession::Phase phase);
    void streamDetached();
    // Onboarding completed or was reset: the enable rule applies again.
    void onboardingChanged();
    void signedInSessionChanged();
    // A shortcut setting changed, and once when the settings are wired.
    void dictationShortcutsChanged();
    void fieldShortcutsChanged();
    void agentShortcutChanged();
    // The user typed or clicked (for the feedback prompt's count); emitted on the executor's
    // thread.
    void userActivity();
    void dictationEnded(const TelemetryEvent& event);

private:
    void wireMonitor();
    void wireSession();
    void wireSettings();
    void wireSessionStore();
    void wireBroadcasts();

    // The session's peers; each holds the wiring weakly.
    class RescuePeer;

    WiringTargets targets_;
    struct State {
        std::optional<NotificationCenter::Token> onboardingObserver;
        std::optional<NotificationCenter::Token> onboardingResetObserver;
        std::optional<NotificationCenter::Token> authClearObserver;
        // Settings and session subscriptions; they end with the wiring.
        std::vector<QMetaObject::Connection> connections;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
