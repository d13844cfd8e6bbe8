#include "history/HistoryStore.h"

#include "audio/HeldRecordings.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "foundation/WriteRoom.h"
#include "history/Log.h"
#include "models/ContentModule.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QFileInfo>

#include <algorithm>

namespace zv {

namespace detail_HistoryStore {

WallTime now() {
    return Scheduler::current().clock().wall();
}

std::optional<WallTime> cutoffFor(HistoryRetention retention) {
    const auto period = retentionPeriod(retention);
    if (!period)
        return std::nullopt;
    return now() - *period;
}

void call(const std::function<void()>& done) {
    if (done)
        done();
}

// One held entry written at quit as its retry in the run writes it: the audio appended to an entry
// the history holds already, or the entry written with its kept copy. On the recording-file queue;
// the database's queue is waited for from there. True when the entry is in the history.
bool storeHeldEntry(AudioFileStore& files, HistoryDatabase* db, const HistoryStore::DictationInput& in,
                    DictationRecord working, bool keep) {
    if (!db)
        return false;
    const auto& source = in.sourceRecording;
    if (keep && source) {
        const auto exists = db->queue()->sync([db, id = working.id] { return db->contains(id); });
        if (!exists || !*exists)
            return false;
        if (**exists) {
            // In the history: a copy that cannot be made now is made by the next start's scan.
            files.appendAudioCopy(*source, working.id);
            return true;
        }
    }
    bool copyFailed = false;
    if (keep && source) {
        const auto kept = files.finalize(*source, working.id);
        if (kept && *kept) {
            working.audioURL = **kept;
        } else {
            working.audioURL = AudioFileStore::keptFileName(*source, working.id);
            copyFailed = true;
        }
    }
    const auto written = db->queue()->sync([&] {
        return db->record(working, keep, in.rawAnchored, in.sourceDictationID, in.audioMetrics, true);
    });
    const bool inserted = written && *written;
    if (keep && !copyFailed && source)
        files.settleCapture(*source, working.audioURL, inserted);
    return inserted;
}

} // namespace detail_HistoryStore

HistoryStore::HistoryStore(Setup setup)
    : defaults_(std::move(setup.defaults)),
      audioStore_(std::make_unique<AudioFileStore>(std::move(setup.folders), std::move(setup.ioQueue),
                                                   std::move(setup.audioFiles), setup.heldRecordings)),
      recovery_(std::make_unique<DictationRecoveryStore>()), databaseFile_(setup.databaseFile),
      heldRecordings_(std::move(setup.heldRecordings)) {
    auto opened = HistoryDatabase::open(setup.databaseFile, setup.busyTimeoutMs);
    db_ = std::move(opened.database);
    storageIssue_ = opened.issue;
    databaseRefusedAsLink_ = opened.refusedLink;
    resetNoticeOpen_ = opened.issue == StorageIssue::recoveredAfterReset;
    if (db_) {
        HistoryDatabase* db = db_.get();
        lifetime_ = db_->queue()->sync([db] { return db->lifetime(); }).value_or(LifetimeStats{});
    }
}

HistoryStore::~HistoryStore() {
    if (heldRetry_)
        heldRetry_->cancel();
    if (!heldEntries_.empty())
        qCWarning(lcHistoryStore).noquote()
            << QStringLiteral(
                   "%1 Diktate beim Beenden nicht in den Verlauf geschrieben – Speichern gelang nicht.")
                   .arg(heldEntries_.size());
    if (authObserver_)
        NotificationCenter::defaultCenter().removeObserver(authObserver_);
}

void HistoryStore::configure(SettingsStore* settings, SessionStore* session) {
    if (configured_)
        return;
    configured_ = true;
    settings_ = settings;
    session_ = session;
    authObserver_ = NotificationCenter::defaultCenter().addObserver(
        SettingsStore::authDidClearNotification, this,
        [this](const QVariantMap& info) { handleAuthCleared(info); });
    if (settings) {
        connect(settings, &SettingsStore::transcriptRetentionChanged, this, [this] { applyRetention(); });
        connect(settings, &SettingsStore::moduleRetentionChanged, this, [this] { applyRetention(); });
    }
    scope_.start(performStartupMaintenance());
}

void HistoryStore::applicationDidBecomeActive() {
    applyRetention();
}

// ---- published state ----

void HistoryStore::setRecent(std::vector<Row> rows) {
    recent_ = std::move(rows);
    Q_EMIT recentChanged();
}

void HistoryStore::setSearchResults(std::optional<std::vector<Row>> rows) {
    searchResults_ = std::move(rows);
    Q_EMIT searchResultsChanged();
}

void HistoryStore::setLifetime(const LifetimeStats& stats) {
    if (lifetime_ == stats)
        return;
    lifetime_ = stats;
    Q_EMIT lifetimeChanged();
}

void HistoryStore::setSelectedIDs(const QSet<QString>& ids, bool alwaysNotify) {
    if (selectedIDs_ == ids && !alwaysNotify)
        return;
    selectedIDs_ = ids;
    Q_EMIT selectedIDsChanged();
}

void HistoryStore::setCanLoadMore(bool value) {
    if (canLoadMore_ == value)
        return;
    canLoadMore_ = value;
    Q_EMIT canLoadMoreChanged();
}

void HistoryStore::setLoadingMore(bool value) {
    if (loadingMore_ == value)
        return;
    loadingMore_ = value;
    Q_EMIT loadingMoreChanged();
}

void HistoryStore::setStorageIssue(const std::optional<StorageIssue>& issue) {
    if (storageIssue_ == issue)
        return;
    storageIssue_ = issue;
    Q_EMIT storageIssueChanged();
}

void HistoryStore::dismissStorageNotice() {
    resetNoticeOpen_ = false;
    setStorageIssue(std::nullopt);
}

void HistoryStore::setPendingWrites(int value) {
    if (pendingWrites_ == value)
        return;
    pendingWrites_ = value;
    Q_EMIT pendingWritesChanged();
}

bool HistoryStore::hasPendingWork() const {
    if (pendingWrites_ >= 1 || pendingCleanupRetries_ >= 1 || !heldEntries_.empty())
        return true;
    const auto& items = recovery_->items();
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item.working; });
}

