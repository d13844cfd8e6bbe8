// The rescue of a dictation whose stream broke off: the recording is transcribed by the service,
// its text optionally cleaned up within the foreground budget, and the outcome delivered to the
// waiting field or, after a deferral, into the history, the recovery list and a notice.
#include "controller/RescueFlow.h"

#include "controller/RecoveryOffers.h"
#include "networking/APIClient.h"

#include "audio/DictationRecorder.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "rescue/RescueTranscribeService.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/DictationMarkers.h"

namespace zv {

namespace detail_RescueFlow {

constexpr double kForegroundBudget = 8.0;
constexpr qsizetype kMinimumRescueBytes = 4000;
constexpr double kSalvageRemainderLimit = 2.0;

double uptimeSeconds() {
    return toSeconds(Scheduler::current().uptime());
}

bool hasVisibleText(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

bool isLineBreak(const QString& text, qsizetype index) {
    const char32_t c = QStringView(text).mid(index).toUcs4().value(0);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

struct Split {
    QString prefix, core, suffix;
};

// Leading and trailing line breaks stay out of the clean-up and come back around its answer;
// spaces are the clean-up's to judge.
Split splitLineBreaks(const QString& text) {
    qsizetype begin = 0;
    while (begin < text.size() && isLineBreak(text, begin))
        ++begin;
    qsizetype end = text.size();
    while (end > begin && isLineBreak(text, end - 1))
        --end;
    return {text.left(begin), text.mid(begin, end - begin), text.mid(end)};
}

RescueResult rawResult(const QString& text, bool layer1, bool usedRawFallback,
                       const std::optional<QString>& wireContext) {
    return {text, layer1, text, EnhancementLevel::none, usedRawFallback, wireContext};
}

void diag(const QString& event) {
    ZVDiag::shared().log(DiagCategory::dictation, event);
}

Task<> nothingToDeliver() {
    co_return;
}

Task<std::optional<RescueResult>> nothingRescued() {
    co_return std::nullopt;
}

} // namespace detail_RescueFlow

bool RescueFlow::rescueSalvageTextQualifies(bool writeFailed, std::optional<double> remainder,
                                            const QString& salvage) {
    return writeFailed && detail_RescueFlow::hasVisibleText(salvage) &&
           (!remainder || *remainder < detail_RescueFlow::kSalvageRemainderLimit);
}

bool RescueFlow::rescueSalvageQualifies(const RescueJob& job) {
    const bool failed = job.recorder && job.recorder->state().failed;
    return rescueSalvageTextQualifies(failed, remainder(job), job.salvageText);
}

// A deferred rescue's recording is incomplete when its salvage qualifies, asked while the rescue
// still runs.
class RescueFlow::SalvageCompleteness final : public RecordingCompleteness {
public:
    explicit SalvageCompleteness(std::weak_ptr<const RescueJob> job) : job_(std::move(job)) {}
    std::optional<bool> knownIncomplete() const override {
        const auto job = job_.lock();
        return job ? std::optional(rescueSalvageQualifies(*job)) : std::nullopt;
    }

private:
    std::weak_ptr<const RescueJob> job_;
};

std::optional<TelemetryEvent::RescueFailure> RescueFlow::handleRescueRateLimit(const RescueError& error) {
    using Cause = TelemetryEvent::RescueCause;
    using Kind = RescueError::Kind;
    auto failure = [](Cause cause, std::optional<int> status = std::nullopt) {
        return TelemetryEvent::RescueFailure{cause,
                                             status ? std::optional<std::int64_t>(*status) : std::nullopt};
    };
    switch (error.kind) {
    case Kind::Server:
        return failure(Cause::server, error.status);
    case Kind::Transport:
        return error.status ? failure(Cause::server, error.status) : failure(Cause::network);
    case Kind::Limit:
        return failure(Cause::rate);
    case Kind::Provider:
        return failure(Cause::provider);
    case Kind::UploadTimeout:
        return failure(Cause::uploadTimeout);
    case Kind::Timeout:
        return failure(Cause::resultTimeout);
    case Kind::LineTimeout:
        return failure(Cause::network);
    case Kind::NoText:
        return failure(Cause::noText);
    case Kind::TooLarge:
        return failure(Cause::tooLarge);
    case Kind::Unauthorized:
        return failure(Cause::server, 401);
    }
    return std::nullopt;
}

bool RescueFlow::rescueSessionHolds(const RescueJob& job) const {
    if (!store().session() || !job.token)
        return false;
    return store().session()->token == *job.token;
}

bool RescueFlow::recoveryGenerationHolds(const RescueJob& job) const {
    return job.recoveryGeneration == history().recovery().generation();
}

// ---- Start ----

std::shared_ptr<RescueDelivery> RescueFlow::prepareRescue(std::shared_ptr<DictationRecorder> recorder,
                                                          SessionRescue::Rescued foreground,
                                                          std::shared_ptr<RescueHandover> deferred) {
    using namespace detail_RescueFlow;
    Q_EMIT liveDecisionsDropped();
    // Without a signed-in session or a recording file there is nothing to rescue: the session
    // ends the dictation as failed.
    if (!recorder || !store().session() || !recorder->tempURL())
        return nullptr;
    DictationSession& s = session();
    auto job = std::make_shared<RescueJob>();
    job->recorder = recorder;
    job->audioURL = recorder->tempURL();
    job->token = store().session()->token;
    job->recoveryGeneration = history().recovery().generation();

    RescueSettings& p = job->processing;
    p.context = current().record().contextKey.value_or(QStringLiteral("default"));
    p.mainLanguage = current().record().editLangMain;
    p.additionalLanguages = current().record().editLangAdditional;
    p.multilingual = current().record().rescueMultilingual;
    p.terms = current().record().rescueTerms;
    for (const DictationConfig::WordReplacement& r : current().record().rescueReplacements)
        p.wordReplacements.append(Replacement{r.from, r.to});
    p.disabledCommands = current().record().rescueDisabledCommands;
    p.lowercase = current().record().rescueLowercase;
    p.removeFillerWords = current().record().rescueRemoveFillers;
    p.fillerWords = current().record().rescueFillerWords;
    p.punctuationMode = current().record().cleanupPunctuationMode.value_or(QStringLiteral("keep"));
    p.zodiMarkers = current().record().cleanupZodiMarkers.value_or(false);

    // The rescued text is cleaned up like a normal dictation, at the effective level, where "none"
    // still cleans up for a module that insists.
    job->enhancement = settings().effectiveEnhancementLevel();
    job->cleanupWanted = job->enhancement != EnhancementLevel::none || status().moduleForcesEnhancement();
    job->assistantRoute = current().forcedAssistant() || current().assistantUpgrade();
    job->style = settings().styleFlags(p.context);
    job->cleanupCategory = settings().cleanupCategory(p.context);
    if (!s.sourceDictationId().isEmpty())
        job->sourceDictationID = s.sourceDictationId();
    job->multilingualDetected = s.lastMultilingualDetected();
    job->precedingText = current().precedingContext();
    job->followingText = current().followingContext();
    job->moduleSlug = current().record().module;
    job->recordingSeconds = status().recordedSeconds();

    const double now = uptimeSeconds();
    double budget = kForegroundBudget;
    if (s.detachedDeadline())
        budget = std::max(0.0, toSeconds(*s.detachedDeadline()) - now);
    job->deliveryDeadline = now + budget - 0.5;
    job->salvageText = s.rescueSalvageText();
    job->detachedSeconds = s.detachedAudioSeconds();
    const bool detached = s.isStreamDetached();
    job->salvageInsertable =
        !job->assistantRoute && (detached || current().outputMode() != DictationOutputMode::direct);
    job->partialInserted = job->salvageInsertable && !job->salvageText.isEmpty();
    job->reportRevision = seams().notices.revision();
    job->foreground = std::move(foreground);
    job->deferred = std::move(deferred);

    // Where a live dictation started: a later delivery may still put the text there.
    Q_EMIT startTargetWanted();

    const QString url = job->audioURL.value_or(QString());
    if (job->audioURL) {
        state_.lastInterruption = url;
        writeDetachedRescueContext(url, job->salvageText);
    }

    auto delivery = std::make_shared<RescueDelivery>();
    job->delivery = delivery;
    // One rescue per recording: a newer one replaces the older, which must not deliver as well.
    if (auto it = state_.rescueJobs.find(url); it != state_.rescueJobs.end()) {
        auto older = it->second;
        state_.rescueJobs.erase(it);
        older->cancel();
    }
    state_.rescueJobs[url] = delivery;
    Q_EMIT rescueWorkChanged();

    QPointer<RescueFlow> self(this);
    // Without a context: a deferral after this flow went still ends the dictation it started.
    QObject::connect(delivery.get(), &RescueDelivery::deferred, [self, job] {
        if (self) {
            self->deferRescue(job);
            return;
        }
        if (job->deferred)
            job->deferredEnd = job->deferred->letGo();
    });
    QObject::connect(delivery.get(), &RescueDelivery::cancelled, this, [self, job] {
        if (self)
            self->rescueCancelled(job);
    });
    std::weak_ptr<RescueDelivery> weakDelivery = delivery;
    // Whole milliseconds on the continuous clock: a machine asleep through the budget has waited.
    const auto budgetMs = std::chrono::milliseconds(std::int64_t(budget * 1000.0));
    delivery->timer = Scheduler::current().after(
        MainQueue::instance(), budgetMs,
        [weakDelivery] {
            if (auto d = weakDelivery.lock())
                d->deferToBackground();
        },
        TimeBase::Continuous);
    std::function<void(std::optional<RescueResult>)> onForeground =
        [self, job](std::optional<RescueResult> result) {
            if (self)
                self->finishRescueInForeground(job, std::move(result));
        };
    std::function<Task<>(std::optional<RescueResult>)> onBackground =
        [self, job](std::optional<RescueResult> result) {
            return self ? self->finishRescueInBackground(job, std::move(result)) : nothingToDeliver();
        };
    std::function<void()> closing = [self, url, weakDelivery] {
        if (self)
            self->endRescueJob(url, weakDelivery.lock());
    };
    std::function<Task<std::optional<RescueResult>>()> work = [self, job] {
        return self ? self->runRescueJob(job) : nothingRescued();
    };
    RescueDelivery::start<std::optional<RescueResult>>(delivery, std::move(work), std::move(onForeground),
                                                       std::move(onBackground), std::move(closing));
    if (status().networkAvailable() == false) {
        MainQueue::instance().post([weakDelivery] {
            if (auto d = weakDelivery.lock())
                d->deferToBackground();
        });
    }
    return delivery;
}

void RescueFlow::writeDetachedRescueContext(const QString& url, const QString& salvage) {
    const std::optional<RescueContext::Processing> processing = makeRescueProcessing();
    if (!processing)
        return;
    std::optional<QString> partial;
    if (!salvage.isEmpty() &&
        settings().effectiveRetention(current().record().module) != HistoryRetention::immediate)
        partial = DictationMarkers::replace(salvage);
    RescueContext context;
    context.processing = *processing;
    context.partial = partial;
    // The job id, delivery and gap marks of an existing sidecar keep their values.
    history().audioStore().writeRescueContext(url, context, [context](RescueContext& existing) {
        existing.processing = context.processing;
        existing.partial = context.partial;
    });
}

void RescueFlow::queueRescueTextUpdate(const QString& raw, const QString& text, QPointer<RescueFlow> rescue,
                                       const QString& url) {
    MainQueue::instance().post([rescue, raw, text, url] {
        if (rescue)
            rescue->applyRescueTextUpdate(url, raw, text);
    });
}

void RescueFlow::applyRescueTextUpdate(const QString& url, const QString& raw, const QString& text) {
    Q_UNUSED(raw);
    // The recording's row in the recovery list shows what the rescue has recognised so far; a
    // finished row keeps its text.
    if (!detail_RescueFlow::hasVisibleText(text))
        return;
    const std::optional<QString> id = history().audioStore().dictationID(url);
    if (!id)
        return;
    const DictationRecoveryStore::Item* item = history().recovery().item(*id);
    if (!item || item->completed)
        return;
    const QString shown = DictationMarkers::replace(text);
    history().recovery().update(*id, [&shown](DictationRecoveryStore::Item& entry) { entry.text = shown; });
}

void RescueFlow::endRescueJob(const QString& url, const std::shared_ptr<RescueDelivery>& delivery) {
    // A newer rescue of the same recording keeps its entry.
    if (auto it = state_.rescueJobs.find(url); it != state_.rescueJobs.end() && it->second == delivery)
        state_.rescueJobs.erase(it);
    Q_EMIT rescueWorkChanged();
    recovery().scheduleAutoRecovery();
}

// ---- The work ----

RescueFlow::RescueCleanupCall RescueFlow::cleanupRescuedText(const RescueJob& job, const QString& core,
                                                             const QString& level, bool dropFinalPeriod) {
    RescueCleanupCall call;
    CleanupRequest request;
    request.transcript = core;
    request.token = job.token.value_or(QString());
    request.promptID = level;
    request.context = job.cleanupCategory;
    request.mainLanguage = job.processing.mainLanguage;
    request.punctuationMode = job.processing.punctuationMode;
    request.zodiMarkers = job.processing.zodiMarkers;
    request.precedingText = job.precedingText;
    request.followingText = job.followingText;
    request.sourceDictationId = job.sourceDictationID;
    request.multilingualDetected = job.multilingualDetected;
    request.dropFinalPeriod = dropFinalPeriod;
    request.fewerCommas = job.style.fewerCommas;
    auto done = [call](APIResult<QString> result) {
        if (result)
            *call.text = *result;
        else
            *call.error = result.error();
        call.work->finish(bool(result));
    };
    const CallHandle handle = context().api().cleanupTranscript(request, done);
    QObject::connect(
        call.work.get(), &PendingWork::stopRequested, call.work.get(), [handle] { handle.abort(); },
        Qt::SingleShotConnection);
    return call;
}

std::optional<double> RescueFlow::remainder(const RescueJob& job) {
    return secondsRecordedAfterDetach(job.detachedSeconds, job.recorder);
}

void RescueFlow::updateRescueText(const RescueJob& job, const QString& raw, const QString& text) {
    queueRescueTextUpdate(raw, text, QPointer<RescueFlow>(this), job.audioURL.value_or(QString()));
}

Task<std::optional<RescueResult>> RescueFlow::runRescueJob(std::shared_ptr<RescueJob> job) {
    using namespace detail_RescueFlow;
    QPointer<RescueFlow> self(this);
    const QString url = job->audioURL.value_or(QString());

    auto closed = std::make_shared<PendingWork>();
    job->recorder->closeAndWait([closed] { closed->finish(); });
    const bool isClosed = co_await PendingWork::wait(closed);
    if (!isClosed || !self || !rescueSessionHolds(*job))
        co_return std::nullopt;

    const DictationRecorder::State recorderState = job->recorder->state();
    if (recorderState.failed && job->audioURL)
        markGapRecording(url);
    if (rescueSalvageTextQualifies(recorderState.failed, remainder(*job), job->salvageText)) {
        job->failure = TelemetryEvent::RescueFailure{TelemetryEvent::RescueCause::incomplete, std::nullopt};
        diag(QStringLiteral("rescue_recording_incomplete"));
        if (job->audioURL)
            reportPartialRecording(url);
        co_return std::nullopt;
    }

    std::optional<QByteArray> bytes;
    if (job->audioURL) {
        AudioFileStore* files = &history().audioStore();
        auto read = [files, url] { return files->readAudioData(url); };
        auto answer = co_await zv::onQueue(files->ioQueue(), std::move(read));
        if (!self || !rescueSessionHolds(*job))
            co_return std::nullopt;
        if (answer)
            bytes = std::move(*answer);
    }
    if (!bytes) {
        job->failure = TelemetryEvent::RescueFailure{TelemetryEvent::RescueCause::noAudio, std::nullopt};
        co_return std::nullopt;
    }
    if (bytes->size() < kMinimumRescueBytes) {
        job->failure = TelemetryEvent::RescueFailure{TelemetryEvent::RescueCause::short_, std::nullopt};
        co_return std::nullopt;
    }

    auto transcribed = std::make_shared<PendingWork>();
    auto outcome = std::make_shared<std::optional<RescueOutcome>>();
    RescueTranscribeService::JobCreated created = [self, url](const QString& jobID) {
        if (self)
            self->persistRescueJobID(jobID, url);
    };
    const RescueTranscribeService::Handle transcription = collaborators().rescueService.transcribe(
        *bytes, job->processing, job->token.value_or(QString()),
        [transcribed, outcome](RescueOutcome o) {
            *outcome = std::move(o);
            transcribed->finish();
        },
        std::move(created));
    QObject::connect(
        transcribed.get(), &PendingWork::stopRequested, transcribed.get(),
        [transcription] { transcription.cancel(); }, Qt::SingleShotConnection);
    const bool isTranscribed = co_await PendingWork::wait(transcribed);
    if (!isTranscribed) {
        transcribed->cancel();
        co_return std::nullopt;
    }
    if (!self || !*outcome)
        co_return std::nullopt;
    if (!outcome->value()) {
        const RescueFailure& failure = outcome->value().error();
        const RescueError* error = std::get_if<RescueError>(&failure);
        if (!error)
            co_return std::nullopt;
        if (error->kind == RescueError::Kind::Unauthorized) {
            store().handleUnauthorized(job->token);
            co_return std::nullopt;
        }
        if (rescueSessionHolds(*job))
            job->failure = handleRescueRateLimit(*error);
        co_return std::nullopt;
    }
    const RescueTranscribeResult served = *outcome->value();
    if (!rescueSessionHolds(*job))
        co_return std::nullopt;
    if (hasVisibleText(served.text)) {
        job->recognizedText = served.text;
        updateRescueText(*job, served.text, served.text);
    }
    const std::optional<QString> wire = job->cleanupCategory;

    if (!served.layer1)
        co_return rawResult(served.text, false, true, wire);
    if (!job->cleanupWanted || job->assistantRoute)
        co_return rawResult(served.text, true, false, wire);

    const Split split = splitLineBreaks(served.text);
    if (!hasVisibleText(split.core))
        co_return rawResult(served.text, true, false, wire);
    bool dropFinalPeriod = job->style.dropFinalPeriod;
    const QString spoken = DictationMarkers::replace(split.core).trimmed().toLower();
    for (const Replacement& r : job->processing.wordReplacements)
        if (r.to.endsWith(QLatin1Char('.')) && spoken.endsWith(r.to.toLower()))
            dropFinalPeriod = false;

    // The comparison level is a tester's: with the tester page switched off meanwhile, the text
    // gets the light clean-up.
    EnhancementLevel level = job->enhancement;
    if (level == EnhancementLevel::compareB && !settings().testerUIActive())
        level = EnhancementLevel::light;
    RescueCleanupCall call = cleanupRescuedText(*job, split.core, cleanupPromptID(level), dropFinalPeriod);
    auto delivery = job->delivery.lock();
    if (!delivery || delivery->state != RescueDelivery::State::foreground) {
        delivery.reset();
        const bool cleanedUp = co_await PendingWork::wait(call.work);
        if (!cleanedUp) {
            call.work->cancel();
            co_return std::nullopt;
        }
    } else {
        delivery.reset();
        const double left = job->deliveryDeadline - uptimeSeconds();
        if (left > 0) {
            const std::optional<QString> raced = co_await runWithDeadline(left, call.work, call.text);
            Q_UNUSED(raced);
        }
        if (!call.work->isDone()) {
            call.work->cancel();
            const auto current = job->delivery.lock();
            if (!self || (current && current->task && current->task->isCancelled()))
                co_return std::nullopt;
            diag(QStringLiteral("rescue_cleanup_deadline"));
            if (!rescueSessionHolds(*job))
                co_return std::nullopt;
            co_return rawResult(served.text, true, true, wire);
        }
    }
    if (!self || !rescueSessionHolds(*job))
        co_return std::nullopt;
    if (*call.error) {
        if ((*call.error)->kind == APIError::Kind::Unauthorized) {
            store().handleUnauthorized(job->token);
            co_return std::nullopt;
        }
        co_return rawResult(served.text, true, true, wire);
    }
    QString cleaned = call.text->value_or(QString());
    if (!hasVisibleText(cleaned))
        co_return rawResult(served.text, true, true, wire);
    if (job->processing.lowercase || job->style.lowercase)
        cleaned = cleaned.toLower();
    const QString text = split.prefix + cleaned + split.suffix;
    updateRescueText(*job, served.text, text);
    co_return RescueResult{text, true, served.text, level, false, wire};
}

// ---- The outcome ----

void RescueFlow::finishRescueInForeground(std::shared_ptr<RescueJob> job,
                                          std::optional<RescueResult> result) {
    if (!rescueSessionHolds(*job) || !recoveryGenerationHolds(*job))
        return;
    const QString url = job->audioURL.value_or(QString());
    bool cardSet = false;
    if (!result) {
        using Mode = TelemetryEvent::DetachedDelivery;
        const Mode mode = job->partialInserted          ? Mode::inserted
                          : !job->salvageText.isEmpty() ? Mode::card
                                                        : Mode::none;
        if (job->audioURL)
            setDetachedDelivery(mode, url);
        if (job->audioURL)
            job->offerEnded = recovery().offerInterruptedRecording(
                job->recorder, url, job->token.value_or(QString()),
                job->recoveryGeneration.value_or(QString()), job->partialInserted, job->salvageText, false);
        if (job->audioURL)
            recovery().noteRescueOutcome(url, job->failure, true);
        if (job->partialInserted && job->audioURL) {
            state_.pendingPartialCard =
                PendingPartialCard{url, AutoRecoveryPolicy::retryExpected(job->failure), {}};
            cardSet = true;
        }
    }
    const DictationOutputMode mode = current().outputMode();
    if (result && job->recorder && job->recorder->state().failed) {
        Q_EMIT returnWindowClosed(QStringLiteral("incomplete"));
        Q_EMIT returnWindowUsed();
    }
    if (job->foreground)
        job->foreground(result, job->failure);
    if (cardSet) {
        Q_EMIT returnWindowUsed();
        if (mode == DictationOutputMode::liveCollection)
            Q_EMIT collectionModeKept();
        // A text being processed holds the dictation as a running capture would.
        if (!context().published().processing())
            session().salvageText(job->salvageText);
    }
}

void RescueFlow::deferRescue(std::shared_ptr<RescueJob> job) {
    using Mode = TelemetryEvent::DetachedDelivery;
    const QString url = job->audioURL.value_or(QString());
    const QString text = job->recognizedText.value_or(job->salvageText);
    const bool writeFailed = job->recorder && job->recorder->state().failed;
    Mode mode = Mode::none;
    bool keepHold = false;
    if (session().rescueDeferredForNewDictation()) {
        mode = text.isEmpty() ? Mode::none : Mode::card;
        keepHold = job->recognizedText.has_value() && !writeFailed;
    } else if (job->recognizedText) {
        keepHold = !writeFailed;
        mode = job->partialInserted ? Mode::inserted : text.isEmpty() ? Mode::none : Mode::card;
    } else if (job->salvageInsertable) {
        mode = Mode::inserted;
    } else {
        mode = job->salvageText.isEmpty() ? Mode::none : Mode::card;
    }
    if (job->audioURL)
        setDetachedDelivery(mode, url);
    if (job->audioURL)
        job->offerEnded = recovery().offerInterruptedRecording(
            job->recorder, url, job->token.value_or(QString()), job->recoveryGeneration.value_or(QString()),
            keepHold, text, true);
    const DictationOutputMode outputMode = current().outputMode();
    const bool survives = mode == Mode::inserted && keepHold;
    Q_EMIT returnWindowSurvivesRelease(survives);
    if (job->deferred)
        job->deferredEnd = job->deferred->letGo();
    Q_EMIT returnWindowSurvivesRelease(false);
    if (mode != Mode::inserted)
        return;
    if (!keepHold)
        Q_EMIT returnWindowUsed();
    DictationSession& s = session();
    if (!job->deferredEnd && (context().published().phase() != DictationSession::Phase::idle)) {
        if (survives)
            Q_EMIT returnWindowClosed(QStringLiteral("not_delivered"));
        return;
    }
    const bool qualifies = rescueSalvageQualifies(*job);
    if (qualifies && job->audioURL)
        reportPartialRecording(url);
    if (!job->recognizedText && job->audioURL) {
        state_.pendingPartialCard =
            PendingPartialCard{url, !qualifies, std::make_shared<SalvageCompleteness>(job)};
    }
    if (outputMode == DictationOutputMode::liveCollection)
        Q_EMIT collectionModeKept();
    if (!context().published().processing())
        s.salvageText(text);
}

Task<> RescueFlow::finishRescueInBackground(std::shared_ptr<RescueJob> job,
                                            std::optional<RescueResult> result) {
    QPointer<RescueFlow> self(this);
    const QString url = job->audioURL.value_or(QString());
    auto holds = [&]() { return self && rescueSessionHolds(*job) && recoveryGenerationHolds(*job); };
    if (!holds()) {
        reportRescueEnd(*job, false);
        co_return;
    }
    if (recovery().hasOffer(url) && job->offerEnded) {
        const bool offered = co_await PendingWork::wait(job->offerEnded);
        if (!offered || !self || !recoveryGenerationHolds(*job)) {
            reportRescueEnd(*job, true);
            co_return;
        }
    }
    const std::optional<QString> id = job->audioURL ? history().audioStore().dictationID(url) : std::nullopt;
    if (result && !result->text.isEmpty() && id) {
        seams().notices.clearConnectionNotices(job->reportRevision);
        const QString raw = DictationMarkers::replace(result->rawText);
        const QString text = DictationMarkers::replace(result->text);
        const bool listed =
            std::any_of(history().recovery().items().begin(), history().recovery().items().end(),
                        [&](const DictationRecoveryStore::Item& item) { return item.id == *id; });
        std::optional<WallTime> createdAt;
        for (const DictationRecoveryStore::Item& item : history().recovery().items())
            if (item.id == *id)
                createdAt = item.candidate.createdAt;
        history().recovery().markCompleted(*id, text);
        const bool writeFailed = job->recorder && job->recorder->state().failed;
        if (!listed)
            Q_EMIT recoveredTextNotInserted(text, QUuid::fromString(*id));
        else if (!writeFailed)
            showCompletionCard(url, text);
        if (job->deferredEnd)
            job->deferredEnd->report(TelemetryEvent::DictationOutcome::success, std::nullopt, std::nullopt,
                                     std::int64_t(text.size()));
        HistoryStore::DictationInput input;
        input.rawText = raw;
        input.finalText = text;
        input.durationSeconds = job->recordingSeconds;
        input.enhancement = result->enhancement;
        input.sourceRecording = url;
        input.moduleSlug = job->moduleSlug;
        input.createdAt = createdAt.value_or(Scheduler::current().wallNow());
        input.fromRecovery = true;
        input.dictationIdentifier = id;
        auto stored = std::make_shared<PendingWork>();
        history().recordDictation(input, [stored](bool ok) { stored->finish(ok); });
        const bool written = co_await PendingWork::wait(stored);
        if (!written || !holds()) {
            reportRescueEnd(*job, true);
            co_return;
        }
        std::optional<QString> audio;
        AudioFileStore* files = &history().audioStore();
        const QString keptName = AudioFileStore::keptFileName(url, *id);
        const bool found = stored->answer();
        auto look = [files, keptName, url, found]() -> std::optional<QString> {
            if (found)
                if (auto copy = files->playableURL(keptName))
                    return copy;
            if (auto candidate = files->recoveryCandidate(url))
                return candidate->url;
            return std::nullopt;
        };
        auto where = co_await zv::onQueue(files->ioQueue(), std::move(look));
        if (where && holds())
            history().recovery().update(*id, [&where](DictationRecoveryStore::Item& item) {
                item.working = false;
                item.audioURL = *where;
            });
    } else if (id) {
        recovery().noteRescueOutcome(url, job->failure, true);
        history().recovery().stopWorking(*id, recovery().isPending(url));
    }
    if (self)
        reportRescueEnd(*job, false);
}

void RescueFlow::rescueCancelled(std::shared_ptr<RescueJob> job) {
    const bool expired = store().teardownReason() == AuthClearReason::SessionExpired;
    if (job->deferredEnd)
        job->deferredEnd->report(
            expired ? TelemetryEvent::DictationOutcome::failed : TelemetryEvent::DictationOutcome::userAbort,
            expired ? std::optional(TelemetryEvent::TerminalReason::session401) : std::nullopt, std::nullopt,
            std::nullopt);
}

void RescueFlow::reportRescueEnd(const RescueJob& job, bool cancelled) {
    if (job.deferredEnd)
        job.deferredEnd->report(cancelled ? TelemetryEvent::DictationOutcome::userAbort
                                          : TelemetryEvent::DictationOutcome::failed,
                                std::nullopt, job.failure, std::nullopt);
}

} // namespace zv
