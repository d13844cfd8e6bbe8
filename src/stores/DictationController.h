#pragma once
// The dictation controller: the one long-lived object that coordinates a dictation, from the key
// press through the speech session to the text in the field, and what follows when a stream breaks
// off. The application object creates exactly one for the whole run. It lives on the main thread.
//
// The operations are split over several files by concern (start and anchoring, delivery at the
// end, rescue and recovery, triggers); each keeps the state it reads and writes in its own block
// below. Collaborators that are not built by this class come in through the seams of the block
// that uses them.

#include "base/Clock.h"
#include "rescue/RescueControllerTypes.h"
#include "session/DictationRun.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace zv {

class AccountStore;
class DictationSession;
class HistoryStore;
class SessionStore;
class SettingsStore;

class DictationController : public QObject {
    Q_OBJECT

public:
    DictationController();
    ~DictationController() override;
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    // ---- Stores, held weakly: each may be gone, and every use checks for that ----
    std::weak_ptr<DictationSession> session;
    QPointer<SettingsStore> settings;
    QPointer<SessionStore> store;
    QPointer<HistoryStore> history;
    QPointer<AccountStore> account;

    // ---- The current dictation ----
    DictationRun run;
    DictationOutputMode sessionOutputMode = DictationOutputMode::standard;
    // Bumped by disable so that late insertion callbacks are ignored.
    int insertCallbackEpoch = 0;

    // ---- Start, live set-up and field anchoring ----

    // ---- Delivery at the end of a dictation ----

    // ---- Rescue after a stream loss ----
public:
    // A card about a kept recording whose text may be incomplete, waiting for the final delivery.
    struct PendingPartialCard {
        QString audioURL;
        bool completionExpected = false;
        // Asked later whether the recording is known to be incomplete.
        std::function<std::optional<bool>()> knownIncomplete;
    };
    // What one rescue fixed at its start and what its work found out, shared by its handlers.
    struct RescueJob {
        std::shared_ptr<DictationRecorder> recorder;
        std::optional<QString> audioURL;
        std::optional<QString> token; // of the session signed in at the start
        std::optional<QString> recoveryGeneration;
        RescueSettings processing;
        bool cleanupWanted = false;
        bool assistantRoute = false;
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
        std::function<std::optional<double>()> remainder;
        bool partialInserted = false;
        bool salvageInsertable = false;
        int reportRevision = 0;
        std::weak_ptr<RescueDelivery> delivery;
        std::function<void(std::optional<RescueResult>, std::optional<TelemetryEvent::RescueFailure>)> foreground;
        std::function<RescueEndEmitter()> deferred;
        // Written by the work and the handlers.
        std::optional<TelemetryEvent::RescueFailure> failure;
        std::optional<QString> recognizedText;
        RescueEndEmitter deferredEnd;
    };
    // A clean-up request in flight: finishes with its text or its error.
    struct RescueCleanupCall {
        std::shared_ptr<PendingWork> work = std::make_shared<PendingWork>();
        std::shared_ptr<std::optional<QString>> text = std::make_shared<std::optional<QString>>();
        std::shared_ptr<std::optional<APIError>> error = std::make_shared<std::optional<APIError>>();
    };
    struct RecoveryOfferRequest {
        QString audioURL;
        std::optional<QString> token;
        std::optional<QString> generation;
        bool partialInserted = false; // keeps the return hold, for a deferred rescue
        QString text;
        bool deferred = false;
    };

    std::map<QString, std::shared_ptr<RescueDelivery>> rescueJobs;
    std::map<QString, std::shared_ptr<PendingWork>> recoveryOffers;
    std::map<QString, std::shared_ptr<PendingWork>> rescuePersistenceTasks;
    QSet<QString> gapRecordings;
    QSet<QString> incompleteRecordings;
    QSet<QString> partialCardsPromising;
    std::optional<PendingPartialCard> pendingPartialCard;
    std::optional<QString> lastInterruption;
    QSet<QString> completionCardShown;
    bool returnHoldUsed = false;
    bool returnHoldSurvivesRescueRelease = false;
    AutoRecoveryPolicy autoRecovery;
    std::optional<QString> autoRecoveryAttempt;
    std::function<Duration()> autoRecoveryStartDelay = defaultAutoRecoveryStartDelay;
    std::optional<Cancellable> autoRecoveryDelay;
    double lastRecoveryNoteAt = 0;
    double lastProofRevokedAt = 0;
    bool usageProofFollowUp = false;
    std::optional<bool> networkAvailable;
    // The rescue service; the installed shared one unless replaced.
    RescueTranscribeService* rescueService = nullptr;
    // Sends the clean-up of a rescued text; the shared API client unless replaced.
    std::function<CallHandle(const CleanupRequest&, Completion<QString>)> sendCleanup;

