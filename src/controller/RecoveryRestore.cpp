// Restoring a kept recording of the recovery list: transcribed on the rescue route, optionally
// cleaned up, shown as the item's completed text and stored as a history entry with its audio.
// At most one restore runs; it stops silently at its next check when the session or the list's
// generation changed or it was cancelled.

#include "controller/RecoveryOffers.h"

#include "foundation/TaskAwaits.h"
#include "history/HistoryStore.h"
#include "models/ContentModule.h"
#include "models/WritingStyle.h"
#include "rescue/RescueTranscribeService.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stream/DictationConfig.h"
#include "text/DictationMarkers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(lcRestore, "at.qelto.zelvan.zodi.ZodiController")

struct RecoveryOffers::RestoreRequest {
    QString id;
    AudioFileStore::RecoveryCandidate candidate;
    QString token;
    std::optional<qint64> userID;
    QString generation;
    quint64 noticeRevision = 0;
};

namespace detail_RecoveryRestore {

bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// The values a restore sends and applies: the dictation's own where its sidecar kept them,
// else what a new dictation would use now.
struct RestoreParameters {
    RescueSettings rescue;
    EnhancementLevel enhancement = EnhancementLevel::none;
    bool plainStyle = false;
    StyleFlags style;
    std::optional<QString> cleanupCategory;
    const ContentModule* module = nullptr;
};

// `dictionary` holds the dictionary's manual words and replacement rules, as a dictation gets them
// (none without a dictionary).
RestoreParameters restoreParameters(const SettingsStore& settings, DictationConfig::Inputs dictionary,
                                    const std::optional<RescueContext>& sidecar) {
    RestoreParameters p;
    const std::optional<RescueContext::Processing> processing =
        sidecar ? std::optional(sidecar->processing) : std::nullopt;
    // The words and rules of the user's dictionary; no text module names (the restore runs no
    // module command) and no translation override.
    DictationConfig::Inputs inputs;
    inputs.manualWords = std::move(dictionary.manualWords);
    inputs.replacementRules = std::move(dictionary.replacementRules);
    const DictationConfig current = DictationConfig::makeForDictation(settings, inputs);
    const QString contextKey = processing ? processing->context : current.context;
    p.module = ContentModule::lookup(contextKey);
    inputs.styleForced = p.module && (p.module->forcesEnhancement || p.module->forcesLiveStyle);
    const DictationConfig config = DictationConfig::makeForDictation(settings, inputs);

    RescueSettings& r = p.rescue;
    for (const auto& replacement : config.wordReplacements)
        r.wordReplacements.push_back({replacement.from, replacement.to});
    r.terms = config.dictionary;
    for (const auto& replacement : config.wordReplacements)
        r.terms << replacement.from;
    if (processing) {
        r.context = processing->context;
        r.mainLanguage = processing->mainLanguage;
        r.additionalLanguages = processing->additionalLanguages;
        r.multilingual = processing->multilingual;
        r.disabledCommands = processing->disabledCommands;
        r.lowercase = processing->lowercase;
        r.removeFillerWords = processing->removeFillerWords;
        r.fillerWords = processing->fillerWords;
        r.punctuationMode = processing->punctuationMode;
        r.zodiMarkers = processing->zodiMarkers;
        p.enhancement = processing->enhancementLevel;
    } else {
        r.context = config.context;
        r.mainLanguage = config.language.main;
        r.additionalLanguages = config.language.additional;
        r.multilingual = config.multilingual;
        r.disabledCommands = config.disabledCommands;
        r.lowercase = config.lowercase;
        r.removeFillerWords = config.removeFillerWords;
        r.fillerWords = config.fillerWords;
        r.punctuationMode = config.punctuationMode;
        r.zodiMarkers = config.zodiMarkers;
        p.enhancement = settings.effectiveEnhancementLevel();
    }
    p.plainStyle = p.enhancement == EnhancementLevel::compareB && !settings.testerUIActive();
    if (processing && processing->dropFinalPeriod && processing->fewerCommas && processing->styleLowercase)
        p.style = {*processing->dropFinalPeriod, *processing->fewerCommas, *processing->styleLowercase};
    else
        p.style = settings.styleFlags(contextKey);
    p.cleanupCategory = processing && processing->cleanupWireContext ? processing->cleanupWireContext
                                                                     : settings.cleanupCategory(contextKey);
    return p;
}

QString cleanupStyle(const RestoreParameters& p) {
    return p.plainStyle ? QStringLiteral("default") : cleanupPromptID(p.enhancement);
}

} // namespace detail_RecoveryRestore

