#pragma once
// Writes recognised text into the field where a dictation started while the user still speaks,
// and hands back at the end what could not be delivered. One coordinator per dictation, never
// reused, main thread only.
//
// Everything it does is a queue of steps worked off strictly in order by `drain`. A step either
// runs to completion at once or starts an asynchronous write (a synthesised paste awaiting its
// fetch and acceptance, a web write, the return to the start field) during which the queue stands
// still. Once a step finds the field can no longer be written, the end reason is recorded and all
// later text is collected instead of typed.
//
// Two paths are chosen once, at creation: the native path (pastes into an accessibility text
// field) and the web path (writes through the owner's web field peer, present only for web
// fields). The owner's side of each seam is a peer (DirectDictationPeers.h).
//
// Its state is its own. The owner tells it what it knows of the field at creation (`live::Setup`)
// and through the operations below; it learns what the delivery did from the summary `finish`
// returns and from the one the completion is handed (`LiveDeliverySummary`), and asks the few
// questions of the running delivery that the queries answer.

#include "delivery/DirectDictationPeers.h"
#include "delivery/LiveDeliveryTypes.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "fields/FieldTypes.h"
#include "foundation/Task.h"
#include "stream/LiveEpochLedger.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zv {

namespace test {
struct CoordinatorProbe;
}

class FieldTextAccessor;
class KeySynth;

class DirectDictationCoordinator : public std::enable_shared_from_this<DirectDictationCoordinator> {
public:
    using EndReason = live::EndReason;
    using DeliveryOutcome = live::DeliveryOutcome;
    using StartFieldPhase = live::StartFieldPhase;
    using StartFieldResult = live::StartFieldResult;
    using PasteStart = live::PasteStart;
    using AcceptanceProbe = live::AcceptanceProbe;
    using SentBlock = live::SentBlock;
    using Decision = live::Decision;
    using CommandResolution = live::CommandResolution;
    using DecisionOutcome = live::DecisionOutcome;
    using InlineResult = live::InlineResult;
    using DiagS4 = live::DiagS4;
    using WebOperation = live::WebOperation;
    using Summary = live::Summary;
    using Setup = live::Setup;
    using HandBack = live::HandBack;
    using Proof = TelemetryEvent::DeliveryProof;

    // The owner's peers, every one required (DeliveryPeerStates.h names the states for one the
    // owner has none of).
    struct Peers {
        Peers(std::shared_ptr<DeliveryCommands> commands, std::shared_ptr<DeliveryInserts> inserts,
              std::shared_ptr<DeliveryWebField> webField, std::shared_ptr<DeliveryPaste> paste,
              std::shared_ptr<DeliveryLearning> learning, std::shared_ptr<DeliveryGuards> guards,
              std::shared_ptr<DeliveryLateRescue> lateRescue)
            : commands(std::move(commands)), inserts(std::move(inserts)), webField(std::move(webField)),
              paste(std::move(paste)), learning(std::move(learning)), guards(std::move(guards)),
              lateRescue(std::move(lateRescue)) {}
        std::shared_ptr<DeliveryCommands> commands;
        std::shared_ptr<DeliveryInserts> inserts;
        std::shared_ptr<DeliveryWebField> webField;
        std::shared_ptr<DeliveryPaste> paste;
        std::shared_ptr<DeliveryLearning> learning;
        std::shared_ptr<DeliveryGuards> guards;
        std::shared_ptr<DeliveryLateRescue> lateRescue;
    };
    // Makes the peers for the coordinator being created (a peer may hold it weakly).
    class PeerMaker {
    public:
        virtual ~PeerMaker() = default;
        virtual Peers make(const std::weak_ptr<DirectDictationCoordinator>& coordinator) const = 0;
    };

    // Field accesses go through `fields` (bounded reads); line breaks through `keys`.
    static std::shared_ptr<DirectDictationCoordinator> create(FieldTextAccessor* fields,
                                                              std::shared_ptr<KeySynth> keys,
                                                              const PeerMaker& peers, Setup setup = {});
    ~DirectDictationCoordinator();
    DirectDictationCoordinator(const DirectDictationCoordinator&) = delete;
    DirectDictationCoordinator& operator=(const DirectDictationCoordinator&) = delete;

