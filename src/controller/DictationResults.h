#pragma once
// What becomes of a dictation's final text: the decision what it is (assistant request, edit
// command, text module, plain dictation) and the work it needs, an assistant answer or the
// language model's clean-up with the raw text as the fallback; then where the result goes,
// dropped when no audio backs it, acted on as a command, handed to an agent capture or the answer
// panel, or delivered and kept. Owns the capture-notice count and the edit-command runner. Calls
// the return-hold window, the rescue (for a partial card) and the recovery list (for a kept
// recording); reports a failed clean-up (processingFailed); asks the live driver, the admission,
// the capture problems, the delivery stage and the pipeline what each of them answers
// (ResultPeers), and hands the routed result, its record whole, to the delivery (ResultDelivery);
// writes the end record of a result that ends here (a dropped text, a command, an answer); calls
// the assistant, panel, audio and front-app seams.

#include "assistant/AnswerPresenter.h"
#include "assistant/AssistantDictation.h"
#include "audio/CaptureBlocker.h"
#include "audio/CaptureFailure.h"
#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/ResultRouting.h"
#include "models/EditCommand.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"
#include "platform/workspace/Workspace.h"

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AssistantSessionController;
class RecoveryOffers;
class RescueFlow;
class ReturnHoldWindow;

class DeliveryProgress;
class DictationStarts;
class IdleRelaunch;
class LiveCommandAnswers;

// A voice edit command held back until the end of its dictation, or all a dictation said, carried
// out in its field by the delivery, as the results ask it.
enum class HeldCommandResult { executed, refused, fieldUnclear };
class HeldCommands {
public:
    virtual ~HeldCommands() = default;
    virtual void runHeldCommand(EditCommandAction action, const QStringList& arguments,
                                std::function<void(HeldCommandResult)> done) = 0;
};

// Where a routed result goes, with its whole record: into its field (live or by paste) and the
// history, to an agent capture, or into the answer panel's question.
class ResultDelivery {
public:
    virtual ~ResultDelivery() = default;
    // `text` is the result's text as routed (the processed text where it was processed).
    virtual void routeStandardResult(const DictationResult& result, const QString& text,
                                     const std::optional<PendingPartialCard>& partial, bool posthoc) = 0;
    virtual void finishAgentCapture(const DictationResult& result) = 0;
    virtual void finishPanelLive(const DictationResult& result, const QString& text) = 0;
    // Pastes `text` into the focused field unless a live delivery or one of the app's own input
    // panels holds it. A paste the field never fetched runs `notFetched`; without one it gets the
    // not-inserted notice. `app`, when given, has to stay in front, and `check` is asked right
    // before the paste chord.
    virtual TextInserter::Outcome insertAtFocus(const QString& text, bool markup,
                                                std::optional<TargetApplication> app,
                                                const PasteTargetCheck* check,
                                                std::function<void()> notFetched) = 0;
};

// Whom the results ask; each outlives them.
struct ResultPeers {
    // The live side: voice commands in the final text, text modules it took, an assistant question.
    LiveCommandAnswers& live;
    // The retry of a notice, and the kind of the running dictation.
    DictationStarts& starts;
    // The restart a session's result asks for.
    IdleRelaunch& relaunch;
    // Whether a text is still on its way to its field.
    const DeliveryProgress& progress;
    // The edit command that was all a dictation said.
    HeldCommands& commands;
    // Where the routed result goes.
    ResultDelivery& delivery;
};

class DictationResults : public ControllerPart {
    Q_OBJECT

public:
    DictationResults(const ControllerContext& context, DictationRuns& runs, ResultPeers peers,
                     ReturnHoldWindow& returnHold, RescueFlow& rescue, RecoveryOffers& recovery);

    // Whether the final text needs processing (an assistant answer or the clean-up); records what
    // the text is on the run.
    bool decideProcessing(const DictationResult& result);
    // The processing itself; `done` gets the outcome (the raw text when it fails). `cancelled`
    // turns true once the dictation no longer waits.
    void processResult(const DictationResult& result, std::shared_ptr<const bool> cancelled,
                       AssistantSeam::Done done);
    // The capture's end: a text that heard speech is processed first (the pipeline's phase is
    // refining, then assisting, meanwhile); its result goes where `route` sends it, an answer to
    // the assistant.
    void handleSessionFinished(const DictationResult& result);

    void reportAssistantError(const APIError& error, const QString& message,
                              const std::optional<QString>& token);
    // The offer of a kept recording to the recovery list, bound to the signed-in user now.
    std::shared_ptr<KeptRecordingOffer> keptRecordingOffer();
    // The assistant's cursor stage lost its place; the panel was closed (`reset` false) or its
    // conversation reset.
    void handleCursorPlaceLost();
    void endPanelDictation(bool reset);

