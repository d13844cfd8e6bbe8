// Automatic recovery of kept recordings, the texts and notices around processing, gap recordings,
// the rescue sidecar and the completion notices of a rescue.
#include "controller/DictationController.h"

#include "audio/DictationRecorder.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QFileInfo>

namespace zv {

namespace detail_DictationControllerRescue {

double uptimeSeconds() {
    return toSeconds(Scheduler::current().uptime());
}

void diag(const QString& event) {
    ZVDiag::shared().log(DiagCategory::dictation, event);
}

bool hasVisibleText(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

} // namespace detail_DictationControllerRescue

// ---- Automatic recovery ----

void DictationController::handleUsageRefreshEnded(double startedAt, bool succeeded) {
    recovery().handleUsageRefreshEnded(startedAt, succeeded);
}

void DictationController::transcribeKept(KeptTranscription job, std::function<void(RescueOutcome)> done) {
    recovery().transcribeKept(std::move(job), std::move(done));
}

void DictationController::handleNetworkAvailability(bool online) {
    networkAvailable = online;
    if (online) {
        seams().notices->resolveOffline();
        recovery().requestUsageProof();
        return;
    }
    // Copies: moving a delivery to the background may end other work that edits the table.
    std::vector<std::shared_ptr<RescueDelivery>> running;
    for (const auto& [url, delivery] : rescueJobs)
        running.push_back(delivery);
    for (const auto& delivery : running)
        delivery->deferToBackground();
}

void DictationController::revokeRecoveryProof() {
    recovery().revokeProof();
    lastInterruption.reset();
}

QStringList DictationController::resetRescueWork() {
    QStringList inUse = recovery().offeredRecordings();
    for (const auto& [url, delivery] : rescueJobs)
        inUse << url;
    for (const auto& [url, persistence] : rescuePersistenceTasks)
        inUse << url;
    const auto running = links().session.lock();
    const bool rescuing = running && running->phase() == DictationSession::Phase::rescuing;
    if (rescuing && running->lastAudioTempURL())
        inUse << *running->lastAudioTempURL();
    inUse.removeDuplicates();

    // Copies: a cancelled delivery's handlers may edit the tables.
    for (const auto& [url, delivery] : std::exchange(rescueJobs, {}))
        delivery->cancel();
    publishState();
    for (const auto& [url, persistence] : std::exchange(rescuePersistenceTasks, {}))
        persistence->cancel();
    recovery().reset();
    if (rescuing)
        running->cancel(TelemetryEvent::AbortSource::recovery, true);
    return inUse;
}

// ---- Text for processing and failed processing ----

QString DictationController::textForProcessing(const DictationRun& current, const QString& text) const {
    if (auto s = links().session.lock()) {
        if (s->epochAssistantSuffixStart) {
            const qsizetype start =
                std::clamp<qsizetype>(*s->epochAssistantSuffixStart, 0, s->committedText().size());
            return s->committedText().mid(start).trimmed();
        }
        if (current.translationActive) {
            const QString pending = s->epochLayer1Text().value_or(QString());
            if (!pending.isEmpty())
                return pending;
        }
    }
    return text;
}

void DictationController::handleProcessingFailure(const APIError& error, const QString& text) {
    if (error.kind == APIError::Kind::Unauthorized) {
        seams().notices->expiredSignIn(error, text);
        return;
    }
    reportTextLeftUnprocessed();
}

void DictationController::reportTextLeftUnprocessed() {
    NotificationEvent notice = NotificationEvent::make(
        NotificationRootCause::cleanupDegraded, NotificationSeverity::info, NotificationLifecycle::resolved,
        NotificationAutoDismiss{5.0}, ZVIcon::info, tr("Text blieb unbearbeitet"));
    if (auto s = links().session.lock())
        notice.dictationID = s->currentDictationID();
    notice.historyTarget = NotificationHistoryTarget::selectiveList;
    seams().notices->post(notice);
}

// ---- Gap recordings and partial cards ----

void DictationController::markGapRecording(const QString& url) {
    if (gapRecordings.contains(url))
        return;
    gapRecordings.insert(url);
    writeSidecar(url, [](RescueContext& context) { context.recordingIncomplete = true; });
}

void DictationController::reportPartialRecording(const QString& url) {
    if (incompleteRecordings.contains(url))
        return;
    incompleteRecordings.insert(url);
    markGapRecording(url);
    if (!partialCardsPromising.remove(url) || !links().history)
        return;
    const std::optional<QString> id = links().history->audioStore().dictationID(url);
    const QUuid uuid = id ? QUuid::fromString(*id) : QUuid();
    if (uuid.isNull())
        return;
    if (seams().notices->has(uuid, NotificationRootCause::partialInserted))
        reportIncompleteRecording(PendingPartialCard{url, false, {}});
}

// ---- Context snapshot and sidecar updates ----

void DictationController::writeSidecar(const QString& url, std::function<void(RescueContext&)> update) {
    if (!links().history)
        return;
    links().history->audioStore().writeRescueContext(url, std::nullopt, std::move(update));
}

std::optional<RescueContext::Processing> DictationController::makeRescueProcessing() const {
    if (!links().settings)
        return std::nullopt;
    RescueContext::Processing p;
    p.context = current_.run.contextKey.value_or(QStringLiteral("default"));
    p.moduleSlug = current_.run.module;
    p.mainLanguage = current_.run.editLangMain;
    p.additionalLanguages = current_.run.editLangAdditional;
    p.multilingual = current_.run.rescueMultilingual;
    p.disabledCommands = current_.run.rescueDisabledCommands;
    p.lowercase = current_.run.rescueLowercase;
    p.removeFillerWords = current_.run.rescueRemoveFillers;
    p.fillerWords = current_.run.rescueFillerWords;
    p.punctuationMode = current_.run.cleanupPunctuationMode.value_or(QStringLiteral("keep"));
    p.zodiMarkers = current_.run.cleanupZodiMarkers.value_or(false);
    p.enhancementLevel =
        links().settings->testerUIActive() ? links().settings->enhancementLevel() : EnhancementLevel::full;
    p.cleanupWireContext = p.context;
    if (p.context == QLatin1String("email") &&
        !links().settings->styleOption(StyleOption::letterFormat, StyleGroup::email))
        p.cleanupWireContext = QStringLiteral("default");
    const StyleFlags flags = links().settings->styleFlags(p.context);
    p.dropFinalPeriod = flags.dropFinalPeriod;
    p.fewerCommas = flags.fewerCommas;
    p.styleLowercase = flags.lowercase;
    return p;
}

void DictationController::setDetachedDelivery(TelemetryEvent::DetachedDelivery delivery, const QString& url) {
    if (auto s = links().session.lock())
        s->setDetachedDelivery(delivery);
    const QString name = rawValue(delivery);
    writeSidecar(url, [name](RescueContext& context) { context.delivery = name; });
}

void DictationController::persistRescueJobID(const QString& jobID, const QString& url,
                                             std::function<void(bool skipped)> done) {
    QPointer<DictationController> self(this);
    MainQueue::instance().post([self, jobID, url, done = std::move(done)] {
        const bool skipped = !self || !self->links().history;
        if (!skipped)
            self->writeSidecar(url, [jobID](RescueContext& context) { context.jobID = jobID; });
        if (done)
            done(skipped);
    });
}

std::optional<double>
DictationController::secondsRecordedAfterDetach(std::optional<double> detachedSeconds,
                                                const std::shared_ptr<DictationRecorder>& recorder) {
    if (!detachedSeconds || !recorder)
        return std::nullopt;
    // After a write failure nothing more reached the file.
    const DictationRecorder::State state = recorder->state();
    const std::int64_t written = state.failedAtFrames.value_or(state.enqueuedFrames);
    return double(written) / double(DictationRecorder::kSampleRate) - *detachedSeconds;
}

Task<std::optional<QString>>
DictationController::runWithDeadline(double seconds, std::shared_ptr<PendingWork> operation,
                                     std::shared_ptr<std::optional<QString>> value) {
    // The operation finishes its work item; the limit finishes a second one that stands for the
    // sleeping child. Whichever finishes first decides.
    auto race = std::make_shared<PendingWork>();
    auto limitHit = std::make_shared<bool>(false);
    QObject::connect(operation.get(), &PendingWork::finished, race.get(), [race] { race->finish(true); });
    if (operation->isDone())
        race->finish(true);
    const Cancellable limit = Scheduler::current().after(
        MainQueue::instance(), fromSeconds(std::max(0.0, seconds)),
        [race, limitHit] {
            if (race->isDone())
                return;
            *limitHit = true;
            race->finish(false);
        },
        TimeBase::Continuous);
    const bool ended = co_await PendingWork::wait(race);
    limit.cancel();
    // The caller stops an operation that lost: stopping it here could make it finish with an
    // error before the caller has seen that the time ran out.
    if (!ended || *limitHit)
        co_return std::nullopt;
    co_return *value;
}

void DictationController::followRescuePersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                                  std::optional<QString> token,
                                                  std::optional<QString> generation, bool retain,
                                                  QString text) {
    rescueTasks_.start(followPersistence(std::move(url), std::move(persistence), std::move(token),
                                         std::move(generation), retain, std::move(text)));
}

Task<> DictationController::followPersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                              std::optional<QString> token, std::optional<QString> generation,
                                              bool retain, QString text) {
    QPointer<DictationController> self(this);
    const bool waited = co_await PendingWork::wait(persistence);
    if (!self)
        co_return;
    if (auto it = rescuePersistenceTasks.find(url);
        it != rescuePersistenceTasks.end() && it->second == persistence)
        rescuePersistenceTasks.erase(it);
    recovery().scheduleAutoRecovery();
    const std::optional<QString> currentToken = links().store && links().store->session()
                                                    ? std::optional(links().store->session()->token)
                                                    : std::nullopt;
    if (currentToken != token)
        co_return;
    const std::optional<QString> currentGeneration =
        links().history ? std::optional(links().history->recovery().generation()) : std::nullopt;
    if (currentGeneration != generation)
        co_return;
    if (waited && persistence->answer() && !retain)
        recovery().listRescuedText(url, text, token, generation);
}