// ---- storage bookkeeping ----

void HistoryStore::markStorageUnavailable(const std::optional<QString>& source) {
    if (source)
        unconfirmedSources_.insert(*source);
    setStorageIssue(StorageIssue::unavailable);
}

Task<> HistoryStore::runRevalidate() {
    if (storageIssue_ == StorageIssue::unavailable) {
        if (!unconfirmedSources_.isEmpty()) {
            AudioFileStore* files = audioStore_.get();
            auto job = [files, sources = unconfirmedSources_] { return files->missingFiles(sources); };
            auto missing = co_await onQueue(audioStore_->ioQueue(), std::move(job));
            if (!missing) {
                co_return;
            }
            for (const QString& url : *missing)
                unconfirmedSources_.remove(url);
        }
        if (unconfirmedSources_.isEmpty() && storageIssue_ == StorageIssue::unavailable)
            setStorageIssue(resetNoticeOpen_ ? std::optional(StorageIssue::recoveredAfterReset)
                                             : std::nullopt);
    }
}

void HistoryStore::hasEntry(const QString& recordingURL, std::function<void(std::optional<bool>)> done) {
    scope_.start(runHasEntry(recordingURL, std::move(done)));
}

Task<> HistoryStore::runHasEntry(QString url, std::function<void(std::optional<bool>)> done) {
    const auto answer = [&](std::optional<bool> value) {
        if (done)
            done(value);
    };
    const auto id = audioStore_->dictationID(url);
    if (!id) {
        answer(false);
        co_return;
    }
    if (!db_) {
        markStorageUnavailable(std::nullopt);
        answer(std::nullopt);
        co_return;
    }
    HistoryDatabase* db = db_.get();
    auto job = [db, id = *id] { return db->contains(id); };
    auto found = co_await onQueue(db_->queue(), std::move(job));
    if (!found || !*found) {
        markStorageUnavailable(std::nullopt);
        answer(std::nullopt);
        co_return;
    }
    answer(**found);
}

// ---- rows ----

HistoryStore::Row HistoryStore::rowModel(const DictationRecord& record) {
    if (auto it = modelByID_.find(record.id); it != modelByID_.end()) {
        (*it)->setRecord(record);
        return *it;
    }
    auto row = std::make_shared<HistoryRowModel>(record);
    row->setSelected(selectedIDs_.contains(record.id));
    modelByID_.insert(record.id, row);
    return row;
}

void HistoryStore::pruneModelCache() {
    QSet<QString> keep;
    for (const Row& row : recent_)
        keep.insert(row->id());
    if (searchResults_) {
        for (const Row& row : *searchResults_)
            keep.insert(row->id());
    }
    for (auto it = modelByID_.begin(); it != modelByID_.end();)
        it = keep.contains(it.key()) ? std::next(it) : modelByID_.erase(it);
}

void HistoryStore::reloadRecent() {
    scope_.start(runReload());
}

Task<> HistoryStore::runReload() {
    std::vector<DictationRecord> records;
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db] { return db->recentPage(std::nullopt, kPageSize); };
        auto page = co_await onQueue(db_->queue(), std::move(job));
        if (!page)
            co_return;
        records = std::move(*page);
    }
    std::vector<Row> rows;
    rows.reserve(records.size());
    for (const DictationRecord& record : records)
        rows.push_back(rowModel(record));
    setRecent(std::move(rows));
    setCanLoadMore(records.size() == std::size_t(kPageSize));
    pruneModelCache();
}