    // ---- The owner's peers: given at creation, a later one replacing one of them as the owner
    // configures the delivery (the web field decides the path); never none ----
    void setWebField(std::shared_ptr<DeliveryWebField> peer) { replace(webField_, std::move(peer)); }
    void setPaste(std::shared_ptr<DeliveryPaste> peer) { replace(paste_, std::move(peer)); }
    void setLearning(std::shared_ptr<DeliveryLearning> peer) { replace(learning_, std::move(peer)); }
    void setGuards(std::shared_ptr<DeliveryGuards> peer) { replace(guards_, std::move(peer)); }
    void setLateRescue(std::shared_ptr<DeliveryLateRescue> peer) { replace(lateRescue_, std::move(peer)); }
    // The guards as a shared object (it may outlive the coordinator).
    const std::shared_ptr<DeliveryGuards>& guardsPeer() const { return guards_; }
    DeliveryCommands& commands() const { return *commands_; }
    DeliveryInserts& inserts() const { return *inserts_; }
    DeliveryWebField& webField() const { return *webField_; }
    DeliveryPaste& paste() const { return *paste_; }
    DeliveryLearning& learning() const { return *learning_; }
    DeliveryGuards& guards() const { return *guards_; }
    DeliveryLateRescue& lateRescue() const { return *lateRescue_; }

    // ---- What the owner tells it as it configures the delivery, before text arrives ----
    // The owner's hold on the start field (or the anchored one), for the return to it; none
    // without one. Like the peers, it may outlive the coordinator.
    void setStartFieldReturn(std::shared_ptr<live::StartFieldHold> hold) {
        startFieldReturn = std::move(hold);
    }
    // The field was chosen explicitly (an anchor).
    void setExplicitTarget(bool explicitly) { explicitTarget = explicitly; }
    // The target captured at the start, as given at creation.
    const std::optional<InsertionTarget>& target() const { return targetBinding; }

    // Runs `done` once with what the delivery learnt, when it has completed or was cancelled (at
    // once when that has happened already), and lets go of it then.
    void whenComplete(std::function<void(const LiveDeliverySummary&)> done);

    // ---- Intake (the owner's calls) ----
    EpochTakeover submitSegment(const QString& text, std::optional<std::int64_t> segIdx, bool allowRich);
    // A final segment from the speech stream, while not finished; `literal`: typed as it stands,
    // never taken for a command.
    void submitStreamSegment(const QString& text, std::optional<std::int64_t> segIdx, bool literal = false);
    bool beginAssistantCollecting();
    void submitFinalText(const QString& text);
    Summary finish(bool appendSpace);
    // The decision's token while it waits in the queue; none when it was decided at once.
    std::optional<std::int64_t> enqueueDecision(std::shared_ptr<live::CommandDecision> owner);
    bool resolveDecision(std::int64_t token);
    bool executeCommandNow(const EditCommandRequest& request);
    // The result of the command that answered `running`; the queue goes on from there.
    void commandFinished(InlineResult result);
    void releaseWebForAssistant();
    void cancel(bool offerRecovery);

    // ---- Questions of the running delivery ----
    // Nothing is in flight or queued.
    bool isIdle() const;
    // Text or a field step is still on its way (a web write in flight even after a cancel).
    bool isBusy() const;
    // `finish` was called or the delivery cancelled: it takes no more text.
    bool hasFinished() const { return finished; }
    // The delivery has completed or was cancelled.
    bool hasCompleted() const { return deliveryCompleted; }
    // The first segment opened a question to the assistant: the text is collected for it.
    bool collectsForAssistant() const { return assistantCollecting; }
    // Something was typed, or a spoken command ran.
    bool wroteOrRanCommand() const { return typedAnythingEver || executedInlineCommand; }
    // A command would run right now: nothing queued or outstanding ahead of it, and live
    // delivery still open.
    bool acceptsCommandNow() const;
    // An add-to-dictionary command may still be taken out of the live text: live delivery is
    // open and nothing was collected for the assistant.
    bool takesDictionaryCommand() const;

