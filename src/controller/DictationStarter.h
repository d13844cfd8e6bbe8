#pragma once
// The start of a dictation, once the admission let it through: a fresh run, its anchored target
// and field context, the microphone, the stream configuration, the output mode, the start tone and
// the session start, then the live delivery's set-up. Beside it the checks that refuse a start
// with a notice (network, microphone access, a closed lid) and the refusal of a trigger. Owns the
// lid-closed announcement; calls the live driver to drop the previous coordinators, asks the
// chords and the anchoring (ChordSteps, AnchoringSteps), whether an own input panel is on screen
// (StartSteps), the network report (LifecycleSteps), the live set-up (LiveSetUpSteps) and the
// controller (StartHost: agent capture, tones, context keys, telemetry context).

#include "bridge/WebFieldTypes.h"
#include "controller/ControllerPart.h"
#include "controller/ControllerSteps.h"
#include "controller/LiveSetUpSteps.h"
#include "diagnostics/TelemetryCodes.h"
#include "fields/InsertionTarget.h"
#include "fields/StartField.h"
#include "models/Notification.h"
#include "stream/DictationConfig.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class DirectDictationCoordinator;
class FieldAnchor;
class LiveDictationDriver;
class WebFieldWriter;

// The lid check's answer: record from this device (none: the system default) or refuse.
struct MicrophonePick {
    bool blocked = false;
    std::optional<QString> deviceUID;
    bool operator==(const MicrophonePick&) const = default;
};

// What the start asks of the controller.
class StartHost {
public:
    virtual ~StartHost() = default;
    // The pending agent capture's callbacks become the running capture's; false when none waits.
    virtual bool adoptPendingAgentCapture() = 0;
    // An agent capture under way or pending ends.
    virtual void endAgentCapture() = 0;
    // A pending agent capture is dropped and told so.
    virtual void dropPendingAgentCapture() = 0;
    // Agent mode holds a wireless output open: the start tone can play on it.
    virtual bool agentWirelessOutputOpen() const = 0;
    // The text module's context key of the anchored field (or the front one without an anchor).
    virtual std::optional<QString> resolveContextKey(const std::shared_ptr<FieldAnchor>& anchor) = 0;
    virtual void applyCleanupContext(const std::optional<QString>& key) = 0;
    // The previous dictation's end tone and return of the other audio are called off.
    virtual void cancelEndTone() = 0;
    virtual void cancelOtherAudioResume() = 0;
    // The ready tone plays once the microphone is live (a wireless output swallows the start tone).
    virtual void armReadyTone(bool armed) = 0;
    // The indicator that fits the dictation's output mode (an assistant request's own).
    virtual void showRecordingIndicator(bool assistant) = 0;
    virtual void applyTelemetryContext(const DictationConfig& config, const std::optional<QString>& module,
                                       const std::optional<QString>& target) = 0;
};

class DictationStarter : public ControllerPart {
public:
    using Rejection = TelemetryEvent::DeviceRejection;

    DictationStarter(const ControllerContext& context, CurrentDictation& current,
                     const ControllerSteps& steps, LiveDictationDriver& live, LiveSetUpSteps& liveSetUp,
                     StartHost& host);

    // Starts the dictation the admission let through. Refuses (through `reject` where the user
    // is told) only without a session or a signed-in user, while the session is busy, an own
    // input panel is on screen, the lid is closed without another microphone, or an agent
    // capture was asked for but none waits.
    void startDictation(bool forcedAssistant, bool forcedTranslation, std::optional<QString> contextKey,
                        bool hardwareTriggered, RejectCallback reject, bool agentCapture,
                        bool startWhileRescuing);

    // The field's text with dictation markers and prompt tags taken out and white space collapsed,
    // then at most `limit` characters from the end (beforeCaret) or the start; none when empty.
    static std::optional<QString> stripZodiMarkers(const QString& text, bool beforeCaret, int limit);

    // Field context at the start.
    void captureFieldContext(DictationConfig& config, const std::optional<AnchorOrder>& order, bool ownInput,
                             bool noStartField);
    static TelemetryCounter fieldContextCounter(const QString& stage);

    // The anchored target of this dictation; none when it does not go to the anchor.
    std::optional<AnchorOrder> prepareAnchorOrder(bool assistant, bool agentCapture,
                                                  const std::optional<QString>& practiceModule);

    // The microphone of this start; none leaves it to the session.
    std::optional<MicrophonePick> resolveStartMicrophone(bool deviceStarted);
    MicrophonePick reportClamshellMicrophone(const std::optional<QString>& preferredUID,
                                             std::optional<bool> lidOpen);

    // Refusals and the notices before a start.
    void reportMicrophoneAccessMissing();
    void reportAccessibilityMissing();
    // False (and the trigger refused, the user told) while the network is known to be down.
    bool ensureNetworkAvailable(const std::function<void(Rejection)>& reject);
    // The refusal of a trigger: the key monitor's recording ended elsewhere, the upgrade windows
    // and the chord record cleared, a pending agent capture ended.
    void refuseTrigger();
    void refuseStart(const RejectCallback& reject, Rejection why);
    // The microphone question's answers; each holds the start weakly and does nothing once it is gone.
    static void handleMicrophoneAccessAuthorized(QPointer<DictationStarter> owner, bool requireAccessibility,
                                                 std::function<void(Rejection)> reject);
    static void handleMicrophoneAccessDenied(QPointer<DictationStarter> owner,
                                             std::function<void(Rejection)> reject);
    static void handleMicrophonePromptAnswered(std::function<void(Rejection)> reject,
                                               QPointer<DictationStarter> owner);

private:
    std::optional<FieldContext> readFieldContext(const std::optional<AXElement>& element, int before,
                                                 int after, Duration budget);
    AnchorOrder buildAnchorOrder(const std::shared_ptr<FieldAnchor>& anchor);
    std::optional<std::pair<QString, AXRange>> readAnchoredFieldState(const AXElement& e);
    std::optional<QString> activePracticeModuleSlug() const;
    void bindTextModuleTarget(const std::shared_ptr<FieldAnchor>& anchor,
                              const std::optional<InsertionTarget>& target,
                              const std::optional<StartFieldBinding>& binding);
    void silenceOtherAudioIfWanted();
    void notifyRefusal(const NotificationEvent& event);

    const ControllerSteps& steps_;
    LiveDictationDriver& live_;
    LiveSetUpSteps& liveSetUp_;
    StartHost& host_;
    struct State {
        // The microphone a closed lid switched to, announced once until the lid opens.
        std::optional<QString> clamshellAnnouncedUID;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