// ---- Notices of a completed rescue ----

void DictationController::showCompletionCard(const QString& url, const QString& text) {
    using namespace detail_DictationControllerRescue;
    if (lastInterruption != url) {
        diag(QStringLiteral("completion_quiet"));
        return;
    }
    if (!links().history)
        return;
    const std::optional<QString> id = links().history->audioStore().dictationID(url);
    const QUuid uuid = id ? QUuid::fromString(*id) : QUuid();
    if (uuid.isNull() || completionCardShown.contains(*id) || !hasVisibleText(text))
        return;
    completionCardShown.insert(*id);
    diag(QStringLiteral("completion_card"));
    QPointer<DictationController> self(this);
    NotificationEvent card =
        NotificationEvent::make(NotificationRootCause::dictationCompleted, NotificationSeverity::info,
                                NotificationLifecycle::resolved, NotificationAutoDismiss{8.0}, ZVIcon::check,
                                tr("Diktat vollständig"));
    card.dictationID = uuid;
    card.dataAtRisk = true;
    card.payload = NotificationBodyText{text.trimmed()};
    card.actions = NotificationAction::insertAndCopy(text,
                                                     [self, text](std::function<void(bool)> done) {
                                                         if (self)
                                                             self->pasteRecoveredText(text, std::move(done));
                                                         else if (done)
                                                             done(false);
                                                     },
                                                     {});
    card.historyTarget = NotificationHistoryTarget::selectiveList;
    seams().notices->post(card);
}

