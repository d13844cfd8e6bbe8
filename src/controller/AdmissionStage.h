#pragma once
// The first stage of a dictation: what a trigger (the dictation key, the menu, a device, the
// secondary keys, agent mode) makes of the session, whether a start is let through, the start
// itself, the user's stop, switching dictation on and off, and the maximum duration.
//
// Triggers: each command decides from the session's phase what to do; none of them waits. The
// assistant and translation chords are the windows in which a start becomes an assistant or
// translation dictation, the chord waiting for its start and the one the running session belongs
// to. Admission: the permission and network checks before a start, and the abort of a start that
// is still connecting. Start: a fresh run, its anchored target and field context, the microphone,
// the stream configuration, the output mode, the start tone and the session start, then the live
// delivery's set-up; refusals with a notice (network, microphone access, a closed lid). Stop: the
// release of the hold key, the discard key and the stop context (the collection's stop target and
// its context, the writing style's context). Switch: enabled while someone is signed in and
// onboarding is complete (or its practice unlocked dictation); a disable tears down everything
// that could still act on the user's fields. Maximum duration: the end five minutes after the
// recording started, a warning a minute before; a dictation whose stream was detached keeps the
// deadline its first arming fixed.
//
// The stage tells the pipeline what happened through its signals (a refused trigger, a start
// shown and configured, a capture notice, the steps of the switch); it reads the pipeline's status
// and asks it only to turn the running dictation into an assistant request (AdmissionPipeline). It holds the
// live driver, the live set-up, the tones and the agent capture it drives.

#include "audio/CaptureFailure.h"
#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveSetUpSteps.h"
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryCodes.h"
#include "fields/InsertionTarget.h"
#include "fields/StartField.h"
#include "fields/WebFieldTypes.h"
#include "foundation/Cancellable.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/Notification.h"
#include "platform/workspace/Workspace.h"
#include "stream/DictationConfig.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AgentVoiceCapture;
class DictationSession;
class DictationSounds;
class FieldAnchor;
class LiveDictationDriver;

// The lid check's answer: record from this device (none: the system default) or refuse.
struct MicrophonePick {
    bool blocked = false;
    std::optional<QString> deviceUID;
    bool operator==(const MicrophonePick&) const = default;
};

// What the admission asks of the pipeline that runs it.
class AdmissionPipeline {
public:
    virtual ~AdmissionPipeline() = default;
    // The running dictation becomes an assistant request; false when it cannot.
    virtual bool upgradeToAssistant() = 0;
};

// A dictation's start and the kind of the running one, as the results of a dictation ask them.
class DictationStarts {
public:
    virtual ~DictationStarts() = default;
    // A press that starts a dictation unless the admission refuses it (told through `reject`).
    virtual bool beginDictation(bool hardwareTriggered, RejectCallback reject) = 0;
    // The running dictation is a plain press-and-hold of the dictation key.
    virtual bool isPlainHoldKeyDictation() const = 0;
};

class AdmissionStage : public ControllerPart, public DictationStarts {
    Q_OBJECT
public:
    using Rejection = TelemetryEvent::DeviceRejection;

    // Every neighbour outlives the stage.
    AdmissionStage(const ControllerContext& context, DictationRuns& runs, AnchoredField& anchoring,
                   LiveDictationDriver& live, LiveSetUpSteps& liveSetUp, DictationSounds& sounds,
                   AgentVoiceCapture& agentCapture, AdmissionPipeline& pipeline);
    ~AdmissionStage() override;

    // ---- Triggers ----
    // The key monitor's press: a start unless it is refused; a refused press ends the monitor's
    // recording.
    void handleHoldKeyPress(std::optional<std::int64_t> token);
    // The menu's start and stop: starts from idle, aborts a start still connecting, stops a
    // recording, cuts a finalizing tail short.
    void toggle();
    // A device's record button.
    void deviceRecordPressed(std::optional<DictationDeviceProduct> product, RejectCallback answer);
    // A device's assistant button; true when it turned the running dictation into an assistant one.
    bool deviceAssistantPressed(std::optional<DictationDeviceProduct> product, RejectCallback answer);
    // The secondary keys.
    void showQuickDictionaryFromKey();
    void handleAssistantTrigger();
    void handleTranslationTrigger();
    void handleTranslationChordBroken();
    void handleChordHeldRelease(const ChordHoldRelease::Release& release);
    void openAgentPanelFromKey();
    // Agent mode's capture request: the checks, then a start that adopts the waiting request.
    void beginAgentCapture();

