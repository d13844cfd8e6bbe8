// The recovery list: recordings left behind by a crash or kept after an interrupted dictation,
// the automatic attempt, and rescued text. The restore itself is in RecoveryRestore.cpp.

#include "controller/RecoveryOffers.h"

#include "audio/DictationRecorder.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Scheduler.h"
#include "foundation/TaskAwaits.h"
#include "history/HistoryStore.h"
#include "models/ContentModule.h"
#include "rescue/PendingWork.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stream/DictationConfig.h"
#include "text/DictationMarkers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <random>

namespace zv {

namespace detail_RecoveryOffers {

constexpr auto kRecentCaptureWait = std::chrono::seconds(6);
constexpr double kMaxStartDelaySeconds = 20.0;

double uptimeSeconds() {
    return toSeconds(Scheduler::current().uptime());
}

bool alive(const std::weak_ptr<TaskScope>& task) {
    const auto scope = task.lock();
    return scope && !scope->isCancelled();
}

Duration randomStartDelay() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_real_distribution<double> seconds(0.0, std::nextafter(kMaxStartDelaySeconds, 100.0));
    return std::chrono::duration_cast<Duration>(
        std::chrono::duration<double>(std::min(seconds(engine), kMaxStartDelaySeconds)));
}

void logAutoRecovery(const QString& step, int waiting) {
    ZVDiag::shared().log(
        DiagCategory::dictation, QStringLiteral("recovery_auto"),
        {{QStringLiteral("step"), step}, {QStringLiteral("waiting"), QString::number(waiting)}});
}

NotificationEvent dictationNotFinished() {
    NotificationEvent event =
        NotificationEvent::make(NotificationRootCause::rescueFailed, NotificationSeverity::warning,
                                NotificationLifecycle::terminal, NotificationUntilAction{}, ZVIcon::warn,
                                QCoreApplication::translate("Notification", "Diktat nicht fertiggestellt"));
    event.historyTarget = NotificationHistoryTarget::selectiveList;
    return event;
}

} // namespace detail_RecoveryOffers

RecoveryOffers::RecoveryOffers(const ControllerContext& context, DictationRuns& runs, RescueWork& rescue)
    : ControllerPart(context, runs), rescue_(rescue) {}

RecoveryOffers::~RecoveryOffers() {
    if (history().recoveryWork() == this)
        history().setRecoveryWork(nullptr);
}

void RecoveryOffers::clearForDisable() {
    for (const RecoveryTask& offer : std::as_const(state_.offers))
        if (offer)
            offer->cancel();
    state_.offers.clear();
    history().recovery().removeAll();
    state_.didAttemptCrashRecovery = false;
}

void RecoveryOffers::reset() {
    // Each offer takes its own entry out when it ends.
    for (const RecoveryTask& offer : QList<RecoveryTask>(state_.offers.values()))
        offer->cancel();
    if (state_.crashRecoveryTask)
        state_.crashRecoveryTask->cancel();
    if (const auto delay = std::exchange(state_.autoRecoveryDelay, nullptr))
        delay->cancel();
    state_.autoRecovery = AutoRecoveryPolicy();
    state_.autoRecoveryAttempt.reset();
    state_.usageProofFollowUp = false;
}

void RecoveryOffers::revokeProof() {
    state_.autoRecovery.proven = false;
    state_.lastProofRevokedAt = detail_RecoveryOffers::uptimeSeconds();
}

// ---- tasks and small answers ----

RecoveryOffers::RecoveryTask RecoveryOffers::newRecoveryTask() {
    std::erase_if(tasks_, [](const RecoveryTask& task) { return task->runningCount() == 0; });
    auto scope = std::make_shared<TaskScope>();
    tasks_.push_back(scope);
    return scope;
}

bool RecoveryOffers::signedInWith(const QString& token) const {
    return store().session() && store().session()->token == token;
}

QString RecoveryOffers::recoveryGeneration() const {
    return history().recovery().generation();
}

bool RecoveryOffers::recordingInUse(const QString& url) const {
    if (state_.offers.contains(url) || rescue_.rescueHolds(url))
        return true;
    // The running dictation's capture: its recorder writes there until the session is idle again.
    if (context().published().phase() != DictationSession::Phase::idle)
        return session().lastAudioTempURL() == url;
    return false;
}

