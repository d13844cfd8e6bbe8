#include "history/HistoryStore.h"

#include "history/Log.h"
#include "models/TextCounts.h"
#include "networking/APIClient.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/DictationMarkers.h"

namespace zv {

void HistoryStore::retryCleanup(const QString& id) {
    const Row row = modelByID_.value(id);
    if (!row || !session_ || !session_->session() || row->isRetrying())
        return;
    row->setRetrying(true);
    row->setRetryError(std::nullopt);
    ++pendingCleanupRetries_;
    const EnhancementLevel level = refinementLevel(row->record().translationTarget);
    scope_.start(runRetryCleanup(id, session_->session()->token, level, row->record().multilingualDetected));
}

EnhancementLevel HistoryStore::refinementLevel(const std::optional<QString>& translationTarget) const {
    const bool allowCompare = settings_ && settings_->testerUIActive();
    const EnhancementLevel base = settings_ ? settings_->effectiveEnhancementLevel() : EnhancementLevel::full;
    return effective(base == EnhancementLevel::none ? EnhancementLevel::full : base, allowCompare,
                     translationTarget);
}

void HistoryStore::finishRetry(const QString& id) {
    --pendingCleanupRetries_;
    if (const Row row = modelByID_.value(id))
        row->setRetrying(false);
}

Task<> HistoryStore::runRetryCleanup(QString id, QString token, EnhancementLevel level, bool multilingual) {
    // The counter comes down however this ends (also when the store goes first), so pending work
    // is never reported for good.
    struct Release {
        HistoryStore* store;
        QString id;
        bool handedOff = false;
        ~Release() {
            if (!handedOff)
                store->finishRetry(id);
        }
    } release{this, id};
    if (!db_)
        co_return;
    HistoryDatabase* db = db_.get();
    auto readJob = [db, id] { return std::pair(db->anchoredRawText(id), db->sourceDictationID(id)); };
    auto read = co_await onQueue(db_->queue(), std::move(readJob));
    if (!read || !read->first)
        co_return;
    const QString input = *read->first;

    CleanupRequest request;
    request.transcript = input;
    request.token = token;
    request.promptID = cleanupPromptID(level);
    request.multilingualDetected = multilingual;
    request.punctuationMode = QStringLiteral("keep");
    request.zodiMarkers = true;
    request.sourceDictationId = read->second;
    if (!client_) {
        if (const Row row = modelByID_.value(id))
            reportRetryFailure(false, *row, token);
        co_return;
    }
    release.handedOff = true;
    client_->cleanupTranscript(
        request, [self = QPointer<HistoryStore>(this), id, token, level, input](APIResult<QString> answer) {
            if (!self)
                return;
            std::optional<QString> text;
            if (answer)
                text = *answer;
            self->scope_.start(
                self->applyRetry(id, token, level, input, text, !answer && answer.error().isUnauthorized()));
        });
}

Task<> HistoryStore::applyRetry(QString id, QString token, EnhancementLevel level, QString input,
                                std::optional<QString> answer, bool unauthorized) {
    struct Release {
        HistoryStore* store;
        QString id;
        ~Release() { store->finishRetry(id); }
    } release{this, id};
    if (!answer) {
        if (const Row row = modelByID_.value(id)) {
            row->setRetrying(false);
            reportRetryFailure(unauthorized, *row, token);
        }
        co_return;
    }
    const QString text = DictationMarkers::replace(*answer);
    const qint64 words = wordCount(text);
    const qint64 chars = graphemeCount(text);
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db, id, text, words, chars, level] {
            db->updateRefinement(id, text, words, chars, level);
        };
        co_await onQueue(db_->queue(), std::move(job));
    }
    if (const Row current = modelByID_.value(id)) {
        DictationRecord record = current->record();
        record.finalText = text;
        record.wordCount = words;
        record.charCount = chars;
        record.enhancement = level;
        record.rawDiffersFromFinal = DictationRecord::rawDiffers(DictationMarkers::replace(input), text);
        current->setRecord(record);
    }
}

void HistoryStore::reportRetryFailure(bool unauthorized, HistoryRowModel& row, const QString& token) {
    if (unauthorized) {
        if (session_)
            session_->handleUnauthorized(token);
        return;
    }
    row.setRetryError(tr("Veredelung fehlgeschlagen."));
}

void HistoryStore::revertToRaw(const QString& id) {
    const Row row = modelByID_.value(id);
    if (!row || row->record().enhancement == EnhancementLevel::none)
        return;
    scope_.start(runRevert(id));
}