Task<> HistoryStore::runRefreshLifetime() {
    if (!db_) {
        setLifetime({});
        co_return;
    }
    HistoryDatabase* db = db_.get();
    auto job = [db] { return db->lifetime(); };
    auto stats = co_await onQueue(db_->queue(), std::move(job));
    if (!stats)
        co_return;
    setLifetime(*stats);
}

// ---- list operations ----

void HistoryStore::setSearchText(const QString& text) {
    if (searchText_ == text)
        return;
    searchText_ = text;
    Q_EMIT searchTextChanged();
    ++searchGeneration_; // the running search, if any, drops its result
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        scope_.start(runSearch(trimmed, searchGeneration_));
        return;
    }
    setSearchResults(std::nullopt);
    pruneModelCache();
    if (missedRecentInsert_) {
        missedRecentInsert_ = false;
        reloadRecent();
    }
}

Task<> HistoryStore::runSearch(QString text, std::uint64_t generation) {
    co_await sleep(kSearchDebounce);
    if (generation != searchGeneration_)
        co_return;
    std::vector<DictationRecord> records;
    if (db_) {
        const QString expression = HistoryDatabase::matchExpression(text);
        if (!expression.isEmpty()) {
            HistoryDatabase* db = db_.get();
            auto job = [db, expression] { return db->search(expression, kPageSize); };
            auto found = co_await onQueue(db_->queue(), std::move(job));
            if (!found)
                co_return;
            records = std::move(*found);
        }
    }
    if (generation != searchGeneration_)
        co_return;
    std::vector<Row> rows;
    for (const DictationRecord& record : records)
        rows.push_back(rowModel(record));
    setSearchResults(std::move(rows));
    pruneModelCache();
}

void HistoryStore::loadMore() {
    if (loadingMore_ || searchResults_ || !canLoadMore_ || recent_.empty())
        return;
    Row last = recent_.back();
    setLoadingMore(true);
    scope_.start(runLoadMore(std::move(last)));
}

Task<> HistoryStore::runLoadMore(Row last) {
    std::vector<DictationRecord> records;
    if (db_) {
        HistoryDatabase* db = db_.get();
        const HistoryDatabase::PageCursor cursor{last->record().createdAt, last->id()};
        auto job = [db, cursor] { return db->recentPage(cursor, kPageSize); };
        auto page = co_await onQueue(db_->queue(), std::move(job));
        if (!page)
            co_return;
        records = std::move(*page);
    }
    // A reload or a new entry may have put rows of this page into the list meanwhile: a row is
    // never listed twice.
    QSet<QString> listed;
    for (const Row& row : recent_)
        listed.insert(row->id());
    // A reload that cut the list back to its first page took the row this page follows: joined
    // on, the page would leave a gap of rows never shown. It is dropped; the next load asks again
    // from the list's new end.
    if (!listed.contains(last->id())) {
        setLoadingMore(false);
        co_return;
    }
    std::vector<Row> rows = recent_;
    for (const DictationRecord& record : records) {
        if (!listed.contains(record.id))
            rows.push_back(rowModel(record));
    }
    setRecent(std::move(rows));
    setCanLoadMore(records.size() == std::size_t(kPageSize));
    setLoadingMore(false);
}

void HistoryStore::toggleSelection(const QString& id) {
    const Row row = modelByID_.value(id);
    if (!row)
        return;
    QSet<QString> ids = selectedIDs_;
    if (ids.contains(id)) {
        ids.remove(id);
        setSelectedIDs(ids);
        row->setSelected(false);
    } else {
        ids.insert(id);
        setSelectedIDs(ids);
        row->setSelected(true);
    }
}

void HistoryStore::clearSelection() {
    for (const Row& row : std::as_const(modelByID_)) {
        if (row->isSelected())
            row->setSelected(false);
    }
    setSelectedIDs({}, true);
}

bool HistoryStore::rowOrder(const HistoryRowModel& a, const HistoryRowModel& b) {
    if (a.record().createdAt != b.record().createdAt)
        return a.record().createdAt > b.record().createdAt;
    return a.id() > b.id();
}

void HistoryStore::sortRows(std::vector<Row>& rows) {
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return rowOrder(*a, *b); });
}

// ---- recording a dictation ----

void HistoryStore::recordDictation(DictationInput input, std::function<void(bool)> done) {
    if (!input.translationTarget)
        Q_EMIT recorded(input.rawText, input.finalText, input.dictationIdentifier);
    RecordState state;
    state.generation = recovery_->generation();
    state.epoch = wipeEpoch_;
    if (settings_) {
        const HistoryRetention retention = settings_->effectiveRetention(input.moduleSlug);
        switch (retention) {
        case HistoryRetention::unlimited:
            state.keep = true;
            break;
        case HistoryRetention::immediate:
            state.keep = false;
            break;
        default:
            state.keep = !input.fromRecovery || input.createdAt >= *detail_HistoryStore::cutoffFor(retention);
            break;
        }
    }
    // The recording's name carries the dictation's id; without one a new id is made.
    state.record = DictationRecord::create(
        input.sourceRecording ? audioStore_->dictationID(*input.sourceRecording) : std::nullopt,
        input.createdAt, input.durationSeconds, input.finalText, input.rawText, input.enhancement,
        input.moduleSlug, input.multilingualDetected, input.translationTarget);
    state.input = std::move(input);
    setPendingWrites(pendingWrites_ + 1);
    scope_.start(record(std::move(state), std::move(done)));
}