void RecoveryOffers::transcribeKept(KeptTranscription job, RestoreServiceSeam::Transcribed done) {
    RescueTranscribeService* service = &collaborators().rescueService;
    if (!job.jobID) {
        service->transcribe(job.audio, job.settings, job.token, std::move(done));
        return;
    }
    // The job of an earlier attempt first: its text may be waiting. A failed poll cancels that job
    // on the server unless its result may still come; a job the server forgot starts over.
    QPointer<RecoveryOffers> self(this);
    const QString earlier = *job.jobID;
    service->pollExistingJob(
        earlier, job.settings, job.token, [self, job = std::move(job), done](RescueOutcome outcome) mutable {
            const RescueError* error = outcome ? nullptr : std::get_if<RescueError>(&outcome.error());
            const bool forgotten = error && error->kind == RescueError::Kind::Server && error->status == 404;
            if (!forgotten)
                return done(std::move(outcome));
            if (!self)
                return done(std::unexpected(RescueFailure(RescueCancelled{})));
            job.jobID.reset();
            self->transcribeKept(std::move(job), std::move(done));
        });
}

bool RecoveryOffers::restoreRecording(const QString& id) {
    if (!store().session())
        return false;
    if (status().networkAvailable() == false)
        return false;
    if (context().published().phase() != DictationSession::Phase::idle)
        return false;
    DictationRecoveryStore& list = history().recovery();
    if (list.isClearing() || rescue_.rescueRunning())
        return false;
    if (std::any_of(list.items().begin(), list.items().end(),
                    [](const DictationRecoveryStore::Item& item) { return item.working; }))
        return false;
    const DictationRecoveryStore::Item* item = list.item(id);
    if (!item || item->completed || item->candidate.overCap)
        return false;
    const Session& signedIn = *store().session();
    const auto owner = history().audioStore().parseCaptureName(QFileInfo(item->candidate.url).fileName());
    if (owner && *owner != signedIn.profile.id) {
        list.remove(id, true);
        return false;
    }

    auto request = std::make_shared<RestoreRequest>();
    request->id = id;
    request->candidate = item->candidate;
    request->token = signedIn.token;
    request->userID = signedIn.profile.id;
    request->generation = list.generation();
    request->noticeRevision = seams().notices.revision();
    list.markStarted(id);
    const RecoveryTask task = newRecoveryTask();
    state_.crashRecoveryTask = task;
    task->start(runRestore(request, task));
    return true;
}

Task<> RecoveryOffers::runRestore(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self) {
    co_await restoreBody(request, self);
    const bool unchanged = history().recovery().generation() == request->generation;
    if (unchanged)
        history().recovery().clearWorking(request->id);
    finishRestore(request->candidate.url, unchanged);
}

