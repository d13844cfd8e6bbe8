#pragma once
// The controller's one-time wiring: every callback of the key monitor, the dictation session, the
// edit executor, the account store and the telemetry log that leads back into a dictation, and the
// subscriptions to the settings, the session store and the in-app broadcasts. Owns those
// subscriptions (connections and observer tokens) and ends them with itself. Every callback holds
// the wiring weakly and does nothing once it is gone. Calls the parts each callback belongs to;
// asks the controller (WiringHost) for what is the controller's own: its published state, the
// phase sink, the settings sinks and the enable rule.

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

// What the wiring asks of the controller.
class WiringHost {
public:
    virtual ~WiringHost() = default;
    // The application is about to quit.
    virtual void terminate() = 0;
    // Re-reads the published state and notifies what changed.
    virtual void publishState() = 0;
    virtual void phaseChanged(DictationSession::Phase phase) = 0;
    virtual void streamDetached() = 0;
    // The enable rule after onboarding completed or was reset.
    virtual void applyEnableRule() = 0;
    virtual void signedInSessionChanged() = 0;
    virtual void applyDictationShortcuts() = 0;
    virtual void applyFieldShortcuts() = 0;
    virtual void applyAgentShortcut() = 0;
    virtual QSet<std::uint64_t> dictationShortcutSignatures() const = 0;
    // The user typed or clicked (for the feedback prompt's count).
    virtual void noteUserActivity() = 0;
    virtual void dictationEnded(const TelemetryEvent& event) = 0;
    // Enabled with no dictation running: the quick dictionary's key opens it.
    virtual bool quickDictionaryAllowed() const = 0;
};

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
public:
    CollaboratorWiring(const ControllerContext& context, CurrentDictation& current, WiringTargets targets,
                       WiringHost& host);
    ~CollaboratorWiring() override;

    // Wires the collaborators the context links to. The caller wires once.
    void wire();

private:
    void wireMonitor();
    void wireSession(const std::shared_ptr<DictationSession>& session);
    void wireSettings(SettingsStore* settings);
    void wireSessionStore(SessionStore* store);
    void wireBroadcasts();

    // The session's peers; each holds the wiring weakly.
    class RescuePeer;

    WiringTargets targets_;
    WiringHost& host_;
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
