#pragma once
// The recovery list: recordings left behind by a crash or kept after an interrupted dictation,
// restored by hand or automatically once the service proved itself again, and rescued text listed
// there. Owns the offers, the crash recovery, the restore and the automatic attempt with its
// policy. Every task re-checks the signed-in session and the list's generation after each wait, so
// a sign-out, a disable or a wipe never lists or restores for the wrong account. Asks the rescue
// (RescueWork) which recordings it still holds and reads the pipeline's status for whether the
// network is there; tells the delivery about text that missed its field (textNotInserted); calls
// the notice, navigation and restore-service seams.

#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "foundation/Task.h"
#include "history/RecoveryWork.h"
#include "rescue/AutoRecoveryPolicy.h"
#include "session/DictationRecording.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DictationRecorder;
class PendingWork;

// The rescue's work on recordings, as the recovery list asks it.
class RescueWork {
public:
    virtual ~RescueWork() = default;
    // A rescue or the saving of its result still works on the recording.
    virtual bool rescueHolds(const QString& url) const = 0;
    virtual bool rescueRunning() const = 0;
    // The recording has a gap: its text may be incomplete.
    virtual bool recordingHasGap(const QString& url) const = 0;
    virtual void showCompletionCard(const QString& url, const QString& text) = 0;
    // Every rescue, recovery offer and restore stops; answers the recordings that work still held.
    virtual QStringList resetRescueWork() = 0;
};

class RecoveryOffers : public ControllerPart, public RecoveryWork {
    Q_OBJECT

public:
    // A task of this part. Cancelling it makes its waits answer "cancelled"; dropping or replacing a
    // handle leaves the task running (the part keeps it alive).
    using RecoveryTask = std::shared_ptr<TaskScope>;

    // `rescue` outlives the recovery list and is not asked while it is built.
    RecoveryOffers(const ControllerContext& context, DictationRuns& runs, RescueWork& rescue);
    ~RecoveryOffers() override;

    // Lists what a crash left behind, once while someone is signed in (the pipeline asks it only
    // while it wants to run); wires the list's remove, restore, release and reset to this part.
    void startCrashRecovery();
    // A disable: the offers end, the list empties and the next enable looks for crash leftovers again.
    void clearForDisable();
    // The sign-out, teardown or list reset: every offer, restore and automatic attempt stops.
    void reset();
    // The recordings the offers still work on.
    QStringList offeredRecordings() const { return state_.offers.keys(); }
    bool hasOffers() const { return !state_.offers.isEmpty(); }
    bool hasOffer(const QString& url) const { return state_.offers.contains(url); }
    // An offer, a rescue or the running dictation still works on the recording.
    bool recordingInUse(const QString& url) const;

    // The history's questions: an offer, a rescue or the running dictation still works on the
    // recording; a reset stops the rescues' work and answers their recordings.
    bool isRecoverySourceBusy(const QString& url) const override { return recordingInUse(url); }
    QStringList resetRecoveryWork() override { return rescue_.resetRescueWork(); }

    // The offer of a recording kept after a dictation, bound to the user signed in now and the
    // list's generation; it does nothing once the list is gone.
    std::shared_ptr<KeptRecordingOffer> keptRecordingOffer();
    // A recording kept after a dictation ended without its text: listed while the same user is
    // signed in and the list was not reset since.
    void offerKeptRecording(const QString& url, const std::optional<QString>& token,
                            const std::optional<qint64>& userID, const std::optional<QString>& generation);
    // A recording whose rescue failed or was interrupted, listed with its text so far; the answer
    // finishes once the offer has ended.
    std::shared_ptr<PendingWork> offerInterruptedRecording(std::shared_ptr<DictationRecorder> recorder,
                                                           const QString& url, const QString& token,
                                                           const QString& generation, bool quiet,
                                                           const QString& text, bool working);
    // A rescued text, listed as completed for the session that produced it.
    void listRescuedText(const QString& url, const QString& text, const std::optional<QString>& token,
                         const std::optional<QString>& generation);
    // Selects the item in the list and opens the history.
    void showRecoveryItem(const QString& id);