Task<> HistoryStore::runRevert(QString id) {
    if (!db_)
        co_return;
    HistoryDatabase* db = db_.get();
    auto readJob = [db, id] { return db->rawText(id); };
    auto raw = co_await onQueue(db_->queue(), std::move(readJob));
    if (!raw || !*raw)
        co_return;
    const QString text = **raw;
    const qint64 words = wordCount(text);
    const qint64 chars = graphemeCount(text);
    if (const Row row = modelByID_.value(id)) {
        DictationRecord record = row->record();
        record.finalText = text;
        record.wordCount = words;
        record.charCount = chars;
        record.enhancement = EnhancementLevel::none;
        record.preferRaw = false;
        record.rawDiffersFromFinal = false;
        row->setRecord(record);
    }
    if (db_) {
        auto job = [db, id, text, words, chars] {
            db->updateRefinement(id, text, words, chars, EnhancementLevel::none);
        };
        co_await onQueue(db_->queue(), std::move(job));
    }
}

namespace detail_HistoryStoreRefine {

// One comparison rebuild: its inputs, what came back, and the one place it ends. Whatever path
// the rebuild takes (also when the store goes first), the pending count comes down exactly once.
struct Rebuild {
    QPointer<HistoryStore> store;
    std::function<void()> release;
    std::function<void(std::optional<HistoryDatabase::ComparisonStages>)> done;
    std::optional<HistoryDatabase::ComparisonStages> result;
    QString id;
    QString token;
    CleanupRequest request;
    std::optional<QString> freshMain;
    std::optional<QString> freshShadow;
    std::optional<APIError> error;
    bool ended = false;
    void end() {
        if (std::exchange(ended, true) || !store)
            return;
        if (release)
            release();
        if (done)
            done(result);
    }
    ~Rebuild() { end(); }
};

} // namespace detail_HistoryStoreRefine

void HistoryStore::rebuildComparison(
    const QString& id, std::function<void(std::optional<HistoryDatabase::ComparisonStages>)> done) {
    using detail_HistoryStoreRefine::Rebuild;
    ++pendingCleanupRetries_;
    auto rebuild = std::make_shared<Rebuild>();
    rebuild->store = this;
    rebuild->release = [this] { --pendingCleanupRetries_; };
    rebuild->done = std::move(done);
    rebuild->id = id;
    if (!settings_ || !settings_->testerUIActive() || !session_ || !session_->session() || !db_)
        return rebuild->end();
    rebuild->token = session_->session()->token;
    db_->run<std::optional<HistoryDatabase::ComparisonStages>>(
        [id](HistoryDatabase& db) { return db.comparisonStages(id); }, this,
        [this, rebuild](std::optional<HistoryDatabase::ComparisonStages> stages) {
            if (!stages)
                return rebuild->end();
            rebuild->result = stages;
            const Row row = modelByID_.value(rebuild->id);
            const EnhancementLevel level =
                refinementLevel(row ? row->record().translationTarget : std::nullopt);
            CleanupRequest& request = rebuild->request;
            request.token = rebuild->token;
            request.promptID = cleanupPromptID(level);
            request.multilingualDetected = row ? row->record().multilingualDetected : false;
            request.punctuationMode = QStringLiteral("keep");
            request.zodiMarkers = true;
            const auto hasText = [](const std::optional<QString>& t) { return t && !t->isEmpty(); };
            const std::optional<QString> mainInput = hasText(stages->pre) ? stages->pre : stages->engineRaw;
            const std::optional<QString> shadowInput =
                hasText(stages->shadowPre) ? stages->shadowPre : stages->shadowRaw;
            if (row)
                row->setRetryError(std::nullopt);

            // Runs one side's clean-up (or nothing without text), then `next`.
            const auto side = [this, rebuild](std::optional<QString> input, bool main,
                                              std::function<void()> next) {
                if (!input || input->isEmpty() || !client_)
                    return next();
                CleanupRequest request = rebuild->request;
                request.transcript = *input;
                client_->cleanupTranscript(request, [rebuild, main, next](APIResult<QString> answer) {
                    if (!rebuild->store)
                        return;
                    if (answer)
                        (main ? rebuild->freshMain : rebuild->freshShadow) =
                            DictationMarkers::replace(*answer);
                    else if (!rebuild->error)
                        rebuild->error = answer.error();
                    next();
                });
            };
            const auto finish = [this, rebuild] {
                if (rebuild->error) {
                    qCInfo(lcHistoryStore).noquote()
                        << QStringLiteral("Vergleichs-Neuveredelung fehlgeschlagen: %1")
                               .arg(rebuild->error->errorDescription());
                    if (const Row current = modelByID_.value(rebuild->id))
                        reportRetryFailure(rebuild->error->isUnauthorized(), *current, rebuild->token);
                }
                if (!rebuild->freshMain && !rebuild->freshShadow)
                    return rebuild->end();
                rebuild->result->freshMain = rebuild->freshMain;
                rebuild->result->freshShadow = rebuild->freshShadow;
                if (!db_)
                    return rebuild->end();
                db_->run<bool>(
                    [id = rebuild->id, main = rebuild->freshMain,
                     shadow = rebuild->freshShadow](HistoryDatabase& db) {
                        db.updateFreshAI(id, main, shadow);
                        return true;
                    },
                    this, [rebuild](bool) { rebuild->end(); });
            };
            side(mainInput, true, [side, shadowInput, finish] { side(shadowInput, false, finish); });
        });
}

} // namespace zv