    // String rules of the seam.
    static QStringList splitLines(const QString& text);
    static QString joinTexts(const QStringList& texts);
    static qsizetype markupPrefixEnd(const QString& text);
    // Takes `text`, which a scratch command removed from the field, off the ends of the sent
    // blocks; changes nothing unless the blocks end in exactly that text.
    static void scratchSentText(std::vector<SentBlock>& blocks, const QString& text);

    // Timing (seconds) of the paste proofs.
    static constexpr double kFetchDeadline = 2.5;
    static constexpr double kAcceptanceChecks[5] = {0.04, 0.12, 0.25, 0.45, 0.7};
    static constexpr double kAcceptanceGrace = 0.15;
    static constexpr double kProbeBudget = 0.15;
    static constexpr double kSettlePoll = 0.02;
    static constexpr double kPredecessorPoll = 0.05;
    static constexpr double kPredecessorLimit = 0.5;
    static constexpr double kBusyRetry = 0.3;

private:
    // Tests put fakes over the peers and read what the owner gave.
    friend struct test::CoordinatorProbe;
    // The queue's elements.
    struct BlockRun {
        QStringList parts; // text, or one line-break character
        std::optional<QString> learning;
    };
    struct SegmentStep {
        QString text;
        std::optional<std::int64_t> segIdx;
        bool waited = false;
        bool literal = false;
    };
    struct EpochBlockStep {
        QString text;
        std::optional<std::int64_t> segIdx;
        bool allowRich = false;
    };
    struct SalvageTailStep {
        QString text;
    };
    struct RunStep {
        BlockRun run;
    };
    struct DecisionStep {
        std::shared_ptr<Decision> decision;
    };
    struct FinishStep {
        bool appendSpace = false;
    };
    struct EndSpaceStep {
        bool appendSpace = false;
    };
    using Step = std::variant<SegmentStep, EpochBlockStep, SalvageTailStep, RunStep, DecisionStep, FinishStep,
                              EndSpaceStep>;

    struct HeldCommand {
        QString text;
        EditCommandRequest request;
        std::optional<std::int64_t> segIdx;
    };

    DirectDictationCoordinator(FieldTextAccessor* fields, std::shared_ptr<KeySynth> keys, Setup setup);

    // ---- Queue and state ----
    void drain();
    Summary makeSummary(std::optional<EditCommandRequest> heldCommand);
    // What the delivery has learnt so far.
    LiveDeliverySummary deliverySummary() const;
    TelemetryEvent::DeliveryDetail liveOutcome() const;
    std::optional<EndReason> currentBlocker();
    std::optional<EndReason> currentBlockerGated();
    QString recoverableText() const;
    QStringList pendingStepTexts() const;
    void setCollected(const QString& text);
    void checkCompletion();
    // Sets `deliveryCompleted`, once, and how the delivery ended.
    void markCompleted(DeliveryOutcome how);

    // ---- Paste, acceptance and read-back ----
    bool pasteText(const QString& text, bool rich, bool isEndSpace);
    void sweepReadbacks();

    // ---- Output field and start field ----
    std::optional<LiveOutputField> focusedOutputElement();
    bool isLastOutputFieldAlive(const std::optional<AXElement>& element);
    void trackOutputField(const std::optional<LiveOutputField>& field);
    bool shouldRestoreStartField();
    void restoreStartField();
    void confirmStartField();
    void restoreFinished(bool succeeded, int generation);
    void confirmFinished(bool prefixOK, bool restOK, const QString& delivered);

    // ---- Web path ----
    void startWebWrite(QString text, std::optional<std::int64_t> segIdx, bool optional);