// ---- Partial cards and recovered text ----

void DictationController::reportIncompleteRecording(const PendingPartialCard& card) {
    if (!links().history)
        return;
    const QString& url = card.audioURL;
    const auto id = links().history->audioStore().dictationID(url);
    if (!id || completionCardShown.contains(*id))
        return;
    if (card.knownIncomplete && card.knownIncomplete() == true)
        incompleteRecordings.insert(url);
    const bool promising = !incompleteRecordings.contains(url) &&
                           (card.completionExpected || recovery().isPending(url) || rescueJobs.contains(url));
    if (promising)
        partialCardsPromising.insert(url);
    else
        partialCardsPromising.remove(url);
    QPointer<DictationController> controller(this);
    const QString itemID = *id;
    seams().notices->post(NotificationEvent::partialInserted(QUuid(itemID), promising, [controller, itemID] {
        if (controller)
            controller->recovery().showRecoveryItem(itemID);
    }));
}

void DictationController::pasteRecoveredText(const QString& text, std::function<void(bool)> done) {
    if (!clickInsert)
        return done(false);
    clickInsert(text, false, std::nullopt,
                [done = std::move(done)](std::optional<TextInserter::Outcome> outcome) {
                    done(outcome == TextInserter::Outcome::pasted);
                });
}

bool DictationController::salvageTextQualifies(bool enabled, double recordedSeconds, bool override,
                                               const QString& text) {
    const bool hasWord = std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
    return enabled && hasWord && (recordedSeconds < 2.0 || override);
}

// ---- rescued text ----

} // namespace zv