bool HistoryStore::isWriteStale(int epoch, bool fromRecovery, const QString& generation) const {
    if (scope_.isCancelled() || epoch != wipeEpoch_)
        return true;
    return fromRecovery && generation != recovery_->generation();
}

bool HistoryStore::belongsOnLoadedPage(const HistoryRowModel& row, const DictationRecord& record) {
    if (record.createdAt != row.record().createdAt)
        return record.createdAt > row.record().createdAt;
    return record.id >= row.id();
}

void HistoryStore::endWrite() {
    setPendingWrites(pendingWrites_ - 1);
}

Task<bool> HistoryStore::record(RecordState state, std::function<void(bool)> done) {
    const auto end = [&](bool value) {
        endWrite();
        if (done)
            done(value);
        return value;
    };
    const DictationInput& in = state.input;
    const bool fromRecovery = in.fromRecovery;
    const auto stale = [&] { return isWriteStale(state.epoch, fromRecovery, state.generation); };
    if (stale())
        co_return end(false);
    AudioFileStore* files = audioStore_.get();
    const auto& source = in.sourceRecording;
    DictationRecord working = state.record;

    // A dictation whose recording the history already holds: make good a missing audio copy.
    if (state.keep && source) {
        std::optional<bool> exists;
        bool answered = false;
        auto check = [&](std::optional<bool> value) {
            exists = value;
            answered = true;
        };
        co_await runHasEntry(*source, check);
        if (!answered || !exists) {
            markStorageUnavailable(source);
            co_return end(false);
        }
        if (*exists) {
            auto job = [files, src = *source, id = working.id] { return files->appendAudioCopy(src, id); };
            auto appended = co_await onQueue(files->ioQueue(), std::move(job));
            const bool copied = appended && *appended;
            if (!copied)
                qCInfo(lcHistoryStore).noquote()
                    << QStringLiteral("Audiokopie weiter offen – Eintrag nutzt die Quelle.");
            if (stale())
                co_return end(false);
            // The entry's audio is still only in memory: it is copied once it could be written.
            if (!copied && audioHeld(source))
                holdEntry(state);
            unconfirmedSources_.remove(*source);
            if (fromRecovery)
                recovery_->remove(working.id, false);
            co_await runRevalidate();
            co_return end(true);
        }
    }

    std::optional<QByteArray> comparisonAudio;
    if (state.keep && in.comparison) {
        auto job = [files, url = in.comparison->audioTempURL] { return files->readAudioData(url); };
        auto bytes = co_await onQueue(files->ioQueue(), std::move(job));
        if (bytes)
            comparisonAudio = std::move(*bytes);
    }

    bool copyFailed = false;
    if (!source) {
        if (in.comparison)
            files->discardCapture(in.comparison->audioTempURL);
    } else if (state.keep) {
        auto job = [files, src = *source, id = working.id] { return files->finalize(src, id); };
        auto kept = co_await onQueue(files->ioQueue(), std::move(job));
        if (kept && *kept) {
            working.audioURL = **kept;
        } else {
            working.audioURL = AudioFileStore::keptFileName(*source, working.id);
            qCWarning(lcHistoryStore).noquote() << QStringLiteral(
                "Audio nicht übernommen – Text wird gespeichert, Quelle bleibt für den Nachtrag erhalten.");
            copyFailed = true;
        }
    } else if (!fromRecovery) {
        files->discardCapture(*source);
    }
    if (stale())
        co_return end(false);

    bool inserted = false;
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db, working, keep = state.keep, anchored = in.rawAnchored,
                    sourceID = in.sourceDictationID, metrics = in.audioMetrics] {
            return db->record(working, keep, anchored, sourceID, metrics, true);
        };
        auto written = co_await onQueue(db_->queue(), std::move(job));
        inserted = written && *written;
    }

    if (state.keep && !copyFailed && source) {
        auto job = [files, src = *source, name = working.audioURL, inserted] {
            files->settleCapture(src, name, inserted);
        };
        co_await onQueue(files->ioQueue(), std::move(job));
    }
    if (stale())
        co_return end(false);

    if (!inserted) {
        markStorageUnavailable(state.keep || fromRecovery ? source : std::nullopt);
        if (db_ && state.keep) {
            // The database is there but refused the write (a full disk): the entry waits here,
            // its audio in the capture or in memory, and is written once writing works again.
            qCWarning(lcHistoryStore).noquote() << QStringLiteral(
                "Diktat-Verlaufseintrag nicht gespeichert – bleibt im Speicher und wird nachgetragen, "
                "sobald das Schreiben gelingt.");
            holdEntry(state);
        } else {
            qCWarning(lcHistoryStore).noquote() << QStringLiteral(
                "Diktat-Verlaufseintrag nicht gespeichert – Wiederherstellungsquelle bleibt erhalten.");
        }
        co_return end(false);
    }
    // Written, but the recording only in memory: the copy is made once it could be written.
    if (state.keep && copyFailed && audioHeld(source))
        holdEntry(state);
    if (source)
        unconfirmedSources_.remove(*source);
    co_await runRevalidate();
    co_await runRefreshLifetime();
    if (stale())
        co_return end(false);

    if (state.keep) {
        if (in.engineRawText && !in.engineRawText->isEmpty() && db_) {
            HistoryDatabase* db = db_.get();
            auto job = [db, id = working.id, text = *in.engineRawText] { db->updateEngineRaw(id, text); };
            co_await onQueue(db_->queue(), std::move(job));
        }
        if (searchResults_) {
            missedRecentInsert_ = true;
        } else if (!(canLoadMore_ && !recent_.empty() && !belongsOnLoadedPage(*recent_.back(), working))) {
            std::vector<Row> rows = recent_;
            std::erase_if(rows, [&](const Row& row) { return row->id() == working.id; });
            rows.insert(rows.begin(), rowModel(working));
            sortRows(rows);
            setRecent(std::move(rows));
        }
        if (fromRecovery)
            recovery_->remove(working.id, false);
        if (in.fanoutCorrId) {
            startFetchComparison(working.id, *in.fanoutCorrId, in.liveProvider, comparisonAudio,
                                 in.comparison);
        } else if (in.comparison) {
            startUploadComparison(working.id, comparisonAudio, *in.comparison);
        }
    }
    scheduleThrottledRetention();
    // Writing works again: what is held goes now.
    if (!heldEntries_.empty() && !retryingHeld_)
        retryHeldEntries();
    co_return end(true);
}

