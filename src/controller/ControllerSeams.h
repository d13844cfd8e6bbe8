#pragma once
// The dictation controller's seams to the rest of the application, one small interface per peer.
// The application object implements each with the real stores and services; a peer that does not
// exist (yet) stays at its base class, the "unavailable" object: every member answers as if the
// peer were absent (nothing shown, nothing found, refused, not busy), as each comment says.
// The controller holds the seams by pointer; whoever sets one keeps it alive longer than the
// controller.

#include "audio/CaptureFailure.h"
#include "base/Clock.h"
#include "controller/ControllerTypes.h"
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "editing/EditOverrideRule.h"
#include "models/EditCommand.h"
#include "models/Notification.h"
#include "networking/APIError.h"
#include "networking/AccountTypes.h"
#include "networking/LLMTypes.h"
#include "paste/TextModule.h"
#include "paste/TextModuleCommand.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationRun.h"
#include "session/DictationSessionTypes.h"
#include "stream/DictationConfig.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class DictationSession;

// The notice reporter. Absent: notices are dropped, nothing is known about them.
class NoticeSeam {
public:
    virtual ~NoticeSeam() = default;
    virtual void post(const NotificationEvent& event) {}
    // Posts the notice and shows it in front of the others.
    virtual void postInFront(const NotificationEvent& event) { post(event); }
    // The notices of a kind ("permissionMissing/microphone") are resolved.
    virtual void resolveKind(const QString& kindKey) {}
    virtual void resetActions() {}
    virtual void dictationReset(const std::optional<QUuid>& dictationID) {}
    virtual void dictationEnded(const std::optional<QUuid>& dictationID) {}
    // A notice says that a text may not have arrived.
    virtual bool hasUnconfirmedInsert() const { return false; }
    virtual bool has(const QUuid& dictationID, NotificationRootCause cause) const { return false; }
    virtual void dismiss(const QUuid& id) {}
    // The revision of what was reported, and clearing the connection notices reported up to one.
    virtual quint64 revision() const { return 0; }
    virtual void clearConnectionNotices(quint64 revision) {}
    virtual void resolveOffline() {}
    // The service refused the sign-in while a text was processed.
    virtual void expiredSignIn(const APIError& error, const QString& text) {}
};

// The application's own panels and indicators around a dictation. Absent: nothing is shown,
// nothing is visible or holds the keyboard.
class PanelSeam {
public:
    virtual ~PanelSeam() = default;
    virtual void showRecorder() {}
    virtual void hideRecorder() {}
    virtual void showLivePill() {}
    virtual void hideLivePill() {}
    virtual bool livePillVisible() const { return false; }
    // One of the app's own floating panels holds the keyboard.
    virtual bool ownPanelIsKey() const { return false; }
    virtual bool ownInputPanelVisible() const { return false; }
    virtual double cursorPanelReservedHeight() const { return 0.0; }
};

// The two small forms that take typed input: the quick dictionary and the feedback form. Unlike
// the indicators above they hold the keyboard while open. Absent: nothing opens, nothing is
// visible or holds the keyboard.
class FormPanelSeam {
public:
    virtual ~FormPanelSeam() = default;
    virtual void showQuickDictionary() {}
    virtual void closeQuickDictionary() {}
    virtual bool quickDictionaryVisible() const { return false; }
    virtual void showFeedback(FeedbackContext context) {}
    // Closes the form and empties its draft.
    virtual void hideFeedback() {}
    virtual bool feedbackVisible() const { return false; }
    // One of the forms holds the keyboard.
    virtual bool formIsKey() const { return false; }
};