    // ---- The assistant and translation chords ----
    struct StartKind {
        bool assistant = false;
        bool translation = false;
    };
    // A dictation starts: the upgrade windows still open make it an assistant or translation
    // dictation (an agent capture is neither), and the chord that asked for it becomes the
    // session's. The windows and the pending chord are used up.
    StartKind takeStartKind(bool forcedAssistant, bool forcedTranslation, bool agentCapture);
    // A trigger was refused: the upgrade windows close and the pending chord is dropped.
    void clearPendingChords();
    // A translation restart ended: its pending chord is dropped.
    void dropPendingTranslationChord();
    // A pending translation restart is given up: it and its chord are dropped, its task cancelled,
    // and the key monitor hears that the press it was to go on with has ended.
    void endTranslationRestart();
    // A disable: every window and chord is forgotten.
    void resetChords();
    // A translation restart waits for its new start.
    bool translationRestartPending() const;
    // The pending restart, taken away when it is carried out; dropped without cancelling its task;
    // the task that will carry it out.
    std::optional<TranslationRestart> takeTranslationRestart() {
        std::optional<TranslationRestart> restart = current().translationRestart();
        writes_.setTranslationRestart(std::nullopt);
        return restart;
    }
    void clearTranslationRestart() { writes_.setTranslationRestart(std::nullopt); }
    void setTranslationRestartTask(Cancellable task) { writes_.setTranslationRestartTask(std::move(task)); }
    // What the other stages tell the run: the running dictation became an assistant request, the
    // assistant's answer panel or cursor stage opened or closed, a rescue kept the collection
    // mode, the answer panel's dictation ended, the onboarding no longer unlocks dictation.
    void noteAssistantUpgrade() { writes_.setAssistantUpgrade(true); }
    void noteAssistantStage(bool open) { writes_.setAssistantStage(open); }
    void noteCursorStage(bool open) { writes_.setCursorStage(open); }
    void noteCollectionModeKept() { writes_.setOutputMode(DictationOutputMode::liveCollection); }
    void notePanelDictationEnded(bool panelLive) {
        if (panelLive)
            writes_.setOutputMode(DictationOutputMode::standard);
        writes_.setAssistantStage(false);
    }
    void forgetOnboardingDemoUnlock() { writes_.setFnDemoUnlocked(false); }
    // The record's entries the later stages learn: the recording's clock (started, and stopped at
    // `now` into its duration), whether spoken commands run, the clean-up context of a rescued
    // text, and that a rescue took the indicator over.
    void noteRecordingStarted(WallTime at) { writes_.record().recordingStartedAt = at; }
    void closeRecordingClock(WallTime now) {
        DictationRunRecord& record = writes_.record();
        if (!record.recordingStartedAt)
            return;
        record.recordingDuration = std::chrono::duration<double>(now - *record.recordingStartedAt).count();
        record.recordingStartedAt.reset();
    }
    void noteCommandsActive(bool active) { writes_.record().commandsActive = active; }
    void noteCleanupWireContext(const std::optional<QString>& context) {
        writes_.record().cleanupWireContext = context;
    }
    void latchRescueIndicator() { writes_.record().rescueUILatch = true; }

    // A chord the key monitor took and whose dictation has not started yet.
    struct PendingGriff {
        std::int64_t id = 0;
        bool translation = false;
        bool operator==(const PendingGriff&) const = default;
    };

    // ---- Admission ----
    // A press that starts a dictation unless the admission refuses it (told through `reject`).
    // False when the press was refused or acted on the running dictation instead.
    bool beginDictation(bool hardwareTriggered, RejectCallback reject) override;
    // The permission and network checks, then the start named by `member`.
    void runStartChecks(bool requireAccessibility, RejectCallback reject, StartCheckMember member,
                        std::optional<QString> contextKey);
    // True when the microphone may be used now. Otherwise the user is asked (and the start ends
    // whatever the answer) or told that access is off; either refuses the trigger once done.
    bool microphoneAuthorized(const RejectCallback& reject);
    void abortConnectingStart(DictationSession& session);
    // A second press of an assistant start still connecting: stops a capture under way, else
    // cancels the start.
    void endRepeatedPressWhileConnecting();
    // The text module's context key of the anchored field, or of the front application's.
    std::optional<QString> resolveContextKey(const std::shared_ptr<FieldAnchor>& anchor = nullptr);
    // Onboarding is complete, or its practice unlocked dictation.
    bool onboardingAllows() const;
    // The session was asked to stop while it was still starting its capture.
    static bool captureUnderway(const DictationSession& session);
    // One of the app's own input panels (quick dictionary, feedback) is on screen.
    bool isOwnInputPanelVisible() const;

    // ---- Start ----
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
    bool ensureNetworkAvailable(const RejectCallback& reject);
    // The refusal of a trigger: the key monitor's recording ended elsewhere, the upgrade windows
    // and the chord record cleared, then triggerRefused.
    void refuseTrigger();
    void refuseStart(const RejectCallback& reject, Rejection why);
    // The microphone question's answers; each holds the stage weakly and does nothing once it is gone.
    static void handleMicrophoneAccessAuthorized(QPointer<AdmissionStage> owner, bool requireAccessibility,
                                                 RejectCallback reject);
    static void handleMicrophoneAccessDenied(QPointer<AdmissionStage> owner, RejectCallback reject);
    static void handleMicrophonePromptAnswered(RejectCallback reject, QPointer<AdmissionStage> owner);