    // Seams to collaborators built elsewhere; each refuses or does nothing until it is set.
    std::function<void()> runAutoRecoveryAttempt;
    std::function<void(const NotificationEvent&)> postNotice;
    std::function<bool(const QUuid& dictationID, NotificationRootCause cause)> hasNotice;
    std::function<int()> noticeRevision;
    std::function<void(int upToRevision)> clearConnectionNotices;
    std::function<void()> resolveOfflineNotices;
    std::function<void(const PendingPartialCard&)> reportIncompleteRecording;
    std::function<void(const APIError&, const QString& text)> handleExpiredSignIn;
    std::function<std::shared_ptr<PendingWork>(const RecoveryOfferRequest&)> offerRecovery;
    std::function<void(const QString& reason)> closeReturnHold;
    std::function<void()> closeReturnHoldAfterFailedDelivery;
    std::function<void(const QString& text, std::function<void(bool)> done)> insertCompletedText;
    std::function<void(const QString& text, const std::optional<QString>& application, std::function<void(bool)> done)>
        insertFromNotice;
    std::function<std::optional<QString>()> frontmostOtherApplication;
    std::function<bool()> rescueDeferredForNewDictation;
    std::function<void(const QString& id, const QString& text)> completeRecoveryItem;
    std::function<void(const QString& id, bool pendingAutomatically)> markRecoveryItemUnfinished;
    std::function<void(const QString& id, bool working, const std::optional<QString>& audioURL)> updateRecoveryItem;
    std::function<void(const QString& audioURL)> registerKeptRecording;

    static Duration defaultAutoRecoveryStartDelay();

    // Automatic recovery of kept recordings.
    void noteRescueOutcome(const QString& url, const std::optional<TelemetryEvent::RescueFailure>& failure,
                           bool schedule);
    void scheduleAutoRecovery();
    void requestUsageProof();
    void handleUsageRefreshEnded(double startedAt, bool succeeded);
    void markServiceProven();
    void handleNetworkAvailability(bool online);
    // A new dictation started: the service must prove itself again.
    void revokeRecoveryProof();
    // Sign-out and teardown: every rescue and its recovery stop.
    void resetRescueWork();

    // Text for processing and failed processing.
    QString textForProcessing(const DictationRun& run, const QString& text) const;
    void handleProcessingFailure(const APIError& error, const QString& text);
    void reportTextLeftUnprocessed();

    // Gap recordings and partial cards.
    void markGapRecording(const QString& url);
    void reportPartialRecording(const QString& url);

    // Context snapshot, sidecar updates and the deadline race.
    std::optional<RescueContext::Processing> makeRescueProcessing() const;
    void setDetachedDelivery(TelemetryEvent::DetachedDelivery delivery, const QString& url);
    void persistRescueJobID(const QString& jobID, const QString& url, std::function<void(bool skipped)> done = {});
    static std::function<std::optional<double>()> rescueAudioGauge(double mark, bool noRecorder,
                                                                  std::shared_ptr<DictationRecorder> recorder);
    static Task<std::optional<QString>> runWithDeadline(double seconds, std::shared_ptr<PendingWork> operation,
                                                         std::shared_ptr<std::optional<QString>> value);
    void followRescuePersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                 std::optional<QString> token, std::optional<QString> generation, bool retain);

    // The rescue itself and its outcome.
    std::shared_ptr<RescueDelivery> prepareRescue(
        std::shared_ptr<DictationRecorder> recorder,
        std::function<void(std::optional<RescueResult>, std::optional<TelemetryEvent::RescueFailure>)> foreground,
        std::function<RescueEndEmitter()> deferred);
    Task<std::optional<RescueResult>> runRescueJob(std::shared_ptr<RescueJob> job);
    void finishRescueInForeground(std::shared_ptr<RescueJob> job, std::optional<RescueResult> result);
    void deferRescue(std::shared_ptr<RescueJob> job);
    Task<> finishRescueInBackground(std::shared_ptr<RescueJob> job, std::optional<RescueResult> result);
    void rescueCancelled(std::shared_ptr<RescueJob> job);
    void endRescueJob(const QString& url, const std::shared_ptr<RescueDelivery>& delivery);
    static void reportRescueEnd(const RescueJob& job, bool cancelled);
    static bool rescueSalvageQualifies(const RescueJob& job);
    static bool salvageTextQualifies(bool writeFailed, std::optional<double> remainder, const QString& salvage);
    static std::optional<TelemetryEvent::RescueFailure> handleRescueRateLimit(const RescueError& error);
    RescueCleanupCall cleanupRescuedText(const RescueJob& job, const QString& core, const QString& level,
                                         bool dropFinalPeriod);
    void showCompletionCard(const QString& url, const QString& text);
    void postNotInsertedNotice(const std::optional<QUuid>& dictationID, const QString& text);

private:
    bool rescueSessionHolds(const RescueJob& job) const;
    bool recoveryGenerationHolds(const RescueJob& job) const;
    Task<> waitForAutoRecovery(Duration delay, Cancellable token);
    Task<> followPersistence(QString url, std::shared_ptr<PendingWork> persistence, std::optional<QString> token,
                             std::optional<QString> generation, bool retain);
    void writeSidecar(const QString& url, std::function<void(RescueContext&)> update);
    TaskScope rescueTasks_;

public:

    // ---- Recovery list ----

    // ---- Triggers, admission and lifecycle ----
};

} // namespace zv