// ---- entries held for a later write ----

bool HistoryStore::audioHeld(const std::optional<QString>& source) const {
    return source && heldRecordings_ && heldRecordings_->holds(*source);
}

void HistoryStore::holdEntry(RecordState state) {
    const bool first = !state.held;
    state.held = true;
    std::erase_if(heldEntries_, [&](const RecordState& held) { return held.record.id == state.record.id; });
    heldEntries_.push_back(std::move(state));
    if (first)
        Q_EMIT entryHeld();
    scheduleHeldRetry();
    // Room may come back before the next try: a write that succeeds anywhere tries again at once.
    QPointer<HistoryStore> self(this);
    WriteRoom::watch([self] {
        if (self)
            self->retryHeldEntries();
    });
}

void HistoryStore::writeHeldAtQuit() {
    using namespace detail_HistoryStore;
    if (heldRetry_) {
        heldRetry_->cancel();
        heldRetry_.reset();
    }
    WriteRoom::watch(nullptr);
    std::vector<RecordState> entries;
    // An entry held since before a wipe goes with the rest of the history.
    for (RecordState& state : std::exchange(heldEntries_, {}))
        if (state.epoch == wipeEpoch_)
            entries.push_back(std::move(state));
    if (entries.empty() && (!heldRecordings_ || heldRecordings_->count() == 0))
        return;
    struct Outcome {
        int stored = 0;
        int offered = 0;
        int lost = 0;
        qsizetype recordingsLost = 0;
    };
    AudioFileStore* files = audioStore_.get();
    HistoryDatabase* db = db_.get();
    const std::shared_ptr<HeldRecordings> held = heldRecordings_;
    const auto outcome = files->ioQueue()->sync([files, db, held, &entries] {
        Outcome out;
        const std::map<QString, QString> moved = files->keepHeldAtQuit();
        for (RecordState& state : entries) {
            auto& source = state.input.sourceRecording;
            if (source)
                if (const auto it = moved.find(*source); it != moved.end())
                    source = it->second;
            if (storeHeldEntry(*files, db, state.input, state.record, state.keep))
                ++out.stored;
            else if (source && (!held || !held->holds(*source)) &&
                     files->keepTextForRecovery(*source, state.record.finalText))
                ++out.offered;
            else
                ++out.lost;
        }
        out.recordingsLost = held ? held->count() : 0;
        return out;
    });
    if (!outcome) {
        qCWarning(lcHistoryStore).noquote()
            << QStringLiteral(
                   "%1 Diktate beim Beenden nicht in den Verlauf geschrieben – Speichern gelang nicht.")
                   .arg(entries.size());
        return;
    }
    if (outcome->stored > 0)
        qCInfo(lcHistoryStore).noquote()
            << QStringLiteral("%1 gehaltene Diktate beim Beenden in den Verlauf geschrieben.")
                   .arg(outcome->stored);
    if (outcome->offered > 0)
        qCWarning(lcHistoryStore).noquote()
            << QStringLiteral(
                   "%1 Diktate beim Beenden nicht in den Verlauf geschrieben – ihre Aufnahmen stehen "
                   "beim nächsten Start zur Wiederherstellung bereit.")
                   .arg(outcome->offered);
    if (outcome->lost > 0)
        qCWarning(lcHistoryStore).noquote()
            << QStringLiteral(
                   "%1 Diktate beim Beenden nicht in den Verlauf geschrieben – Speichern gelang nicht.")
                   .arg(outcome->lost);
    if (outcome->recordingsLost > 0)
        qCWarning(lcHistoryStore).noquote()
            << QStringLiteral(
                   "%1 Aufnahmen beim Beenden nicht geschrieben – kein Platz, auch nicht im Laufzeitordner.")
                   .arg(outcome->recordingsLost);
}