// The assistant: its answer panel, its cursor stage and its requests. Absent: no panel exists or
// is focused, no request is pending, and a request is refused.
class AssistantSeam {
public:
    using Done = std::function<void(DictationProcessOutcome)>;
    virtual ~AssistantSeam() = default;
    // The answer panel's input has the focus.
    virtual bool isAnswerInputFocused() const { return false; }
    // Absent: `done` gets AssistantFailed.
    virtual void respondToRequest(const QString& question, const QString& token,
                                  const std::optional<QString>& moduleSlug, Done done);
    virtual void askInPanel(const QString& question, const QString& token,
                            const std::optional<QString>& moduleSlug, Done done);
    // Shows the answer of a dictated question, ending the cursor stage first.
    virtual void presentDictatedAnswer(const QString& answer) {}
    virtual std::optional<AssistantReplacement> takePendingReplace(const QString& text) {
        return std::nullopt;
    }
    virtual std::optional<AssistantReplacement> pendingReplace() const { return std::nullopt; }
    // True when the answer went to its panel.
    virtual bool deliverAnswer(const AssistantReplacement& replacement) { return false; }
    virtual void withdrawFallbackPanel(const AssistantReplacement& replacement) {}
    virtual void confirmCursorPaste(const AssistantReplacement& replacement) {}
    // The answer panel's live-dictation state; none without a panel. Setting idle also drops its
    // level meter.
    virtual std::optional<AnswerLiveDictation> answerLiveDictation() const { return std::nullopt; }
    virtual void setAnswerLiveDictation(AnswerLiveDictation state) {}
    // A dictation written into the answer panel's input: the panel shows it connecting, with the
    // dictation's level meter.
    virtual void attachPanelLiveMeter() = 0;
    virtual bool answerPanelExists() const { return false; }
    // None without a panel.
    virtual std::optional<bool> answerPanelHasContent() const { return std::nullopt; }
    // Hides the answer panel without its closed callback.
    virtual void hideAnswerPanel() {}
    virtual void setCursorBadge(CursorBadge badge) {}
    virtual void endCursorSession(bool waitForPaste) {}
    // Ends the assistant's capture stage; true when it was active.
    virtual bool endCaptureStage() { return false; }
    virtual void clearTransientState() {}
    virtual void resetStageFlags() {}
    // Appends to the answer panel's question draft; false while no answer panel exists.
    virtual bool appendToQuestion(const QString& text) { return false; }
    virtual void endLiveDictation(bool followUp) {}
    virtual void resetConversation() {}
    virtual void clearAnswerDraft() {}
    virtual bool hasCursorRequest() const { return false; }
    virtual void captureCursorRequest(bool fieldContextAllowed) {}
    virtual bool answerPanelOpen() const { return false; }
    virtual bool answerPanelOpenedByCapture() const { return false; }
    virtual bool conversationHasSpecialtyContext() const { return false; }
    virtual bool openCursorStage(bool listening) { return false; }
    virtual bool openCursorPanelStage(bool listening) { return false; }
    // The cursor stage's place was lost: its badge moves to the bottom of the screen (true), or
    // its question is handed to the answer panel.
    virtual bool restartCursorStageAtScreen(bool listening) { return false; }
    virtual void handOverCursorQuestionToPanel(bool listening) {}
    // Ends its capture stage, bumps its generation and hides its answer panel.
    virtual void cancel() {}
    virtual void cancelCursorRequestFetch() {}
    // The focused element's selected text through the assistant's selection capture.
    virtual std::optional<QString> readSelectedText() const { return std::nullopt; }
};

// The dictionary and automatic learning. Absent: nothing is learnt or observed, no rules exist.
class DictionarySeam {
public:
    virtual ~DictionarySeam() = default;
    // Live learning: an insert to watch, the observation running now, and closing it.
    virtual void beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                               const QString& language) {}
    virtual std::optional<QString> learningObservationID() const { return std::nullopt; }
    virtual void closeLearning(const QString& reason) {}
    // The automatic dictionary after a pasted dictation.
    virtual void beginAutoDictionary(const QString& text, std::int64_t pid, const QString& dictationID,
                                     const QString& language) {}
    virtual void cancelAutoDictionary() {}
    virtual void resetLearning() {}
    virtual void userActivity(bool editingKey, bool plainReturn) {}
    virtual void closeObservation(const QString& reason) {}
    // The enabled replacement rules' replacement texts, in their order.
    virtual QStringList enabledReplacements() const { return {}; }
    virtual QStringList periodAbbreviationRules() const { return {}; }
};

// The text modules. Absent: none is usable or ready, nothing matches.
class TextModuleSeam {
public:
    virtual ~TextModuleSeam() = default;
    virtual bool usable() const { return false; }
    virtual bool ready() const { return false; }
    // The matcher over the switched-on modules (text, text before it, language).
    virtual std::optional<TextModuleCommand> match(const QString& text, const std::optional<QString>& before,
                                                   const QString& language) const {
        return std::nullopt;
    }
    // A new generation for the module starter: every start in progress ends silently.
    virtual void advanceGeneration() {}
    // Marks a module used now and saves the library.
    virtual void recordUse(const QUuid& moduleID, WallTime usedAt) {}
};

// Agent mode. Absent: it is off, its panel takes no key, nothing is waiting for a capture.
class AgentModeSeam {
public:
    virtual ~AgentModeSeam() = default;
    virtual bool active() const { return false; }
    // The agent panel in front with a speech-key handler takes the press; true when it did.
    virtual bool panelTakesSpeechKey() { return false; }
    virtual void openPanel() {}
    virtual void flushPendingCapture() {}
};