    // ---- Stop ----
    // The hold key went up (or the key tap ended a key dictation): a recording stops, a start still
    // connecting or still under its start tone is aborted, a pending translation restart ends.
    void handleHoldKeyRelease(bool fromHotkey);
    // The discard key of the dictation that `token` started: cancels it unless text was typed.
    void handleDiscardKey(std::int64_t token);
    // Stops the recording; `finalStep` ends the session once the stop context is read.
    void stop(const std::function<void()>& finalStep);
    // The clean-up's context key, and the one sent on the wire (a letter only where wanted).
    void applyCleanupContext(const std::optional<QString>& key);
    // A dictation the hold key ended that is none of the assistant's, the agent's or a practice.
    bool isPlainHoldKeyDictation() const override;

    // ---- Switch ----
    void enable();
    void disable();
    void applyEnableRule();
    // The onboarding's practice unlocks (or locks again) dictation before onboarding is complete:
    // the switch follows its rule at once.
    void setOnboardingDemoUnlocked(bool unlocked);

    // ---- Maximum duration ----
    // The recording phase began: the end and the warning run (or the detached deadline holds).
    void armMaxDuration();
    // The stream was detached: only the end runs, at the deadline its first arming fixed.
    void armMaxDurationDetached();
    // The timers stop; the detached deadline stays.
    void invalidateMaxDuration();
    // A new dictation starts its own limit.
    void forgetMaxDurationDeadline() { state_.maxDuration.detachedDeadline.reset(); }

Q_SIGNALS:
    // A trigger was refused after the chords were cleared: a waiting agent capture has no start.
    void triggerRefused();
    // The start chose its output mode: the indicator that fits it (an assistant request's own).
    void recordingShown(bool assistant);
    // The start configured the stream of this dictation.
    void streamConfigured(const zv::DictationConfig& config, const std::optional<QString>& module,
                          const std::optional<QString>& target);
    // A start that was let go before it heard anything (too short).
    void captureProblem(zv::CaptureNoticePolicy::Notice kind);
    // The switch: `enabled` changed; an enable found the pipeline configured and starts its
    // watches; a disable drops the rescue and recovery work, takes the key tap's watches down,
    // clears the screens (recorder, live pill, own panels, feedback prompt), and is done.
    void enabledSwitched();
    void switchedOn();
    void disableDropsWork();
    void disableRemovedKeyTap();
    void disableClearsScreens();
    void switchedOff();

private:
    // Triggers.
    std::vector<double> sessionSpeechProgressTimes() const;
    // Admission.
    void admitMicrophone(bool hardwareTriggered, RejectCallback reject, std::optional<QString> contextKey);
    void afterStartChecks(StartCheckMember member, RejectCallback reject, std::optional<QString> contextKey);
    // Start.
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
    // Stop.
    void readCollectionStopContext(const RunningApplication& app, Duration deadline);
    void settleStyleStopContext(const std::optional<RunningApplication>& app, bool collectionStop);
    // None for the category of a text group whose style is switched off; else the category.
    std::optional<QString> withoutSwitchedOffGroup(std::optional<QString> category) const;
    // Maximum duration: stops the dictation that reached its limit and tells the user.
    void endAtLimit(int limitSeconds);
    void warnBeforeLimit();

    AnchoredField& anchoring_;
    LiveDictationDriver& live_;
    LiveSetUpSteps& liveSetUp_;
    DictationSounds& sounds_;
    AgentVoiceCapture& agentCapture_;
    AdmissionPipeline& pipeline_;
    struct State {
        struct Chords {
            // Until then (wall seconds) a start is an assistant or translation dictation.
            double assistantUpgradeWindowUntil = 0;
            double translationUpgradeWindowUntil = 0;
            // The chord of the running session, and the one waiting for its start.
            std::optional<std::int64_t> sessionGriff;
            std::optional<PendingGriff> pendingGriff;
            // The chord of a translation restart: its release is the release of the dictation key
            // held since before the restart, first of the cancelled dictation, then of the
            // translation.
            std::optional<std::int64_t> restartGriff;
            std::int64_t griffCounter = 0;
        };
        Chords chords;
        // The key press that started the running dictation, and the press under way.
        std::optional<std::int64_t> keyboardToken;
        std::optional<std::int64_t> pendingKeyboardToken;
        // The trigger the telemetry reports for a dictation a device started.
        std::optional<TelemetryEvent::DeviceTrigger> hardwareStartTrigger;
        // The running dictation is a translation asked for at its start.
        bool forcedTranslation = false;
        // The user's key ended it (the e-mail stop and the too-short notice count only these).
        bool stoppedByHoldKey = false;
        // The microphone a closed lid switched to, announced once until the lid opens.
        std::optional<QString> clamshellAnnouncedUID;
        struct MaxDuration {
            std::optional<WallTime> detachedDeadline;
            std::optional<Cancellable> endTimer;
            std::optional<Cancellable> warnTimer;
        };
        MaxDuration maxDuration;
    };
    State state_;
    // The run's properties the admission writes.
    DictationRuns::AdmissionWrites writes_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