void RecoveryOffers::dismissRecoveryNotice(const QString& id) {
    const QUuid uuid(id);
    if (!uuid.isNull())
        seams().notices.dismiss(uuid);
}

// ---- crash recovery ----

void RecoveryOffers::startCrashRecovery() {
    if (state_.didAttemptCrashRecovery)
        return;
    if (!store().session())
        return;
    state_.didAttemptCrashRecovery = true;
    DictationRecoveryStore& list = history().recovery();
    const QString generation = list.generation();
    list.setOnline(status().networkAvailable().value_or(true));

    QPointer<RecoveryOffers> self(this);
    QObject::connect(&list, &DictationRecoveryStore::removed, this, [self](const QString& id) {
        if (self)
            self->dismissRecoveryNotice(id);
    });
    QObject::connect(&list, &DictationRecoveryStore::restoreRequested, this, [self](const QString& id) {
        if (self)
            self->restoreRecording(id);
    });
    QObject::connect(&list, &DictationRecoveryStore::released, this, [self] {
        if (self)
            self->scheduleAutoRecovery();
    });
    history().setRecoveryWork(this);

    const Session signedIn = *store().session();
    const QString token = signedIn.token;
    const std::optional<qint64> userID = signedIn.profile.id;
    const RecoveryTask task = newRecoveryTask();
    state_.crashRecoveryTask = task;
    task->start(recoverKeptRecordings(token, userID, generation, task));
}

Task<> RecoveryOffers::recoverKeptRecordings(QString token, std::optional<qint64> userID, QString generation,
                                             std::weak_ptr<TaskScope> self) {
    using namespace detail_RecoveryOffers;
    AudioFileStore* files = &history().audioStore();
    const auto valid = [this, &self, &token, &generation] {
        return alive(self) && signedInWith(token) && recoveryGeneration() == generation;
    };
    auto scan = [files, userID] { return files->scanForRecovery(userID); };
    auto found = co_await onQueue(files->ioQueue(), scan);
    if (!found)
        co_return;
    if (found->skippedRecent) {
        const bool waited = co_await continuousSleep(kRecentCaptureWait);
        if (!waited)
            co_return;
        auto again = co_await onQueue(files->ioQueue(), scan);
        if (!again)
            co_return;
        found = std::move(again);
    }

    for (const AudioFileStore::RecoveryCandidate& candidate : found->candidates) {
        if (!valid())
            co_return;
        const QString url = candidate.url;
        const auto id = files->dictationID(url);
        if (recordingInUse(url) || !id || !QFileInfo(url).completeBaseName().startsWith(files->tempPrefix()))
            continue;

        // In the history: yes, no, or unknown while the database cannot answer.
        std::optional<bool> inHistory;
        if (HistoryDatabase* db = history().database()) {
            auto count = [db, id = *id] { return db->contains(id); };
            auto answer = co_await onQueue(db->queue(), count);
            if (!alive(self))
                co_return;
            if (answer && *answer)
                inHistory = **answer;
        }
        if (!inHistory)
            history().markStorageUnavailable(std::nullopt);
        if (!valid())
            co_return;
        if (recordingInUse(url))
            continue;

        const auto cutoff = history().recoveryCutoff();
        const bool tooOld = cutoff && candidate.createdAt < *cutoff;
        if (inHistory == true) {
            auto attach = [files, url, id = *id] { return files->appendAudioCopy(url, id); };
            const auto attached = co_await onQueue(files->ioQueue(), attach);
            if (!attached)
                co_return;
            if (!*attached && tooOld) {
                auto remove = [files, url] { return files->deleteRecording(url); };
                co_await onQueue(files->ioQueue(), remove);
            }
            continue;
        }
        if (inHistory == false && tooOld) {
            auto remove = [files, url] { return files->deleteRecording(url); };
            co_await onQueue(files->ioQueue(), remove);
            continue;
        }

        auto readSidecar = [files, url] { return files->readRescueContext(url); };
        const auto sidecar = co_await onQueue(files->ioQueue(), readSidecar);
        if (!sidecar || !valid())
            co_return;
        if (recordingInUse(url))
            continue;
        QString text;
        // A capture without an owner tag may be another person's: its words are never shown.
        const bool owned = files->parseCaptureName(QFileInfo(url).fileName()).has_value();
        if (owned && *sidecar &&
            settings().effectiveRetention((*sidecar)->processing.moduleSlug) != HistoryRetention::immediate)
            text = (*sidecar)->partial.value_or(QString());
        history().recovery().add(candidate, *id, text, false);
    }
}

