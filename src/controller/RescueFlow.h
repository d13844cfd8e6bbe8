#pragma once
// The rescue of a dictation whose stream broke off: the recording is transcribed by the service,
// its text cleaned up within the foreground budget and delivered to the waiting field or, after a
// deferral, into the history, the recovery list and a notice. Owns the running rescues, the
// history records a rescued text still waits for, the recordings with a gap, the partial and
// completion cards, and the recording sidecars it writes. Calls the recovery list (RecoveryOffers);
// reads the pipeline's status, asks it to paste a rescued text (RescuePipeline) and asks the notice, flow and
// rescue-service seams; tells the live delivery, the return-hold window, the delivery and the published state
// what it did through its signals; answers what the recovery list asks of it (RescueWork).

#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/RecoveryOffers.h"
#include "foundation/Task.h"
#include "networking/LLMTypes.h"
#include "rescue/RescueControllerTypes.h"
#include "rescue/RescueTypes.h"
#include "session/DictationSessionPeers.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zv {

class DictationRecorder;
class PendingWork;

// What the rescue asks of the pipeline.
class RescuePipeline {
public:
    // Whether the rescued text went in.
    using Pasted = std::function<void(bool)>;

    virtual ~RescuePipeline() = default;
    // Pastes a rescued text into the front application.
    virtual void pasteRecoveredText(const QString& text, Pasted done) = 0;
};

class RescueFlow : public ControllerPart, public RescueWork {
    Q_OBJECT
public:
    // `pipeline`, `network` and `recovery` outlive the rescue; the recovery list is not asked while
    // it is built.
    RescueFlow(const ControllerContext& context, DictationRuns& runs, RescuePipeline& pipeline,
               RecoveryOffers& recovery);
    ~RescueFlow() override;

    // Starts the rescue of the running dictation's recording; none without a signed-in session,
    // the stores or a recording file. `foreground` hears the outcome within the budget, `deferred`
    // is asked for the end report once the rescue moved to the background.
    std::shared_ptr<RescueDelivery> prepareRescue(std::shared_ptr<DictationRecorder> recorder,
                                                  SessionRescue::Rescued foreground,
                                                  std::shared_ptr<RescueHandover> deferred);
    // The network went away: every running rescue goes on in the background.
    void deferToBackground();
    // A rescue is running in front or in the background.
    bool hasRunningRescue() const { return !state_.rescueJobs.empty(); }
    // A new dictation started: a later completion of an earlier rescue stays quiet.
    void forgetLastInterruption() { state_.lastInterruption.reset(); }
    // The partial card the next session result shows, once.
    std::optional<PendingPartialCard> takePendingPartialCard() {
        return std::exchange(state_.pendingPartialCard, std::nullopt);
    }
    // Follows the history record of a rescued or kept text: once it is written, the rescued text
    // is listed (unless the recording is kept) and the automatic recovery may run.
    void followRescuePersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                 std::optional<QString> token, std::optional<QString> generation, bool retain,
                                 QString text);
    // Writes the processing snapshot and the salvage text into the recording's sidecar; the text
    // only where the module's transcripts may be kept.
    void writeDetachedRescueContext(const QString& url, const QString& salvage);

    // Gap recordings and partial cards.
    void markGapRecording(const QString& url);
    void reportPartialRecording(const QString& url);

    // The card about a partly inserted dictation, once its text is in.
    void reportIncompleteRecording(const PendingPartialCard& card);
    // RescueWork
    bool rescueHolds(const QString& url) const override {
        return state_.rescueJobs.contains(url) || state_.rescuePersistenceTasks.contains(url);
    }
    bool rescueRunning() const override {
        return !state_.rescueJobs.empty() || !state_.rescuePersistenceTasks.empty();
    }
    bool recordingHasGap(const QString& url) const override { return state_.gapRecordings.contains(url); }
    void showCompletionCard(const QString& url, const QString& text) override;
    // Sign-out, teardown and a reset of the recovery list: every rescue, recovery offer, restore
    // and automatic attempt stops. Answers the recordings that work still held.
    QStringList resetRescueWork() override;

    // Seconds the recorder wrote after the stream was detached; none when it never was.
    static std::optional<double>
    secondsRecordedAfterDetach(std::optional<double> detachedSeconds,
                               const std::shared_ptr<DictationRecorder>& recorder);
    // The rescue's text so far (raw and cleaned), handed to the part on the main thread.
    static void queueRescueTextUpdate(const QString& raw, const QString& text, QPointer<RescueFlow> rescue,
                                      const QString& url);
    static Task<std::optional<QString>> runWithDeadline(double seconds,
                                                        std::shared_ptr<PendingWork> operation,
                                                        std::shared_ptr<std::optional<QString>> value);
    static std::optional<TelemetryEvent::RescueFailure> handleRescueRateLimit(const RescueError& error);
    // The salvaged text stands for the missing tail of a recording whose write failed: it has a
    // visible character and the missing part is under two seconds (or nobody knows how long).
    static bool rescueSalvageTextQualifies(bool writeFailed, std::optional<double> remainder,
                                           const QString& salvage);