void HistoryStore::scheduleHeldRetry() {
    if (heldRetry_ || heldEntries_.empty())
        return;
    QPointer<HistoryStore> self(this);
    heldRetry_ = Scheduler::current().after(MainQueue::instance(), kHeldRetryInterval, [self] {
        if (!self)
            return;
        self->heldRetry_.reset();
        self->retryHeldEntries();
    });
}

void HistoryStore::retryHeldEntries() {
    if (retryingHeld_ || heldEntries_.empty())
        return;
    scope_.start(runHeldRetry());
}

Task<> HistoryStore::runHeldRetry() {
    retryingHeld_ = true;
    if (heldRetry_) {
        heldRetry_->cancel();
        heldRetry_.reset();
    }
    std::vector<RecordState> entries = std::exchange(heldEntries_, {});
    for (RecordState& state : entries) {
        // A wipe since: the entry goes with the rest of the history.
        if (state.epoch != wipeEpoch_)
            continue;
        // Stored again from the start; an entry that still cannot be written is held anew.
        setPendingWrites(pendingWrites_ + 1);
        const bool stored = co_await record(state, {});
        (void)stored;
    }
    retryingHeld_ = false;
    scheduleHeldRetry();
}

// ---- deleting entries ----

void HistoryStore::deleteEntry(const QString& id) {
    scope_.start(runDeleteEntry(id));
}

Task<> HistoryStore::runDeleteEntry(QString id) {
    QStringList names;
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db, id] { return db->deleteIds({id}); };
        auto result = co_await onQueue(db_->queue(), std::move(job));
        if (!result)
            co_return;
        if (!result->ok) {
            qCWarning(lcHistoryStore).noquote()
                << QStringLiteral("Einzel-Löschen fehlgeschlagen (DB-Fehler) – Eintrag bleibt sichtbar.");
            co_return;
        }
        names = result->audioURLs;
    }
    if (!names.isEmpty()) {
        AudioFileStore* files = audioStore_.get();
        auto job = [files, names] { files->deleteKeptFiles(names); };
        co_await onQueue(files->ioQueue(), std::move(job));
    }
    std::vector<Row> rows = recent_;
    std::erase_if(rows, [&](const Row& row) { return row->id() == id; });
    setRecent(std::move(rows));
    if (searchResults_) {
        std::vector<Row> found = *searchResults_;
        std::erase_if(found, [&](const Row& row) { return row->id() == id; });
        setSearchResults(std::move(found));
    }
    QSet<QString> ids = selectedIDs_;
    ids.remove(id);
    setSelectedIDs(ids);
    if (const Row row = modelByID_.value(id); row && row->isSelected())
        row->setSelected(false);
    modelByID_.remove(id);
}

void HistoryStore::deleteSelected() {
    const QStringList ids(selectedIDs_.begin(), selectedIDs_.end());
    if (ids.isEmpty())
        return;
    scope_.start(runDeleteSelected(ids));
}

Task<> HistoryStore::runDeleteSelected(QStringList ids) {
    QStringList names;
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db, ids] { return db->deleteIds(ids); };
        auto result = co_await onQueue(db_->queue(), std::move(job));
        if (!result)
            co_return;
        if (!result->ok) {
            qCWarning(lcHistoryStore).noquote()
                << QStringLiteral("Bulk-Löschen fehlgeschlagen (DB-Fehler) – Auswahl bleibt bestehen.");
            co_return;
        }
        names = result->audioURLs;
    }
    if (!names.isEmpty()) {
        AudioFileStore* files = audioStore_.get();
        auto job = [files, names] { files->deleteKeptFiles(names); };
        co_await onQueue(files->ioQueue(), std::move(job));
    }
    const QSet<QString> gone(ids.begin(), ids.end());
    std::vector<Row> rows = recent_;
    std::erase_if(rows, [&](const Row& row) { return gone.contains(row->id()); });
    setRecent(std::move(rows));
    if (searchResults_) {
        std::vector<Row> found = *searchResults_;
        std::erase_if(found, [&](const Row& row) { return gone.contains(row->id()); });
        setSearchResults(std::move(found));
    }
    clearSelection();
    for (const QString& id : ids)
        modelByID_.remove(id);
    co_await runReload();
}