// ---- recordings kept after an interrupted dictation ----

bool RecoveryOffers::keptRecordingOfferIsValid(const QString& url, const std::optional<QString>& token,
                                               const std::optional<qint64>& userID,
                                               const std::optional<QString>& generation) const {
    if (!token || !generation || !userID || !store().session())
        return false;
    const Session& signedIn = *store().session();
    if (signedIn.token != *token || signedIn.profile.id != *userID || recoveryGeneration() != *generation)
        return false;
    const auto owner = history().audioStore().parseCaptureName(QFileInfo(url).fileName());
    return !owner || *owner == *userID;
}

void RecoveryOffers::offerKeptRecording(const QString& url, const std::optional<QString>& token,
                                        const std::optional<qint64>& userID,
                                        const std::optional<QString>& generation) {
    if (!keptRecordingOfferIsValid(url, token, userID, generation))
        return;
    const RecoveryTask task = newRecoveryTask();
    state_.offers.insert(url, task);
    task->start(runKeptRecordingOffer(url, token, userID, generation, task));
}

Task<> RecoveryOffers::runKeptRecordingOffer(QString url, std::optional<QString> token,
                                             std::optional<qint64> userID, std::optional<QString> generation,
                                             std::weak_ptr<TaskScope> self) {
    using namespace detail_RecoveryOffers;
    AudioFileStore* files = &history().audioStore();
    auto inspect = [files, url] { return files->recoveryCandidate(url); };
    const auto candidate = co_await onQueue(files->ioQueue(), inspect);
    const auto id = history().audioStore().dictationID(url);
    if (alive(self) && keptRecordingOfferIsValid(url, token, userID, generation) && candidate && *candidate &&
        id)
        history().recovery().add(**candidate, *id, QString(), false);
    finishRecoveryOffer(url, self);
}

void RecoveryOffers::finishRecoveryOffer(const QString& url, const std::weak_ptr<TaskScope>& task) {
    // A later offer for the same recording may have taken the entry over; it stays.
    const auto it = state_.offers.constFind(url);
    if (it != state_.offers.cend() && it.value() == task.lock())
        state_.offers.erase(it);
}

std::shared_ptr<PendingWork>
RecoveryOffers::offerInterruptedRecording(std::shared_ptr<DictationRecorder> recorder, const QString& url,
                                          const QString& token, const QString& generation, bool quiet,
                                          const QString& text, bool working) {
    auto ended = std::make_shared<PendingWork>();
    const RecoveryTask task = newRecoveryTask();
    state_.offers.insert(url, task);
    task->start(runInterruptedOffer(recorder, url, token, generation, quiet, text, working, ended, task));
    return ended;
}

Task<> RecoveryOffers::runInterruptedOffer(std::shared_ptr<DictationRecorder> recorder, QString url,
                                           QString token, QString generation, bool quiet, QString text,
                                           bool working, std::shared_ptr<PendingWork> ended,
                                           std::weak_ptr<TaskScope> self) {
    using namespace detail_RecoveryOffers;
    auto close = [recorder](std::function<void(bool)> done) {
        if (!recorder)
            return done(true);
        recorder->closeAndWait([done] { done(true); });
    };
    co_await completion<bool>(close);
    const auto current = [this, &self, &generation] {
        return alive(self) && recoveryGeneration() == generation;
    };
    if (current() && signedInWith(token)) {
        AudioFileStore* files = &history().audioStore();
        auto inspect = [files, url] { return files->recoveryCandidate(url); };
        const auto candidate = co_await onQueue(files->ioQueue(), inspect);
        const auto id = history().audioStore().dictationID(url);
        if (current()) {
            if (candidate && *candidate && id) {
                DictationRecoveryStore& list = history().recovery();
                list.add(**candidate, *id, DictationMarkers::replace(text), working);
                list.setAwaitingConnection(*id, state_.autoRecovery.isPending(url));
                if (!quiet) {
                    QPointer<RecoveryOffers> controller(this);
                    const QString itemID = *id;
                    seams().notices.post(NotificationEvent::rescueFailed(QUuid(itemID), [controller, itemID] {
                        if (controller)
                            controller->showRecoveryItem(itemID);
                    }));
                }
            } else if (!quiet) {
                if (!text.isEmpty()) {
                    Q_EMIT textNotInserted(text);
                } else {
                    seams().notices.post(dictationNotFinished());
                }
            }
        }
    }
    finishRecoveryOffer(url, self);
    ended->finish(alive(self));
    scheduleAutoRecovery();
}