    // The closures handed to the assistant.
    std::shared_ptr<AssistantDictation> makeAssistantDictation();
    // The answer panel's inserts (held weakly) go through insertAnswer.
    std::shared_ptr<AnswerInserter> makeAnswerInserter();
    // What the assistant tells: an answer shown, the cursor badge's place lost, the panel closed
    // or reset.
    void connectAssistant(AssistantSessionController& assistant);
    // The answer panel's insert button: nothing for an empty text, busy while a dictation runs,
    // else pasted into the focused field; `lateFailure` when the paste is not taken up.
    AnswerInsertResult insertAnswer(const QString& text, std::function<void()> lateFailure);
    // What the starter asks and has done (holds this part weakly).
    std::shared_ptr<TextModuleDelivery> makeTextModuleDelivery();
    // A dictation or the delivery of its text is under way: a text module waits.
    bool isTextModuleDeliveryPending();
    TextInserter::Outcome insertForTextModule(const QString& text, const TargetApplication& app,
                                              std::function<bool()> stillValid, std::function<void()> lost);
    void presentTextModuleCard(const QString& text, const QString& title,
                               const std::optional<QString>& detail, const std::optional<QUuid>& dictationID);
    void noteTextModuleFinished(const TextModule& module, const TextModuleStarter::Outcome& outcome);

    // From now on the edit command of a final text is carried out through the held commands;
    // before, it is refused.
    void runEditCommandsThroughHeldCommands() { state_.runsEditCommands = true; }
    // Runs the edit command of a final text; `done` gets 0 ran, 1 refused or 2 field unclear.
    void runEditCommand(const EditCommandRequest& request, std::function<void(int)> done);

    // The delivery dropped the formatted form of the text.
    void dropRichMarkup() { writes_.outcome().richMarkupText.reset(); }

Q_SIGNALS:
    // The clean-up of `rawText` failed; the raw text goes out.
    void processingFailed(const zv::APIError& error, const QString& rawText);
    // A spoken trigger asks the assistant: its cursor stage opens (the recorder and pill go).
    void assistantCursorStageWanted();
    // The assistant presented an answer to a dictation.
    void assistantAnswered();
    // A capture that heard too little for its text.
    void captureProblemFound(zv::CaptureNoticePolicy::Notice kind);
    // A diagnostics run (its reference) that delivered nothing records its empty after-the-fact
    // segment.
    void emptyPosthocSegmentDue(const std::optional<QString>& clientReference);
    // The text was a command: the dictation's recording goes.
    void recordingDiscarded(const QString& audioURL, const zv::DictationRecording& recording);
    // The cursor stage's question moves on to the answer panel.
    void cursorQuestionMovingToPanel();
    // The answer panel's dictation ends: its stage closes, and its live input when `panelLive`.
    void panelDictationEnding(bool panelLive);
    // A rescued text's clean-up ran in this wire context; the run's record keeps it.
    void cleanupContextRescued(const std::optional<QString>& context);
    void textModuleCommanded(const zv::TextModuleCommand& command,
                             const std::optional<zv::TextModuleStarter::Request>& request);
    // The notice about a text that did not reach its field, with its copy action.
    void textNotInserted(const QString& text, const QString& title, const std::optional<QString>& detail,
                         const std::optional<QUuid>& dictationID,
                         const std::optional<zv::RunningApplication>& app);

private:
    // The session's result and notice peers and the text-module starter's delivery (each holds
    // this part weakly), installed as the part is built.
    void installResultCallbacks();
    void installTextModuleCallbacks();
    // The session's peers this part installs.
    class SessionResultsPeer;
    class SessionNoticesPeer;
    class AssistantPeer;
    class AnswerInsertPeer;
    class TextModulePeer;

    bool wantsProcessing(const DictationResult& result);
    // The processing no longer waits: its end is the cancel's.
    void cancelProcessing(TelemetryEvent::AbortSource source);
    void startProcessing(const DictationResult& result);
    void processOutcome(const DictationProcessOutcome& outcome, const std::shared_ptr<bool>& cancelled);
    // The result's end record as the processing leaves it.
    DictationEnding processedEnding(const DictationResult& result) const;
    void reportEmptyProcessing(const DictationResult& result);
    void handleSessionResult(const DictationResult& result);
    void handleSessionAnswer(const DictationResult& result);
    void carryOut(const DeliveryPlan& plan, const DictationResult& result,
                  const std::optional<PendingPartialCard>& partial);
    void processBody(DictationResult result, std::shared_ptr<const bool> cancelled, AssistantSeam::Done done);
    void runCleanup(DictationResult result, QString token, std::shared_ptr<const bool> cancelled,
                    AssistantSeam::Done done);
    void plainProcessingRecord(const QString& text);

    ResultPeers peers_;
    ReturnHoldWindow& returnHold_;
    RescueFlow& rescue_;
    RecoveryOffers& recovery_;
    struct State {
        // Counts dictations in a row without sound, for the whole run of the app.
        CaptureNoticePolicy captureNoticePolicy;
        bool runsEditCommands = false;
        // The text being processed: its result, the processing's cancel (true once nobody waits
        // for it) and when its clean-up started and finished.
        struct Processing {
            DictationResult result;
            std::shared_ptr<bool> cancelled;
            std::optional<WallTime> cleanupStartedAt;
            std::optional<WallTime> cleanupFinishedAt;
        };
        std::optional<Processing> processing;
        // The end record of the last dictation that handed on a result, and its id.
        struct Finished {
            std::optional<QUuid> dictationID;
            DictationEnding ending;
        };
        std::optional<Finished> finished;
    };
    State state_;
    // The run's outcome, which the results write.
    DictationRuns::ResultsWrites writes_;
    DictationOutcome& outcome() const { return writes_.outcome(); }
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