// ---- wipe ----

Task<bool> HistoryStore::performWipe() {
    QStringList urls;
    for (const auto& item : recovery_->items()) {
        if (!urls.contains(item.candidate.url))
            urls << item.candidate.url;
    }
    if (recoveryWork_) {
        for (const QString& url : recoveryWork_->resetRecoveryWork()) {
            if (!urls.contains(url))
                urls << url;
        }
    }
    recovery_->invalidateWork();
    ++wipeEpoch_;
    // Entries waiting to be written go with the history.
    heldEntries_.clear();
    recovery_->setClearing(true);
    bool databaseGone = true;
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db] { return db->deleteAll(); };
        auto emptied = co_await onQueue(db_->queue(), std::move(job));
        if (!emptied || !*emptied) {
            qCWarning(lcHistoryStore).noquote()
                << QStringLiteral("Verlauf-Löschen fehlgeschlagen (DB-Fehler) – Audio/UI unangetastet, Wipe "
                                  "wird erneut versucht.");
            recovery_->setClearing(false);
            co_return false;
        }
    } else if (databaseFile_) {
        // No connection this run (locked, unreadable): the file still holds the history, so the
        // wipe removes it, or stays pending until a later start can.
        databaseGone = HistoryDatabase::removeFiles(*databaseFile_);
    }
    recovery_->removeAll();
    AudioFileStore* files = audioStore_.get();
    bool recordingsGone = true;
    for (const QString& url : urls) {
        auto job = [files, url] { return files->deleteRecording(url); };
        auto removed = co_await onQueue(files->ioQueue(), std::move(job));
        recordingsGone = recordingsGone && removed && *removed;
    }
    unconfirmedSources_.clear();
    auto wipeJob = [files] { return files->wipeAllRecordings(); };
    auto foldersEmpty = co_await onQueue(files->ioQueue(), std::move(wipeJob));
    const bool copiesGone = HistoryDatabase::removeBrokenCopies(databaseFile_);
    clearSelection();
    setRecent({});
    setSearchResults(std::nullopt);
    ++searchGeneration_;
    setSearchText(QString());
    setLifetime({});
    setCanLoadMore(false);
    modelByID_.clear();
    recovery_->setClearing(false);
    co_return databaseGone&& recordingsGone&& foldersEmpty&&* foldersEmpty&& copiesGone;
}

Task<> HistoryStore::runWipe(Done done) {
    const bool complete = co_await performWipe();
    if (complete && defaults_)
        defaults_->remove(kWipePendingKey);
    detail_HistoryStore::call(done);
}

void HistoryStore::startWipe() {
    if (defaults_)
        defaults_->setBool(kWipePendingKey, true);
    scope_.start(runWipe({}));
}

void HistoryStore::wipeAll(Done done) {
    if (defaults_)
        defaults_->setBool(kWipePendingKey, true);
    scope_.start(runWipe(std::move(done)));
}

void HistoryStore::handleAuthCleared(const QVariantMap& userInfo) {
    clearSelection();
    recovery_->removeAll();
    const QVariant reason = userInfo.value(QStringLiteral("reason"));
    if (reason.typeId() == QMetaType::QString && reason.toString() == u"accountDeleted")
        startWipe();
}

// ---- retention ----

std::optional<WallTime> HistoryStore::recoveryCutoff() const {
    if (!settings_)
        return std::nullopt;
    const auto period = retentionPeriod(settings_->transcriptRetention());
    if (!period)
        return std::nullopt;
    return detail_HistoryStore::now() - std::max<std::chrono::seconds>(*period, std::chrono::seconds(604800));
}

void HistoryStore::applyRetention() {
    scope_.start(runRetention());
}

void HistoryStore::scheduleThrottledRetention() {
    const WallTime now = detail_HistoryStore::now();
    if (lastThrottledCleanupAt_ && now - *lastThrottledCleanupAt_ < kThrottledCleanupInterval)
        return;
    lastThrottledCleanupAt_ = now;
    applyRetention();
}

void HistoryStore::dropPurgedSearchResults(WallTime cutoff,
                                           const std::function<bool(const DictationRecord&)>& matches) {
    if (!searchResults_)
        return;
    std::vector<Row> rows = *searchResults_;
    std::erase_if(rows, [&](const Row& row) { return row->createdAt() < cutoff && matches(row->record()); });
    setSearchResults(std::move(rows));
}