void RecoveryOffers::showRecoveryItem(const QString& id) {
    history().recovery().setSelectedID(id);
    seams().navigation.showHistory();
}

void RecoveryOffers::listRescuedText(const QString& url, const QString& text,
                                     const std::optional<QString>& token,
                                     const std::optional<QString>& generation) {
    scope_.start(runListRescuedText(url, text, token, generation));
}

Task<> RecoveryOffers::runListRescuedText(QString url, QString text, std::optional<QString> token,
                                          std::optional<QString> generation) {
    // Rescued words are listed only for the session that produced them.
    const auto valid = [this, &token, &generation] {
        return token && signedInWith(*token) && generation && recoveryGeneration() == *generation;
    };
    if (!valid())
        co_return;
    AudioFileStore* files = &history().audioStore();
    const auto id = files->dictationID(url);
    if (!id)
        co_return;
    auto inspect = [files, url] { return files->recoveryCandidate(url); };
    const auto inspected = co_await onQueue(files->ioQueue(), inspect);
    if (!inspected || !valid())
        co_return;
    const bool found = inspected->has_value();
    const AudioFileStore::RecoveryCandidate candidate =
        found ? **inspected
              : AudioFileStore::RecoveryCandidate{url, 0, 0, false, Scheduler::current().wallNow()};
    DictationRecoveryStore& list = history().recovery();
    list.add(candidate, *id, text, false);
    list.update(*id, [&text, found](DictationRecoveryStore::Item& item) {
        item.text = text;
        item.completed = true;
        if (!found)
            item.audioURL.reset();
    });
}

void RecoveryOffers::startAutoRecoveryWait() {
    const std::optional<Duration> chosen = seams().restore.autoRecoveryStartDelay();
    const Duration delay = chosen ? *chosen : detail_RecoveryOffers::randomStartDelay();
    const RecoveryTask task = newRecoveryTask();
    state_.autoRecoveryDelay = task;
    task->start(waitForAutoRecovery(delay, task));
}

Task<> RecoveryOffers::waitForAutoRecovery(Duration delay, std::weak_ptr<TaskScope> self) {
    if (delay > Duration::zero()) {
        const bool slept = co_await continuousSleep(delay);
        if (!slept)
            co_return;
    }
    if (!detail_RecoveryOffers::alive(self))
        co_return;
    state_.autoRecoveryDelay.reset();
    runAutoRecovery();
}

AutoRecoveryPolicy::Availability RecoveryOffers::autoRecoveryAvailability(const QString& url) const {
    for (const DictationRecoveryStore::Item& item : history().recovery().items()) {
        if (item.candidate.url != url)
            continue;
        if (item.completed)
            return AutoRecoveryPolicy::Gone{};
        if (item.working)
            return AutoRecoveryPolicy::Busy{};
        // A capture without an owner tag is restored only by the user's own hand.
        if (!history().audioStore().parseCaptureName(QFileInfo(url).fileName()))
            return AutoRecoveryPolicy::Gone{};
        return AutoRecoveryPolicy::Ready{item.id, item.candidate.createdAt};
    }
    if (state_.offers.contains(url) || rescue_.rescueHolds(url))
        return AutoRecoveryPolicy::Busy{};
    return AutoRecoveryPolicy::Gone{};
}