    bool isWeb() const { return webField().available(); }
    bool startFieldGateClosed() const;
    void armSettlePoll();
    void observeFieldDrift();
    static Task<void> driftTask(std::weak_ptr<DirectDictationCoordinator> weak, FieldTextAccessor* fields,
                                InsertionTarget target, std::optional<QString> dictationID);
    void lowerProof(Proof proof);
    void handLearning(const std::optional<QString>& text);
    void completeQueuedDecisions(DecisionOutcome outcome);
    void finishCancelledWeb();
    // Tells the web field once that the delivery into it has ended.
    void endWebDelivery();
    void settleWebResult();
    bool anyUnconfirmed() const;
    bool isWebPendingOptional() const { return webPending && webPending->optional; }

    // Paste internals.
    class PasteAttempt;
    bool stillValid(bool isEndSpace);
    void pasteFetched(int attempt);
    std::optional<HandBack> pasteNotFetched(int attempt);
    void fetchDeadline(int attempt);
    void beginAcceptanceWindow(std::shared_ptr<AcceptanceProbe> probe);
    void acceptanceCheck(int generation, int index, Duration t0, std::shared_ptr<AcceptanceProbe> probe);
    void closeAcceptance(AcceptanceProbe::Observation outcome, Duration t0);
    void pasteNotAccepted(std::int64_t ms);
    // How the block can be read back from the field, and the text to learn from.
    std::pair<std::optional<InsertionReadback>, std::optional<QString>> prepareReadback(const QString& text);

    // Step runners.
    void runSegmentStep(SegmentStep step);
    void runBlockRun(BlockRun run);
    void runDecisionStep(std::shared_ptr<Decision> decision);
    void runFinishStep(bool appendSpace);
    void runEndSpaceStep(bool appendSpace);
    bool awaitPredecessor(Step step);
    void pollPredecessor(int generation, Duration start, Duration deadline);
    bool applyInlineResult(InlineResult result);
    // True when `result` is `running`: the continuation waits for the command's result.
    bool awaitCommand(InlineResult result,
                      std::function<void(DirectDictationCoordinator&, InlineResult)> continuation);
    void completeDecision(const std::shared_ptr<Decision>& decision, DecisionOutcome outcome);

    // Intake internals.
    void deliverBlock(QString text, std::optional<std::int64_t> segIdx, bool allowRich);
    void collect(QString text, bool rich);
    bool checkAssistantTrigger(const QString& text);
    void recordTypedBlock(const QString& text);
    bool postLineBreak();
    std::optional<CaretContext> readCaretContext();

    // Web internals.
    void deliverToStartField();
    void refreshWebContext(const std::shared_ptr<WebOperation>& op, bool retry);
    void webContextArrived(std::optional<WebContext> context, const std::shared_ptr<WebOperation>& op,
                           std::int64_t attempt, bool retry);
    void performWebWrite(const std::shared_ptr<WebOperation>& op);
    QString prepareWebText(const QString& source);
    void webWriteFinished(WebWriteResult result, const std::shared_ptr<WebOperation>& op,
                          std::int64_t attempt);
    void endWebOperation(const std::shared_ptr<WebOperation>& op, bool keepCurrent);
    void recordWebDiag(const WebOperation& op);
    void scheduleBusyRetry(const std::shared_ptr<WebOperation>& op);

    void schedule(double seconds, std::function<void(DirectDictationCoordinator&)> job);
    // Runs `job` on the main queue after what is queued there now.
    void post(std::function<void(DirectDictationCoordinator&)> job);

    // A replacement peer; none keeps the current one (every peer is always there).
    template <typename Peer> static void replace(std::shared_ptr<Peer>& slot, std::shared_ptr<Peer> peer) {
        Q_ASSERT(peer);
        if (peer)
            slot = std::move(peer);
    }

    FieldTextAccessor* fields_;
    std::shared_ptr<KeySynth> keys_;
    std::shared_ptr<DeliveryCommands> commands_;
    std::shared_ptr<DeliveryInserts> inserts_;
    std::shared_ptr<DeliveryWebField> webField_;
    std::shared_ptr<DeliveryPaste> paste_;
    std::shared_ptr<DeliveryLearning> learning_;
    std::shared_ptr<DeliveryGuards> guards_;
    std::shared_ptr<DeliveryLateRescue> lateRescue_;
    std::function<void(const LiveDeliverySummary&)> completion_;
    bool webDeliveryEnded_ = false;