Task<> HistoryStore::runRetention() {
    if (!settings_)
        co_return;
    const HistoryRetention general = settings_->transcriptRetention();
    QStringList ownSlugs;
    std::vector<const ContentModule*> own;
    for (const ContentModule& module : ContentModule::all()) {
        if (module.hasOwnRetention) {
            own.push_back(&module);
            ownSlugs << module.slug;
        }
    }
    AudioFileStore* files = audioStore_.get();
    bool changed = false;
    for (const ContentModule* module : own) {
        if (!settings_)
            co_return;
        const HistoryRetention retention = settings_->effectiveRetention(module->slug);
        const auto cutoff = detail_HistoryStore::cutoffFor(retention);
        if (!cutoff)
            continue;
        HistoryDatabase::PurgeResult purged;
        if (db_) {
            HistoryDatabase* db = db_.get();
            auto job = [db, c = *cutoff, slug = module->slug] { return db->purgeModule(c, slug); };
            auto result = co_await onQueue(db_->queue(), std::move(job));
            if (!result)
                co_return;
            purged = std::move(*result);
        }
        if (!purged.audioURLs.isEmpty()) {
            auto job = [files, names = purged.audioURLs] { files->deleteKeptFiles(names); };
            co_await onQueue(files->ioQueue(), std::move(job));
        }
        recovery_->reconcile(purged.audioURLs);
        if (purged.deleted > 0) {
            const QString slug = module->slug;
            dropPurgedSearchResults(*cutoff,
                                    [slug](const DictationRecord& r) { return r.moduleSlug == slug; });
            changed = true;
        }
    }
    if (const auto cutoff = detail_HistoryStore::cutoffFor(general)) {
        HistoryDatabase::PurgeResult purged;
        if (db_) {
            HistoryDatabase* db = db_.get();
            auto job = [db, c = *cutoff, ownSlugs] { return db->purgeGeneral(c, ownSlugs); };
            auto result = co_await onQueue(db_->queue(), std::move(job));
            if (!result)
                co_return;
            purged = std::move(*result);
        }
        if (!purged.audioURLs.isEmpty()) {
            auto job = [files, names = purged.audioURLs] { files->deleteKeptFiles(names); };
            co_await onQueue(files->ioQueue(), std::move(job));
        }
        recovery_->reconcile(purged.audioURLs);
        if (purged.deleted > 0) {
            dropPurgedSearchResults(*cutoff, [ownSlugs](const DictationRecord& r) {
                return !r.moduleSlug || !ownSlugs.contains(*r.moduleSlug);
            });
            changed = true;
        }
    }
    co_await purgeExpiredRecoveryItems();
    co_await purgeExpiredUnreadableRecordings();
    if (changed)
        co_await runReload();
}

Task<> HistoryStore::purgeExpiredRecoveryItems() {
    const auto cutoff = recoveryCutoff();
    if (!cutoff)
        co_return;
    const QString generation = recovery_->generation();
    QStringList expired;
    for (const auto& item : recovery_->items()) {
        if (!item.working && item.candidate.createdAt < *cutoff)
            expired << item.id;
    }
    AudioFileStore* files = audioStore_.get();
    for (const QString& id : expired) {
        const auto& items = recovery_->items();
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
        if (it == items.end() || it->working)
            continue;
        const QString url = it->candidate.url;
        recovery_->markWorking(id);
        auto job = [files, url] { return files->deleteRecording(url); };
        auto removed = co_await onQueue(files->ioQueue(), std::move(job));
        if (recovery_->generation() != generation)
            co_return;
        if (removed && *removed)
            recovery_->remove(id, true);
        else
            recovery_->clearWorking(id);
    }
}

Task<> HistoryStore::purgeExpiredUnreadableRecordings() {
    const auto cutoff = recoveryCutoff();
    if (!cutoff || !session_ || !session_->session())
        co_return;
    const QString generation = recovery_->generation();
    const qint64 userID = session_->session()->profile.id;
    AudioFileStore* files = audioStore_.get();
    auto scanJob = [files, userID] { return files->scanForRecovery(userID); };
    auto scan = co_await onQueue(files->ioQueue(), std::move(scanJob));
    if (!scan)
        co_return;
    for (const auto& unreadable : scan->unreadable) {
        if (!(unreadable.createdAt < *cutoff))
            continue;
        if (recovery_->generation() != generation || !session_ || !session_->session() ||
            session_->session()->profile.id != userID)
            co_return;
        if (recoveryWork_ && recoveryWork_->isRecoverySourceBusy(unreadable.url))
            continue;
        auto job = [files, url = unreadable.url] { return files->deleteRecording(url); };
        co_await onQueue(files->ioQueue(), std::move(job));
    }
}

Task<> HistoryStore::performStartupMaintenance() {
    if (defaults_ && defaults_->boolValue(kWipePendingKey).value_or(false)) {
        const bool complete = co_await performWipe();
        if (complete)
            defaults_->remove(kWipePendingKey);
    }
    co_await runRetention();
    co_await runRefreshLifetime();
    co_await runReload();
    if (db_) {
        HistoryDatabase* db = db_.get();
        auto job = [db] { return db->allAudioURLs(); };
        auto urls = co_await onQueue(db_->queue(), std::move(job));
        if (urls && *urls)
            audioStore_->removeOrphanedRecordings(QSet<QString>((*urls)->begin(), (*urls)->end()));
    }
}

} // namespace zv