// The front application and the platform around a dictation. Absent: no application is known
// (none in front, no category, host or override), nothing is warmed or restored, the app is not
// active and cannot be relaunched.
class FrontAppSeam {
public:
    virtual ~FrontAppSeam() = default;
    virtual std::optional<RunningApplication> frontmostOther() const { return std::nullopt; }
    // The context category of an application and its page's host.
    virtual std::optional<QString> contextKey(const QString& bundleID,
                                              const std::optional<QString>& host) const {
        return std::nullopt;
    }
    // A reader of an application's context category (its page's for a browser) through its
    // interface. It runs on the field layer's bounded queue and may outlive this call: it holds its
    // own copies of what it reads with. Absent: none (an empty function).
    virtual std::function<std::optional<QString>(const RunningApplication&)> contextCategoryReader() const {
        return {};
    }
    // The host of the page a browser shows (lower-cased); none for other programs.
    virtual std::optional<QString> pageHost(const RunningApplication& app) const { return std::nullopt; }
    // The per-application edit override for an application and its page's host, if one applies.
    virtual std::optional<EditOverrideRule> editOverride(const QString& bundleID,
                                                         const std::optional<QString>& host) const {
        return std::nullopt;
    }
    virtual void prewarmContext() {}
    virtual void releaseContextWarmup() {}
    virtual void restoreWokenApps() {}
    virtual bool applicationActive() const { return false; }
    // The user's input counters now.
    virtual std::optional<UserInputSnapshot> inputSnapshot() const { return std::nullopt; }
    virtual std::optional<DictationConfig::Inputs> dictationInputs() const { return std::nullopt; }
    virtual bool relaunchApp() { return false; }
    virtual void openMicrophonePrivacySettings() {}
    virtual void openAccessibilityPrivacySettings() {}
    virtual void showSafariExtensionPreferences(const QString& extensionIdentifier) {}
};

// The sound around a dictation: other programs' audio, the tones, the microphone the start picks.
// Absent: nothing is muted, silenced or played, the output is wired, no lid or device is known.
class AudioSeam {
public:
    virtual ~AudioSeam() = default;
    virtual void warmUp() {}
    // The output mute this program put in force, restoring and muting it.
    virtual bool outputMuteInForce() const { return false; }
    virtual void restoreOutput() {}
    virtual void muteOutput() {}
    // Retries unmuting the outputs an earlier dictation left muted; `path` names the occasion
    // ("start").
    virtual void healPendingUnmutes(const QString& path) = 0;
    // The default output runs with another program's sound, is not muted and can be muted.
    virtual bool otherAudioCanBeSilenced() const { return false; }
    virtual bool otherAudioMutesOutput() const { return false; }
    virtual void muteOtherOutput() {}
    // Input (the given device, else the default) and output are both known, wired and different.
    virtual bool captureOrderKnown(const std::optional<QString>& inputDevice) const { return false; }
    // Other programs' output as the silencer left it: muted, given back.
    virtual bool otherAudioMuted() const { return false; }
    virtual void restoreOtherAudio() {}
    // The same output given back at the end tone and when a dictation's audio resumes.
    virtual void resumeOtherAudio() {}
    virtual bool outputMutedForDictation() const { return false; }
    virtual bool isDefaultOutputWireless() const { return false; }
    virtual QString outputRouteLabel() const { return QStringLiteral("none"); }
    // Plays the start tone; its length in seconds when playing started.
    virtual std::optional<double> playStartTone() { return std::nullopt; }
    virtual void playEndTone() {}
    virtual void playRefusalSound() {}
    virtual void playRefusalSoundFromStart() {}
    // The microphone: the lid, the lid check's answer, the connected inputs, a device's own.
    virtual std::optional<bool> isLidOpen() const { return std::nullopt; }
    virtual ClamshellAnswer resolveClamshell(const std::optional<QString>& preferredUID,
                                             std::optional<bool> lidOpen) const {
        return {};
    }
    virtual QStringList connectedInputDeviceUIDs() const { return {}; }
    virtual DeviceMicMatch matchDictationMic(const DictationDeviceProduct& product) const { return {}; }
    // Why the microphone cannot work at all; the platform's own check unless replaced.
    virtual std::optional<CaptureFailure> captureBlocker() const;
};

// Telemetry. Absent: the shared diagnostics and device telemetry take the records.
class TelemetrySeam {
public:
    virtual ~TelemetrySeam() = default;
    virtual void record(const TelemetryEvent& event) {}
    // False when absent: the caller counts on the shared device telemetry.
    virtual bool count(TelemetryCounter counter) { return false; }
    virtual bool fieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored,
                                bool forward, int strokes) {
        return false;
    }
};