    // ---- Target (fixed at creation) ----
    const std::optional<InsertionTarget> targetBinding;
    const std::optional<AXElement> targetPasteElement;
    const std::optional<QString> sessionMainLanguage;
    const std::optional<QString> telemetryID;
    const bool webSingleLine;

    // ---- Web write state ----
    std::optional<WebContext> webContext;
    bool webContextNeedsRefresh = false;
    QString webUnsentTail;
    std::optional<WebWritePath> lastWebWritePath;
    std::optional<WebResult> webResult;
    bool webUnclearSeen = false;
    bool webCancelOffersRecovery = false;
    std::shared_ptr<WebOperation> webPending;

    // ---- Delivered text ----
    std::vector<SentBlock> sentBlocks;
    QStringList typedBlocks;
    bool typedAnything = false;
    bool typedAnythingEver = false;
    std::optional<QString> lastRecordText;
    std::vector<DiagS4> diagS4;
    bool executedInlineCommand = false;
    bool startedAtOwnChainEnd = false;

    // ---- Run flags ----
    bool deliveryCancelled = false;
    bool recoveryReported = false;
    bool endSpaceSent = false;
    bool deliveryAbandoned = false;
    bool deliveryInterrupted = false;
    bool deliveryCompleted = false;
    std::optional<DeliveryOutcome> outcome; // how it ended, once `deliveryCompleted`
    bool finished = false;
    bool finishing = false;
    bool draining = false;
    bool finishAppendSpace = false;
    bool partialBlockDropped = false;
    bool collectedHasRich = false;

    // ---- Telemetry ----
    std::optional<TelemetryEnvelope> outputEnvelope;
    std::optional<Proof> weakestProof;
    bool notAcceptedSeen = false;

    // ---- Output-field tracking ----
    bool fieldDriftReported = false;
    bool fieldDriftObserving = false;
    std::optional<LiveOutputField> lastOutputField;
    std::optional<AXElement> startOutputField;
    bool startFromFirstOutput = false;
    bool outputLeftStartField = false;
    bool pageChanged = false;

    // ---- Start-field return ----
    std::shared_ptr<live::StartFieldHold> startFieldReturn;
    bool explicitTarget = false;
    StartFieldPhase startFieldPhase = StartFieldPhase::idle;
    int startFieldGeneration = 0;
    QString startFieldDeliveredText;
    int startFieldPrefixCount = 0;
    std::optional<StartFieldResult> startFieldResult;
    bool startFieldCancelled = false;
    struct Evidence {
        bool prefix = false;
        bool rest = false;
    };
    std::optional<Evidence> startFieldEvidence;

    // ---- Commands ----
    std::int64_t decisionCounter = 0;
    bool waitingForPredecessor = false;
    int waitGeneration = 0;
    std::optional<HeldCommand> held;
    // A command that answered `running` is still at work on the field: the queue stands still
    // until its result comes, which the continuation applies as the step that ran it would have.
    bool commandRunning = false;
    std::function<void(DirectDictationCoordinator&, InlineResult)> commandContinuation;

    // ---- Queue ----
    std::deque<Step> steps;
    bool firstSegmentPending = true;
    bool assistantCollecting = false;
    QString collected;
    EndReason endReason = EndReason::normal;

    // ---- Paste state ----
    bool pasteOutstanding = false;
    int pasteAttempt = 0;
    bool outstandingIsEndSpace = false;
    std::shared_ptr<AcceptanceProbe> outstandingProbe;
    bool acceptancePending = false;
    int acceptanceGeneration = 0;
    std::optional<QString> pendingEndSpaceRecord;
    std::optional<QString> outstandingLearning;
    Duration pasteStartedAt{0};
    int pasteQueueAtStart = 0;

    // ---- Settle wait ----
    bool settlePollArmed = false;
    std::optional<Duration> settleWaitStartedAt;

    TaskScope tasks_;
};

} // namespace zv
