#pragma once
// The dictation pipeline's peers, one small interface each. Every member is pure: the application
// object hands the controller one object per peer at construction, each implemented beside its
// subject (the notices, the sound, the assistant, …); where the platform has no such peer, a named
// object says so. The comments say what an answer means. Whoever builds the controller keeps the
// peers alive longer than it.

#include "audio/CaptureFailure.h"
#include "base/Clock.h"
#include "controller/ControllerTypes.h"
#include "devices/DictationDevice.h"
#include "diagnostics/DictationTelemetry.h"
#include "editing/EditOverrideRule.h"
#include "hotkeys/KeyMonitorSeam.h"
#include "models/EditCommand.h"
#include "models/Notification.h"
#include "networking/APIError.h"
#include "networking/AccountTypes.h"
#include "networking/LLMTypes.h"
#include "paste/TextModule.h"
#include "paste/TextModuleCommand.h"
#include "platform/workspace/Workspace.h"
#include "services/DictionarySeam.h"
#include "session/DictationRunRecord.h"
#include "session/DictationSessionTypes.h"
#include "shell/FrontAppSeam.h"
#include "shell/NavigationSeam.h"
#include "stores/TextModuleSeam.h"
#include "stream/DictationConfig.h"

#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class DictationSession;

// The notice reporter.
class NoticeSeam {
public:
    virtual ~NoticeSeam() = default;
    virtual void post(const NotificationEvent& event) = 0;
    // Posts the notice and shows it in front of the others.
    virtual void postInFront(const NotificationEvent& event) = 0;
    // The notices of a kind ("permissionMissing/microphone") are resolved.
    virtual void resolveKind(const QString& kindKey) = 0;
    virtual void resetActions() = 0;
    virtual void dictationReset(const std::optional<QUuid>& dictationID) = 0;
    virtual void dictationEnded(const std::optional<QUuid>& dictationID) = 0;
    // A notice says that a text may not have arrived.
    virtual bool hasUnconfirmedInsert() const = 0;
    virtual bool has(const QUuid& dictationID, NotificationRootCause cause) const = 0;
    virtual void dismiss(const QUuid& id) = 0;
    // The revision of what was reported, and clearing the connection notices reported up to one.
    virtual quint64 revision() const = 0;
    virtual void clearConnectionNotices(quint64 revision) = 0;
    virtual void resolveOffline() = 0;
    // The service refused the sign-in while a text was processed.
    virtual void expiredSignIn(const APIError& error, const QString& text) = 0;
};

// The application's own panels and indicators around a dictation.
class PanelSeam {
public:
    virtual ~PanelSeam() = default;
    virtual void showRecorder() = 0;
    virtual void hideRecorder() = 0;
    virtual void showLivePill() = 0;
    virtual void hideLivePill() = 0;
    virtual bool livePillVisible() const = 0;
    // One of the app's own floating panels holds the keyboard.
    virtual bool ownPanelIsKey() const = 0;
    virtual bool ownInputPanelVisible() const = 0;
    virtual double cursorPanelReservedHeight() const = 0;
};

// The two small forms that take typed input: the quick dictionary and the feedback form. Unlike
// the indicators above they hold the keyboard while open.
class FormPanelSeam {
public:
    virtual ~FormPanelSeam() = default;
    virtual void showQuickDictionary() = 0;
    virtual void closeQuickDictionary() = 0;
    virtual bool quickDictionaryVisible() const = 0;
    virtual void showFeedback(FeedbackContext context) = 0;
    // Closes the form and empties its draft.
    virtual void hideFeedback() = 0;
    virtual bool feedbackVisible() const = 0;
};