Task<bool> RecoveryOffers::restoreBody(std::shared_ptr<RestoreRequest> request,
                                       std::weak_ptr<TaskScope> self) {
    using namespace detail_RecoveryRestore;
    const RestoreRequest& r = *request;
    const QString url = r.candidate.url;
    const auto valid = [this, &self, &r] {
        const auto scope = self.lock();
        return scope && !scope->isCancelled() && signedInWith(r.token) &&
               history().recovery().generation() == r.generation;
    };
    AudioFileStore* files = &history().audioStore();
    auto readSidecar = [files, url] { return files->readRescueContext(url); };
    const auto sidecarBox = co_await onQueue(files->ioQueue(), readSidecar);
    if (!sidecarBox || !valid())
        co_return false;
    const std::optional<RescueContext> sidecar = *sidecarBox;
    const auto dictationID = files->dictationID(url);
    if (!dictationID)
        co_return false;
    const QString id = *dictationID;
    const QString correlationID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const RestoreParameters params = restoreParameters(
        settings(), seams().frontApp.dictationInputs().value_or(DictationConfig::Inputs{}), sidecar);

    // Already in the history: the recording becomes that entry's audio. A history that cannot
    // answer is marked unavailable, and the recording is transcribed.
    HistoryStore* historyStore = &history();
    auto lookUp = [historyStore, url](std::function<void(std::optional<bool>)> done) {
        historyStore->hasEntry(url, std::move(done));
    };
    const auto inHistory = co_await completion<std::optional<bool>>(lookUp);
    if (!inHistory || !valid())
        co_return false;
    if (*inHistory == true) {
        auto attach = [files, url, id] { return files->appendAudioCopy(url, id); };
        const auto attached = co_await onQueue(files->ioQueue(), attach);
        if (!valid())
            co_return false;
        if (!attached || !*attached)
            qCInfo(lcRestore).noquote()
                << QStringLiteral("Audiokopie weiter offen – Eintrag nutzt die Quelle.");
        history().recovery().remove(id, false);
        co_return true;
    }
    const auto owner = files->parseCaptureName(QFileInfo(url).fileName());
    if (owner && (!r.userID || *owner != *r.userID))
        co_return false;
    auto readAudio = [files, url] { return files->readAudioData(url); };
    const auto audio = co_await onQueue(files->ioQueue(), readAudio);
    if (!audio || !*audio || !valid())
        co_return false;

    KeptTranscription job{**audio, r.token, sidecar ? sidecar->jobID : std::nullopt, params.rescue};
    auto transcribe = [this, job](std::function<void(RescueOutcome)> done) {
        seams().restore.transcribe(job, std::move(done));
    };
    const auto outcome = co_await completion<RescueOutcome>(transcribe);
    if (!outcome)
        co_return false;
    if (!*outcome) {
        const auto* error = std::get_if<RescueError>(&outcome->error());
        if (!error)
            co_return false;
        if (error->kind == RescueError::Kind::Unauthorized) {
            store().handleUnauthorized(r.token);
            co_return false;
        }
        if (!valid())
            co_return false;
        DictationRecoveryStore& list = history().recovery();
        if (error->kind == RescueError::Kind::NoText) {
            list.markNoTextRecognized(id);
            co_return false;
        }
        const bool serverSide =
            (error->kind == RescueError::Kind::Transport || error->kind == RescueError::Kind::Server) &&
            error->status && *error->status >= 500;
        if (state_.autoRecoveryAttempt == url && serverSide) {
            state_.autoRecovery.note(url, TelemetryEvent::RescueFailure{TelemetryEvent::RescueCause::server,
                                                                        std::int64_t(*error->status)});
            list.markAwaitingConnection(id);
        } else {
            const bool offline = status().networkAvailable() == false;
            const QString text =
                offline ? QCoreApplication::translate("DictationPipeline", "Keine Internetverbindung.")
                        : QCoreApplication::translate(
                              "DictationPipeline",
                              "Text konnte nicht erkannt werden. Die Aufnahme bleibt verfügbar.");
            list.update(id, [&text](DictationRecoveryStore::Item& item) { item.error = text; });
        }
        co_return false;
    }

    if (!valid())
        co_return false;
    seams().notices.clearConnectionNotices(r.noticeRevision);
    const QString received = (*outcome)->text;
    const QString raw = DictationMarkers::replace(received);
    QString finalText = raw;
    EnhancementLevel recorded = EnhancementLevel::none;
    const bool forced = params.module && params.module->forcesEnhancement;
    if ((*outcome)->layer1 && (params.enhancement != EnhancementLevel::none || forced)) {
        CleanupRequest ask;
        ask.transcript = received;
        ask.token = r.token;
        ask.promptID = cleanupStyle(params);
        ask.context = params.cleanupCategory;
        ask.mainLanguage = params.rescue.mainLanguage;
        ask.punctuationMode = params.rescue.punctuationMode;
        ask.zodiMarkers = params.rescue.zodiMarkers;
        ask.clientReferenceId = correlationID;
        ask.dropFinalPeriod = params.style.dropFinalPeriod;
        ask.fewerCommas = params.style.fewerCommas;
        auto clean = [this, ask](std::function<void(CleanupAnswer)> done) {
            seams().restore.cleanUp(ask, std::move(done));
        };
        const auto answer = co_await completion<CleanupAnswer>(clean);
        if (!answer || answer->kind == CleanupAnswer::Kind::cancelled)
            co_return false;
        if (answer->kind == CleanupAnswer::Kind::unauthorized) {
            store().handleUnauthorized(r.token);
            co_return false;
        }
        if (answer->kind == CleanupAnswer::Kind::failed) {
            qCInfo(lcRestore).noquote()
                << QStringLiteral("Crash-Recovery-Cleanup fehlgeschlagen: %1 → Rohtext").arg(answer->text);
        } else if (!blank(answer->text)) {
            QString clean = answer->text;
            if (params.rescue.lowercase || params.style.lowercase)
                clean = clean.toLower();
            finalText = DictationMarkers::replace(clean);
            recorded = params.plainStyle ? EnhancementLevel::light : params.enhancement;
        }
    }

    if (!valid())
        co_return false;
    DictationRecoveryStore& list = history().recovery();
    const DictationRecoveryStore::Item* item = list.item(id);
    const QString earlier = item ? item->text : QString();
    const bool incomplete = (sidecar && sidecar->recordingIncomplete == true) || rescue_.recordingHasGap(url);
    if (incomplete) {
        const bool inserted = sidecar && sidecar->delivery == QStringLiteral("inserted");
        if (!inserted && !blank(earlier) && earlier != finalText)
            Q_EMIT textNotInserted(earlier);
    }
    list.update(id, [&finalText](DictationRecoveryStore::Item& entry) {
        entry.text = finalText;
        entry.completed = true;
    });
    if (!incomplete && state_.autoRecoveryAttempt == url)
        rescue_.showCompletionCard(url, finalText);

    HistoryStore::DictationInput input;
    input.rawText = raw;
    if (received != raw)
        input.rawAnchored = received;
    input.finalText = finalText;
    input.durationSeconds = r.candidate.estimatedSeconds;
    input.enhancement = recorded;
    input.sourceRecording = url;
    input.moduleSlug = params.module ? std::optional(params.module->slug) : std::nullopt;
    input.createdAt = r.candidate.createdAt;
    input.fromRecovery = true;
    input.sourceDictationID = correlationID;
    auto write = [historyStore, input](std::function<void(bool)> done) {
        historyStore->recordDictation(input, std::move(done));
    };
    const auto stored = co_await completion<bool>(write);
    if (!stored || !valid())
        co_return false;
    std::optional<QString> kept;
    if (*stored) {
        auto lookUp = [files, name = AudioFileStore::keptFileName(url, id)] {
            return files->playableURL(name);
        };
        const auto found = co_await onQueue(files->ioQueue(), lookUp);
        if (!found || !valid())
            co_return false;
        kept = *found;
    }
    if (kept) {
        history().recovery().update(id,
                                    [&kept](DictationRecoveryStore::Item& entry) { entry.audioURL = kept; });
        co_return true;
    }
    auto inspect = [files, url] { return files->recoveryCandidate(url); };
    const auto again = co_await onQueue(files->ioQueue(), inspect);
    if (!again || !valid())
        co_return false;
    const std::optional<QString> audioURL = *again ? std::optional((*again)->url) : std::nullopt;
    history().recovery().update(
        id, [&audioURL](DictationRecoveryStore::Item& entry) { entry.audioURL = audioURL; });
    co_return true;
}

} // namespace zv