// Places in the main window the controller asks for, and the devices' clean-up at quit. Absent:
// nothing opens.
class NavigationSeam {
public:
    virtual ~NavigationSeam() = default;
    virtual void showLogin() {}
    virtual void showAccount() {}
    virtual void showHistory() {}
    virtual void showTranslation() {}
    virtual void showModuleSetup(const QString& slug) {}
    // False when absent: callers leave the action out.
    virtual bool showsMicrophoneSettings() const { return false; }
    virtual void showMicrophoneSettings() {}
    virtual void quitDeviceCleanup() {}
};

// The edit command executor and its ledger of the app's own inserts. Absent: no command is carried
// out (a live one is no command, a held one is refused), no insert is known.
class EditingSeam {
public:
    virtual ~EditingSeam() = default;
    // Whether live commands and held commands can be carried out at all.
    virtual bool runsLiveCommands() const { return false; }
    virtual bool runsHeldCommands() const { return false; }
    // Carries out a live command; `done` gets the outcome, at once or later.
    virtual void runLive(const EditCommandRequest& request, const EditCommandContext& context,
                         std::function<void(LiveCommandOutcome)> done) {}
    // Carries out a held command of the run where `context` says and answers its refusal (none: done).
    virtual void runHeld(EditCommandAction action, const QStringList& arguments, const DictationRun& run,
                         const EditCommandContext& context,
                         std::function<void(std::optional<CommandRefusal>)> answer) {}
    virtual void clearInsertStack() {}
    virtual std::optional<OwnInsert> lastOwnInsert() const { return std::nullopt; }
    virtual void recordOwnInsert(const QString& text) {}
    virtual void clearOwnInsertStack() {}
};

// The hotkey monitor's side of the Return hold: arm (generation, pid, limit in uptime seconds),
// end (generation, reason, release) and the main thread's heartbeat. Absent: no hold is armed.
class KeyMonitorSeam {
public:
    virtual ~KeyMonitorSeam() = default;
    virtual void armReturnHold(std::int64_t generation, std::int32_t pid, double limit) {}
    virtual void endReturnHold(std::int64_t generation, const QString& reason, bool release) {}
    virtual void writeMainBeat(double uptime) {}
};

// Steps of a dictation's flow that another part of the application takes over. Absent, each
// answers as the controller does on its own: it starts a translation restart itself, no rescue
// given way, no tail running, the history store takes the record directly.
class DictationFlowSeam {
public:
    virtual ~DictationFlowSeam() = default;
    // False when absent: the controller starts the translation through its own admission.
    virtual bool startTranslationDictation() { return false; }
    virtual bool rescueDeferredForNewDictation() const { return false; }
    virtual bool sessionTailRunning() const { return false; }
    // Stores the record; `done` answers whether it was stored. False when absent.
    virtual bool storeHistoryRecord(const HistoryHandover& handover, std::function<void(bool)> done) {
        return false;
    }
};

// The services a restore of a kept recording uses: the rescue route's transcription, the language
// model's clean-up, and the pause before an automatic attempt. Absent: the transcription fails as
// a transport error, the clean-up fails (the raw text is kept), the pause is random, 0 to 20 s.
class RestoreServiceSeam {
public:
    virtual ~RestoreServiceSeam() = default;
    virtual void transcribe(KeptTranscription job, std::function<void(RescueOutcome)> done);
    virtual void cleanUp(CleanupRequest request, std::function<void(CleanupAnswer)> done);
    // None: the random pause.
    virtual std::optional<Duration> autoRecoveryStartDelay() const { return std::nullopt; }
};

// Every seam of the controller; each points at its unavailable object until set.
struct ControllerSeams {
    NoticeSeam* notices;
    PanelSeam* panels;
    FormPanelSeam* forms;
    AssistantSeam* assistant;
    DictionarySeam* dictionary;
    TextModuleSeam* textModules;
    AgentModeSeam* agentMode;
    FrontAppSeam* frontApp;
    AudioSeam* audio;
    TelemetrySeam* telemetry;
    NavigationSeam* navigation;
    EditingSeam* editing;
    KeyMonitorSeam* keyMonitor;
    DictationFlowSeam* flow;
    RestoreServiceSeam* restore;

    // All unavailable.
    ControllerSeams();
};

// One of the app's own floating panels or forms holds the keyboard.
inline bool anyOwnPanelIsKey(const ControllerSeams& seams) {
    return seams.panels->ownPanelIsKey() || seams.forms->formIsKey();
}

// One of the app's own panels that take typed input is on screen.
inline bool anyOwnInputPanelVisible(const ControllerSeams& seams) {
    return seams.panels->ownInputPanelVisible() || seams.forms->quickDictionaryVisible() ||
           seams.forms->feedbackVisible();
}

} // namespace zv