void RecoveryOffers::runAutoRecovery() {
    if (state_.autoRecoveryAttempt)
        return;
    const auto chosen =
        state_.autoRecovery.next([this](const QString& url) { return autoRecoveryAvailability(url); });
    if (!chosen)
        return;
    const auto& [url, id] = *chosen;
    if (!restoreRecording(id))
        return;
    state_.autoRecovery.remove(url);
    state_.autoRecoveryAttempt = url;
    history().recovery().clearAwaitingConnection(id);
    detail_RecoveryOffers::logAutoRecovery(QStringLiteral("start"), int(state_.autoRecovery.pending.size()));
}

void RecoveryOffers::finishRestore(const QString& url, bool generationUnchanged) {
    bool success = generationUnchanged;
    if (success) {
        for (const DictationRecoveryStore::Item& item : history().recovery().items()) {
            if (item.candidate.url == url) {
                success = item.completed;
                break;
            }
        }
    }
    if (!success) {
        // The service has to prove itself again before the next automatic attempt.
        state_.autoRecovery.proven = false;
        state_.lastProofRevokedAt = toSeconds(Scheduler::current().uptime());
    }
    if (state_.autoRecoveryAttempt == url) {
        state_.autoRecoveryAttempt.reset();
        detail_RecoveryOffers::logAutoRecovery(success ? QStringLiteral("ok") : QStringLiteral("failed"),
                                               int(state_.autoRecovery.pending.size()));
    }
    scheduleAutoRecovery();
}

// ---- automatic recovery: notes and the service's proof ----

void RecoveryOffers::noteRescueOutcome(const QString& url,
                                       const std::optional<TelemetryEvent::RescueFailure>& failure,
                                       bool schedule) {
    const bool wasPending = state_.autoRecovery.isPending(url);
    // A capture without an owner tag would be transcribed for whoever is signed in next.
    if (!history().audioStore().parseCaptureName(QFileInfo(url).fileName()))
        return;
    state_.autoRecovery.note(url, failure);
    if (wasPending || !state_.autoRecovery.isPending(url))
        return;
    state_.lastRecoveryNoteAt = detail_RecoveryOffers::uptimeSeconds();
    if (schedule && status().networkAvailable() != false)
        requestUsageProof();
}

void RecoveryOffers::scheduleAutoRecovery() {
    if (!state_.autoRecovery.proven || state_.autoRecovery.pending.empty() || state_.autoRecoveryAttempt ||
        state_.autoRecoveryDelay)
        return;
    startAutoRecoveryWait();
}

void RecoveryOffers::requestUsageProof() {
    if (state_.autoRecovery.pending.empty())
        return;
    if (const auto started = account().usageRequestStartedAt()) {
        if (*started <= state_.lastRecoveryNoteAt)
            state_.usageProofFollowUp = true;
        return;
    }
    account().refreshUsage();
}

void RecoveryOffers::handleUsageRefreshEnded(double startedAt, bool succeeded) {
    if (succeeded && startedAt >= state_.lastRecoveryNoteAt && startedAt > state_.lastProofRevokedAt &&
        !state_.autoRecovery.pending.empty()) {
        state_.autoRecovery.proven = true;
        scheduleAutoRecovery();
    }
    if (std::exchange(state_.usageProofFollowUp, false))
        requestUsageProof();
}

// The offer of one kept recording; holds the offers weakly.
class RecoveryOffers::KeptOffer final : public KeptRecordingOffer {
public:
    KeptOffer(QPointer<RecoveryOffers> offers, std::optional<QString> token, std::optional<qint64> userID,
              std::optional<QString> generation)
        : offers_(std::move(offers)), token_(std::move(token)), userID_(userID),
          generation_(std::move(generation)) {}
    void offer(const QString& url) override {
        if (offers_)
            offers_->offerKeptRecording(url, token_, userID_, generation_);
    }

private:
    QPointer<RecoveryOffers> offers_;
    std::optional<QString> token_;
    std::optional<qint64> userID_;
    std::optional<QString> generation_;
};

std::shared_ptr<KeptRecordingOffer> RecoveryOffers::keptRecordingOffer() {
    std::optional<QString> token;
    std::optional<qint64> userID;
    if (store().session()) {
        token = store().session()->token;
        userID = store().session()->profile.id;
    }
    std::optional<QString> generation;
    generation = history().recovery().generation();
    return std::make_shared<KeptOffer>(QPointer<RecoveryOffers>(this), token, userID, generation);
}

} // namespace zv
