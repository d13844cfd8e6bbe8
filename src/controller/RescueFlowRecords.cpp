// The rescue's records: the recording sidecars, gap recordings, partial and completion cards, the
// history records a rescued text waits for, and the reset of all rescue work.
#include "controller/RescueFlow.h"

#include "audio/DictationRecorder.h"
#include "controller/RecoveryOffers.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>

namespace zv {

namespace detail_RescueFlowRecords {

void diag(const QString& event) {
    ZVDiag::shared().log(DiagCategory::dictation, event);
}

bool hasVisibleText(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

} // namespace detail_RescueFlowRecords

RescueFlow::RescueFlow(const ControllerContext& context, DictationRuns& runs, RescuePipeline& pipeline,
                       RecoveryOffers& recovery)
    : ControllerPart(context, runs), pipeline_(pipeline), recovery_(recovery) {}

RescueFlow::~RescueFlow() = default;

void RescueFlow::deferToBackground() {
    // Copies: moving a delivery to the background may end other work that edits the table.
    std::vector<std::shared_ptr<RescueDelivery>> running;
    for (const auto& [url, delivery] : state_.rescueJobs)
        running.push_back(delivery);
    for (const auto& delivery : running)
        delivery->deferToBackground();
}

QStringList RescueFlow::resetRescueWork() {
    QStringList inUse = recovery().offeredRecordings();
    for (const auto& [url, delivery] : state_.rescueJobs)
        inUse << url;
    for (const auto& [url, persistence] : state_.rescuePersistenceTasks)
        inUse << url;
    DictationSession& running = session();
    const bool rescuing = context().published().phase() == DictationSession::Phase::rescuing;
    if (rescuing && running.lastAudioTempURL())
        inUse << *running.lastAudioTempURL();
    inUse.removeDuplicates();

    // Copies: a cancelled delivery's handlers may edit the tables.
    for (const auto& [url, delivery] : std::exchange(state_.rescueJobs, {}))
        delivery->cancel();
    Q_EMIT rescueWorkChanged();
    for (const auto& [url, persistence] : std::exchange(state_.rescuePersistenceTasks, {}))
        persistence->cancel();
    recovery().reset();
    if (rescuing)
        context().published().cancel(TelemetryEvent::AbortSource::recovery, true);
    return inUse;
}

void RescueFlow::markGapRecording(const QString& url) {
    if (state_.gapRecordings.contains(url))
        return;
    state_.gapRecordings.insert(url);
    writeSidecar(url, [](RescueContext& context) { context.recordingIncomplete = true; });
}

void RescueFlow::reportPartialRecording(const QString& url) {
    if (state_.incompleteRecordings.contains(url))
        return;
    state_.incompleteRecordings.insert(url);
    markGapRecording(url);
    if (!state_.partialCardsPromising.remove(url))
        return;
    const std::optional<QString> id = history().audioStore().dictationID(url);
    const QUuid uuid = id ? QUuid::fromString(*id) : QUuid();
    if (uuid.isNull())
        return;
    if (seams().notices.has(uuid, NotificationRootCause::partialInserted))
        reportIncompleteRecording(PendingPartialCard{url, false, {}});
}

void RescueFlow::writeSidecar(const QString& url, std::function<void(RescueContext&)> update) {
    history().audioStore().writeRescueContext(url, std::nullopt, std::move(update));
}

std::optional<RescueContext::Processing> RescueFlow::makeRescueProcessing() const {
    RescueContext::Processing p;
    p.context = current().record().contextKey.value_or(QStringLiteral("default"));
    p.moduleSlug = current().record().module;
    p.mainLanguage = current().record().editLangMain;
    p.additionalLanguages = current().record().editLangAdditional;
    p.multilingual = current().record().rescueMultilingual;
    p.disabledCommands = current().record().rescueDisabledCommands;
    p.lowercase = current().record().rescueLowercase;
    p.removeFillerWords = current().record().rescueRemoveFillers;
    p.fillerWords = current().record().rescueFillerWords;
    p.punctuationMode = current().record().cleanupPunctuationMode.value_or(QStringLiteral("keep"));
    p.zodiMarkers = current().record().cleanupZodiMarkers.value_or(false);
    p.enhancementLevel = settings().effectiveEnhancementLevel();
    p.cleanupWireContext = settings().cleanupCategory(p.context).value_or(p.context);
    const StyleFlags flags = settings().styleFlags(p.context);
    p.dropFinalPeriod = flags.dropFinalPeriod;
    p.fewerCommas = flags.fewerCommas;
    p.styleLowercase = flags.lowercase;
    return p;
}

void RescueFlow::setDetachedDelivery(TelemetryEvent::DetachedDelivery delivery, const QString& url) {
    session().setDetachedDelivery(delivery);
    const QString name = rawValue(delivery);
    writeSidecar(url, [name](RescueContext& context) { context.delivery = name; });
}

void RescueFlow::persistRescueJobID(const QString& jobID, const QString& url) {
    QPointer<RescueFlow> self(this);
    MainQueue::instance().post([self, jobID, url] {
        if (self)
            self->writeSidecar(url, [jobID](RescueContext& context) { context.jobID = jobID; });
    });
}

std::optional<double>
RescueFlow::secondsRecordedAfterDetach(std::optional<double> detachedSeconds,
                                       const std::shared_ptr<DictationRecorder>& recorder) {
    if (!detachedSeconds || !recorder)
        return std::nullopt;
    // After a write failure nothing more reached the file.
    const DictationRecorder::State state = recorder->state();
    const std::int64_t written = state.failedAtFrames.value_or(state.enqueuedFrames);
    return double(written) / double(DictationRecorder::kSampleRate) - *detachedSeconds;
}

Task<std::optional<QString>> RescueFlow::runWithDeadline(double seconds,
                                                         std::shared_ptr<PendingWork> operation,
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

void RescueFlow::followRescuePersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                         std::optional<QString> token, std::optional<QString> generation,
                                         bool retain, QString text) {
    state_.rescuePersistenceTasks[url] = persistence;
    rescueTasks_.start(followPersistence(std::move(url), std::move(persistence), std::move(token),
                                         std::move(generation), retain, std::move(text)));
}

Task<> RescueFlow::followPersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                     std::optional<QString> token, std::optional<QString> generation,
                                     bool retain, QString text) {
    QPointer<RescueFlow> self(this);
    const bool waited = co_await PendingWork::wait(persistence);
    if (!self)
        co_return;
    if (auto it = state_.rescuePersistenceTasks.find(url);
        it != state_.rescuePersistenceTasks.end() && it->second == persistence)
        state_.rescuePersistenceTasks.erase(it);
    recovery().scheduleAutoRecovery();
    const std::optional<QString> currentToken =
        store().session() ? std::optional(store().session()->token) : std::nullopt;
    if (currentToken != token)
        co_return;
    if (generation != history().recovery().generation())
        co_return;
    if (waited && persistence->answer() && !retain)
        recovery().listRescuedText(url, text, token, generation);
}

void RescueFlow::showCompletionCard(const QString& url, const QString& text) {
    using namespace detail_RescueFlowRecords;
    if (state_.lastInterruption != url) {
        diag(QStringLiteral("completion_quiet"));
        return;
    }
    const std::optional<QString> id = history().audioStore().dictationID(url);
    const QUuid uuid = id ? QUuid::fromString(*id) : QUuid();
    if (uuid.isNull() || state_.completionCardShown.contains(*id) || !hasVisibleText(text))
        return;
    state_.completionCardShown.insert(*id);
    diag(QStringLiteral("completion_card"));
    QPointer<RescueFlow> self(this);
    NotificationEvent card =
        NotificationEvent::make(NotificationRootCause::dictationCompleted, NotificationSeverity::info,
                                NotificationLifecycle::resolved, NotificationAutoDismiss{8.0}, ZVIcon::check,
                                QCoreApplication::translate("DictationPipeline", "Diktat vollständig"));
    card.dictationID = uuid;
    card.dataAtRisk = true;
    card.payload = NotificationBodyText{text.trimmed()};
    card.actions = NotificationAction::insertAndCopy(
        text,
        [self, text](std::function<void(bool)> done) {
            if (self)
                self->pipeline_.pasteRecoveredText(text, std::move(done));
            else if (done)
                done(false);
        },
        collaborators().pasteboard.weak());
    card.historyTarget = NotificationHistoryTarget::selectiveList;
    seams().notices.post(card);
}

void RescueFlow::reportIncompleteRecording(const PendingPartialCard& card) {
    const QString& url = card.audioURL;
    const auto id = history().audioStore().dictationID(url);
    if (!id || state_.completionCardShown.contains(*id))
        return;
    if (card.completeness && card.completeness->knownIncomplete() == true)
        state_.incompleteRecordings.insert(url);
    const bool promising =
        !state_.incompleteRecordings.contains(url) &&
        (card.completionExpected || recovery().isPending(url) || state_.rescueJobs.contains(url));
    if (promising)
        state_.partialCardsPromising.insert(url);
    else
        state_.partialCardsPromising.remove(url);
    QPointer<RescueFlow> rescue(this);
    const QString itemID = *id;
    seams().notices.post(NotificationEvent::partialInserted(QUuid(itemID), promising, [rescue, itemID] {
        if (rescue)
            rescue->recovery().showRecoveryItem(itemID);
    }));
}

} // namespace zv
