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
#include "foundation/Task.h"
#include "history/AudioFileStore.h"
#include "models/Notification.h"
#include "networking/LLMTypes.h"
#include "rescue/RescueTypes.h"
#include "session/DictationRun.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AccountStore;
class DictationRecorder;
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

    // ---- Recovery list ----
    // A task of this block. Cancelling it makes its waits answer "cancelled"; dropping or
    // replacing a handle leaves the task running (the controller keeps it alive).
    using RecoveryTask = std::shared_ptr<TaskScope>;

    // How a recording that waits for an automatic attempt stands right now.
    struct KeptRecordingAvailability {
        enum class Kind { ready, busy, gone };
        Kind kind = Kind::gone;
        QString id;
        WallTime recordedAt;
        bool operator==(const KeptRecordingAvailability&) const = default;
    };
    // The automatic recovery's policy (pending recordings and the proof that the service works
    // again), kept by the rescue code. Unset members answer "nothing pending, not proven".
    struct AutoRecoveryPolicySeam {
        // The next recording to try (url, item id), judged by `availability`; drops gone ones.
        std::function<std::optional<std::pair<QString, QString>>(
            const std::function<KeptRecordingAvailability(const QString& url)>& availability)>
            next;
        std::function<void(const QString& url)> markAttempted;
        std::function<bool(const QString& url)> isPending;
        std::function<int()> pendingCount;
        // proven = false, the revocation stamped now.
        std::function<void()> revokeProof;
        // Empty and not proven; no usage follow-up.
        std::function<void()> reset;
        // Starts the waiting task (startAutoRecoveryWait) when proven, pending, and idle.
        std::function<void()> schedule;
        std::function<void(const QString& url, int status)> noteServerFailure;
    };
    AutoRecoveryPolicySeam autoRecoveryPolicy;

    // Rescue work in progress, kept by the rescue code: deliveries and persistence tasks by
    // recording, recordings with a gap or known to be incomplete, completion cards shown.
    struct RescueWorkSeam {
        std::function<bool(const QString& url)> holds; // a delivery or a persistence task
        std::function<bool(const QString& url)> hasJob; // a delivery
        std::function<QStringList()> recordings;
        // Cancels every rescue delivery; their tasks take their own entries out.
        std::function<void()> cancelAll;
        std::function<bool(const QString& url)> isGapRecording;
        std::function<bool(const QString& url)> isIncomplete;
        std::function<void(const QString& url)> markIncomplete;
        std::function<bool(const QString& dictationID)> completionCardShown;
        std::function<void(const QString& url, const QString& text)> offerCompletionCard;
    };
    RescueWorkSeam rescueWork;

    // The notices (their reporter comes later): post, dismiss by id, the revision of what was
    // reported, and clearing the connection notices reported up to a revision.
    std::function<void(NotificationEvent)> postNotice;
    std::function<void(const QUuid& id)> dismissNotice;
    std::function<quint64()> noticeRevision;
    std::function<void(quint64 revision)> clearConnectionNotices;
    // "Nicht eingefügt" of the final delivery for a text, addressed to the front application.
    std::function<void(const QString& text)> reportNotInserted;
    // The click insertion into the front application: true when the text was pasted.
    std::function<void(const QString& text, std::function<void(bool pasted)>)> clickInsert;
    std::function<void()> onShowHistory;
    // Last known network availability; none while unknown.
    std::function<std::optional<bool>()> networkAvailability;
    // Whether the controller is configured and wants to be enabled.
    std::function<bool()> wantsEnabled;

    // Transcribing a kept recording on the rescue route (a pending job id is polled first).
    struct KeptTranscription {
        QByteArray audio;
        QString token;
        std::optional<QString> jobID;
        RescueSettings settings;
    };
    std::function<void(KeptTranscription, std::function<void(RescueOutcome)>)> transcribeKeptRecording;
    // The language model's clean-up of a restored transcript.
    struct CleanupAnswer {
        enum class Kind { text, cancelled, unauthorized, failed };
        Kind kind = Kind::failed;
        QString text; // the clean text, or the failure's description
    };
    std::function<void(CleanupRequest, std::function<void(CleanupAnswer)>)> cleanupTranscript;
    // Random 0...20 s before an automatic attempt.
    std::function<Duration()> autoRecoveryStartDelay;

    bool didAttemptCrashRecovery = false;
    RecoveryTask crashRecoveryTask; // the crash recovery, or the running restore
    QHash<QString, RecoveryTask> recoveryOffers;
    QStringList partialCardsPromising;
    std::optional<QString> autoRecoveryAttempt;
    RecoveryTask autoRecoveryDelay;

    void startCrashRecovery();
    void dismissRecoveryNotice(const QString& id);
    bool recordingInUse(const QString& url) const;
    QStringList resetRecoveryWork();

    void offerKeptRecording(const QString& url, const std::optional<QString>& token,
                            const std::optional<qint64>& userID, const std::optional<QString>& generation);
    bool keptRecordingOfferIsValid(const QString& url, const std::optional<QString>& token,
                                   const std::optional<qint64>& userID,
                                   const std::optional<QString>& generation) const;
    void offerInterruptedRecording(std::shared_ptr<DictationRecorder> recorder, const QString& url,
                                   const QString& token, const QString& generation, bool quiet,
                                   const QString& text, bool working);
    void reportIncompleteRecording(const QString& url, bool completionExpected,
                                   const std::function<bool()>& knownIncomplete);
    void showRecoveryItem(const QString& id);
    void pasteRecoveredText(const QString& text, std::function<void(bool)> done);
    static bool salvageTextQualifies(bool enabled, double recordedSeconds, bool override, const QString& text);

    bool restoreRecording(const QString& id);

    void startAutoRecoveryWait();
    void runAutoRecovery();
    KeptRecordingAvailability autoRecoveryAvailability(const QString& url) const;
    void finishRestore(const QString& url, bool generationUnchanged);

    void listRescuedText(const QString& url, const QString& text, const std::optional<QString>& token,
                         const std::optional<QString>& generation);
    bool reportUnauthorizedOnMain(const QString& token);

private:
    struct RestoreRequest;
    RecoveryTask startRecoveryTask(const std::function<Task<>(std::weak_ptr<TaskScope>)>& make,
                                   const std::function<void(const RecoveryTask&)>& assign);
    void finishRecoveryOffer(const QString& url, const std::weak_ptr<TaskScope>& task);
    bool signedInWith(const QString& token) const;
    QString recoveryGeneration() const;
    Task<> recoverKeptRecordings(QString token, std::optional<qint64> userID, QString generation,
                                 std::weak_ptr<TaskScope> self);
    Task<> runKeptRecordingOffer(QString url, std::optional<QString> token, std::optional<qint64> userID,
                                 std::optional<QString> generation, std::weak_ptr<TaskScope> self);
    Task<> runInterruptedOffer(std::shared_ptr<DictationRecorder> recorder, QString url, QString token,
                               QString generation, bool quiet, QString text, bool working,
                               std::weak_ptr<TaskScope> self);
    Task<> runRestore(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self);
    Task<bool> restoreBody(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self);
    Task<> waitForAutoRecovery(Duration delay, std::weak_ptr<TaskScope> self);
    Task<> runListRescuedText(QString url, QString text, std::optional<QString> token,
                              std::optional<QString> generation);
    std::vector<RecoveryTask> recoveryTasks_;
    TaskScope recoveryScope_;

public:

    // ---- Triggers, admission and lifecycle ----
};

} // namespace zv