// The assistant: its answer panel, its cursor stage and its requests.
class AssistantSeam {
public:
    using Done = std::function<void(DictationProcessOutcome)>;
    virtual ~AssistantSeam() = default;
    // The answer panel's input has the focus.
    virtual bool isAnswerInputFocused() const = 0;
    virtual void respondToRequest(const QString& question, const QString& token,
                                  const std::optional<QString>& moduleSlug, Done done) = 0;
    virtual void askInPanel(const QString& question, const QString& token,
                            const std::optional<QString>& moduleSlug, Done done) = 0;
    // Shows the answer of a dictated question, ending the cursor stage first.
    virtual void presentDictatedAnswer(const QString& answer) = 0;
    virtual std::optional<AssistantReplacement> takePendingReplace(const QString& text) = 0;
    virtual std::optional<AssistantReplacement> pendingReplace() const = 0;
    // True when the answer went to its panel.
    virtual bool deliverAnswer(const AssistantReplacement& replacement) = 0;
    virtual void withdrawFallbackPanel(const AssistantReplacement& replacement) = 0;
    virtual void confirmCursorPaste(const AssistantReplacement& replacement) = 0;
    // The answer panel's live-dictation state; none without a panel. Setting idle also drops its
    // level meter.
    virtual std::optional<AnswerLiveDictation> answerLiveDictation() const = 0;
    virtual void setAnswerLiveDictation(AnswerLiveDictation state) = 0;
    // A dictation written into the answer panel's input: the panel shows it connecting, with the
    // dictation's level meter.
    virtual void attachPanelLiveMeter() = 0;
    virtual bool answerPanelExists() const = 0;
    // None without a panel.
    virtual std::optional<bool> answerPanelHasContent() const = 0;
    // Hides the answer panel without its closed callback.
    virtual void hideAnswerPanel() = 0;
    virtual void setCursorBadge(CursorBadge badge) = 0;
    virtual void endCursorSession(bool waitForPaste) = 0;
    // Ends the assistant's capture stage; true when it was active.
    virtual bool endCaptureStage() = 0;
    virtual void clearTransientState() = 0;
    virtual void resetStageFlags() = 0;
    // Appends to the answer panel's question draft; false while no answer panel exists.
    virtual bool appendToQuestion(const QString& text) = 0;
    virtual void endLiveDictation(bool followUp) = 0;
    virtual void resetConversation() = 0;
    virtual void clearAnswerDraft() = 0;
    virtual bool hasCursorRequest() const = 0;
    virtual void captureCursorRequest(bool fieldContextAllowed) = 0;
    virtual bool answerPanelOpen() const = 0;
    virtual bool answerPanelOpenedByCapture() const = 0;
    virtual bool conversationHasSpecialtyContext() const = 0;
    virtual bool openCursorStage(bool listening) = 0;
    virtual bool openCursorPanelStage(bool listening) = 0;
    // The cursor stage's place was lost: its badge moves to the bottom of the screen (true), or
    // its question is handed to the answer panel.
    virtual bool restartCursorStageAtScreen(bool listening) = 0;
    virtual void handOverCursorQuestionToPanel(bool listening) = 0;
    // Ends its capture stage, bumps its generation and hides its answer panel.
    virtual void cancel() = 0;
    virtual void cancelCursorRequestFetch() = 0;
    // The focused element's selected text through the assistant's selection capture.
    virtual std::optional<QString> readSelectedText() const = 0;
};

// Agent mode.
class AgentModeSeam {
public:
    virtual ~AgentModeSeam() = default;
    virtual bool active() const = 0;
    // The agent panel in front with a speech-key handler takes the press; true when it did.
    virtual bool panelTakesSpeechKey() = 0;
    virtual void openPanel() = 0;
    virtual void flushPendingCapture() = 0;
};

// Steps of a dictation's flow that another part of the application takes over.
class DictationFlowSeam {
public:
    virtual ~DictationFlowSeam() = default;
    // False: the controller starts the translation through its own admission.
    virtual bool startTranslationDictation() = 0;
    using Stored = std::function<void(bool)>;
    // Stores the record; `done` answers whether it was stored.
    virtual bool storeHistoryRecord(const HistoryHandover& handover, Stored done) = 0;
};

// The services a restore of a kept recording uses: the rescue route's transcription, the language
// model's clean-up, and the pause before an automatic attempt.
class RestoreServiceSeam {
public:
    using Transcribed = std::function<void(RescueOutcome)>;
    using Cleaned = std::function<void(CleanupAnswer)>;

    virtual ~RestoreServiceSeam() = default;
    virtual void transcribe(KeptTranscription job, Transcribed done) = 0;
    virtual void cleanUp(CleanupRequest request, Cleaned done) = 0;
    // None: the random pause.
    virtual std::optional<Duration> autoRecoveryStartDelay() const = 0;
};

// Every peer of the controller, by reference: one left out does not compile.
struct ControllerSeams {
    NoticeSeam& notices;
    PanelSeam& panels;
    FormPanelSeam& forms;
    AssistantSeam& assistant;
    DictionarySeam& dictionary;
    TextModuleSeam& textModules;
    AgentModeSeam& agentMode;
    FrontAppSeam& frontApp;
    AudioSeam& audio;
    TelemetrySeam& telemetry;
    NavigationSeam& navigation;
    EditingSeam& editing;
    KeyMonitorSeam& keyMonitor;
    DictationFlowSeam& flow;
    RestoreServiceSeam& restore;
};

// One of the app's own floating panels (the forms among them) holds the keyboard.
bool anyOwnPanelIsKey(const ControllerSeams& seams);

// One of the app's own panels that take typed input is on screen.
bool anyOwnInputPanelVisible(const ControllerSeams& seams);

} // namespace zv