Q_SIGNALS:
    // A card of a collected dictation's rescue went up: the dictation stays in the collection mode.
    void collectionModeKept();
    // The set of running rescues changed: the published state follows.
    void rescueWorkChanged();
    // A rescue starts: the live stream's voice-command candidates are dropped, a decision still
    // pending is invalidated.
    void liveDecisionsDropped();
    // A rescue starts: where a live dictation started is kept, for a later delivery of its text.
    void startTargetWanted();
    // A rescued text reached no field and no list row: the notice about it.
    void recoveredTextNotInserted(const QString& text, const QUuid& dictationID);
    // The return-hold window closes for `reason` and drops the Return presses it held: the text
    // they followed will not all arrive.
    void returnWindowClosed(const QString& reason);
    // The dictation had its return-hold window.
    void returnWindowUsed();
    // While set, the end of a rescue keeps an open return-hold window (its text went in).
    void returnWindowSurvivesRelease(bool survives);

private:
    class SalvageCompleteness;
    // What one rescue fixed at its start and what its work found out, shared by its handlers.
    struct RescueJob {
        std::shared_ptr<DictationRecorder> recorder;
        std::optional<QString> audioURL;
        std::optional<QString> token; // of the session signed in at the start
        std::optional<QString> recoveryGeneration;
        RescueSettings processing;
        bool cleanupWanted = false;
        bool assistantRoute = false;
        bool multilingualDetected = false;
        EnhancementLevel enhancement = EnhancementLevel::none;
        StyleFlags style;
        std::optional<QString> cleanupCategory;
        std::optional<QString> precedingText;
        std::optional<QString> followingText;
        std::optional<QString> sourceDictationID;
        std::optional<QString> moduleSlug;
        double recordingSeconds = 0;
        double deliveryDeadline = 0; // uptime, s
        QString salvageText;
        // Audio seconds the stream had when it was detached; none when it never was.
        std::optional<double> detachedSeconds;
        bool partialInserted = false;
        bool salvageInsertable = false;
        quint64 reportRevision = 0;
        std::weak_ptr<RescueDelivery> delivery;
        // Finishes when the recovery offer this rescue started has ended.
        std::shared_ptr<PendingWork> offerEnded;
        SessionRescue::Rescued foreground;
        std::shared_ptr<RescueHandover> deferred;
        // Written by the work and the handlers.
        std::optional<TelemetryEvent::RescueFailure> failure;
        std::optional<QString> recognizedText;
        std::shared_ptr<RescueEndReport> deferredEnd;
    };
    // A clean-up request in flight: finishes with its text or its error.
    struct RescueCleanupCall {
        std::shared_ptr<PendingWork> work = std::make_shared<PendingWork>();
        std::shared_ptr<std::optional<QString>> text = std::make_shared<std::optional<QString>>();
        std::shared_ptr<std::optional<APIError>> error = std::make_shared<std::optional<APIError>>();
    };

    RecoveryOffers& recovery() const { return recovery_; }
    std::optional<RescueContext::Processing> makeRescueProcessing() const;
    void setDetachedDelivery(TelemetryEvent::DetachedDelivery delivery, const QString& url);
    void persistRescueJobID(const QString& jobID, const QString& url);
    void applyRescueTextUpdate(const QString& url, const QString& raw, const QString& text);
    Task<std::optional<RescueResult>> runRescueJob(std::shared_ptr<RescueJob> job);
    void finishRescueInForeground(std::shared_ptr<RescueJob> job, std::optional<RescueResult> result);
    void deferRescue(std::shared_ptr<RescueJob> job);
    Task<> finishRescueInBackground(std::shared_ptr<RescueJob> job, std::optional<RescueResult> result);
    void rescueCancelled(std::shared_ptr<RescueJob> job);
    void endRescueJob(const QString& url, const std::shared_ptr<RescueDelivery>& delivery);
    static void reportRescueEnd(const RescueJob& job, bool cancelled);
    static bool rescueSalvageQualifies(const RescueJob& job);
    // Seconds the job's recorder wrote after the stream was detached.
    static std::optional<double> remainder(const RescueJob& job);
    // The rescue's text so far (raw and cleaned), for the running job.
    void updateRescueText(const RescueJob& job, const QString& raw, const QString& text);
    RescueCleanupCall cleanupRescuedText(const RescueJob& job, const QString& core, const QString& level,
                                         bool dropFinalPeriod);
    bool rescueSessionHolds(const RescueJob& job) const;
    bool recoveryGenerationHolds(const RescueJob& job) const;
    Task<> followPersistence(QString url, std::shared_ptr<PendingWork> persistence,
                             std::optional<QString> token, std::optional<QString> generation, bool retain,
                             QString text);
    void writeSidecar(const QString& url, std::function<void(RescueContext&)> update);

    RescuePipeline& pipeline_;
    RecoveryOffers& recovery_;
    struct State {
        std::map<QString, std::shared_ptr<RescueDelivery>> rescueJobs;
        // History records of rescued or kept texts still being written, by recording.
        std::map<QString, std::shared_ptr<PendingWork>> rescuePersistenceTasks;
        QSet<QString> gapRecordings;
        QSet<QString> incompleteRecordings;
        QSet<QString> partialCardsPromising;
        std::optional<PendingPartialCard> pendingPartialCard;
        // The recording of the last interrupted dictation: only its completion shows a card.
        std::optional<QString> lastInterruption;
        // Dictation ids whose completion card was shown.
        QSet<QString> completionCardShown;
    };
    State state_;
    // Last: its frames go first when the part is destroyed.
    TaskScope rescueTasks_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