    // Restores one item: false when it cannot start now.
    bool restoreRecording(const QString& id);
    // The transcription on the context's rescue service: a pending job id is polled first, and a
    // job the server no longer knows is created anew.
    void transcribeKept(KeptTranscription job, RestoreServiceSeam::Transcribed done);

    // Automatic recovery: a rescue's outcome keeps its recording for a later attempt where the
    // failure may pass; an attempt starts once the service proved itself after the last note.
    void noteRescueOutcome(const QString& url, const std::optional<TelemetryEvent::RescueFailure>& failure,
                           bool schedule);
    bool isPending(const QString& url) const { return state_.autoRecovery.isPending(url); }
    void scheduleAutoRecovery();
    void runAutoRecovery();
    void requestUsageProof();
    void handleUsageRefreshEnded(double startedAt, bool succeeded);
    void markServiceProven() { state_.autoRecovery.proven = true; }
    // A new dictation started or a restore failed: the service must prove itself again.
    void revokeProof();

Q_SIGNALS:
    // A restored or recovered text that did not reach a field: the delivery's notice about it,
    // with its copy action.
    void textNotInserted(const QString& text);

private:
    class KeptOffer;
    struct RestoreRequest;
    // A fresh scope for one task of the offers; the caller keeps its handle, then starts the task
    // in it (so a task that ends at once finds its own entry).
    RecoveryTask newRecoveryTask();
    void finishRecoveryOffer(const QString& url, const std::weak_ptr<TaskScope>& task);
    void dismissRecoveryNotice(const QString& id);
    bool signedInWith(const QString& token) const;
    QString recoveryGeneration() const;
    bool keptRecordingOfferIsValid(const QString& url, const std::optional<QString>& token,
                                   const std::optional<qint64>& userID,
                                   const std::optional<QString>& generation) const;
    Task<> recoverKeptRecordings(QString token, std::optional<qint64> userID, QString generation,
                                 std::weak_ptr<TaskScope> self);
    Task<> runKeptRecordingOffer(QString url, std::optional<QString> token, std::optional<qint64> userID,
                                 std::optional<QString> generation, std::weak_ptr<TaskScope> self);
    Task<> runInterruptedOffer(std::shared_ptr<DictationRecorder> recorder, QString url, QString token,
                               QString generation, bool quiet, QString text, bool working,
                               std::shared_ptr<PendingWork> ended, std::weak_ptr<TaskScope> self);
    Task<> runRestore(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self);
    Task<bool> restoreBody(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self);
    void finishRestore(const QString& url, bool generationUnchanged);
    void startAutoRecoveryWait();
    Task<> waitForAutoRecovery(Duration delay, std::weak_ptr<TaskScope> self);
    AutoRecoveryPolicy::Availability autoRecoveryAvailability(const QString& url) const;
    Task<> runListRescuedText(QString url, QString text, std::optional<QString> token,
                              std::optional<QString> generation);

    RescueWork& rescue_;
    // The history that asks this part about its recordings; told to stop when the part goes.
    struct State {
        bool didAttemptCrashRecovery = false;
        RecoveryTask crashRecoveryTask; // the crash recovery, or the running restore
        QHash<QString, RecoveryTask> offers;
        AutoRecoveryPolicy autoRecovery;
        std::optional<QString> autoRecoveryAttempt;
        RecoveryTask autoRecoveryDelay;
        // When the last recording was kept for a later attempt and the proof last revoked (uptime
        // seconds); a usage refresh that started before the last note is followed by another.
        double lastRecoveryNoteAt = 0;
        double lastProofRevokedAt = 0;
        bool usageProofFollowUp = false;
    };
    State state_;
    std::vector<RecoveryTask> tasks_;
    // Last: its frames go first when the part is destroyed.
    TaskScope scope_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
