#include "history/HistoryDatabase.h"

#include "base/ReferenceDate.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/Scheduler.h"
#include "history/HistorySchema.h"
#include "history/HistorySearch.h"
#include "history/Log.h"
#include "text/Characters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_HistoryDatabase {

const char kListColumns[] =
    "SELECT id,created_at,duration_ms,CASE WHEN prefer_raw THEN raw_text ELSE final_text "
    "END,enhancement,word_count,char_count,audio_url,account_id,module_slug,shadow_text,live_provider,"
    "shadow_provider,multilingual_detected,translation_target,raw_text <> final_text";

enum class FileState { missing, empty, holdsData, unreadable };

FileState fileState(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? FileState::missing : FileState::unreadable;
    return st.st_size < 1 ? FileState::empty : FileState::holdsData;
}

std::int64_t unixSeconds(WallTime time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// A damaged or foreign row may hold any number: it reads as a time within the range every stored
// date is clamped to, and the row still shows.
WallTime fromUnixSeconds(std::int64_t seconds) {
    return wallTimeFromUnixSeconds(std::chrono::seconds(seconds));
}

QString backupStamp() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        Scheduler::current().clock().wall().time_since_epoch());
    return QLocale(QLocale::C)
        .toString(QDateTime::fromMSecsSinceEpoch(ms.count()).toLocalTime(),
                  QStringLiteral("yyyyMMdd-HHmmss"));
}

// The stamp of the copies on success.
std::optional<QString> backUpBrokenFile(const QString& path) {
    const QString stamp = backupStamp();
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()}) {
        const QString source = path + suffix;
        struct stat st {};
        if (::lstat(QFile::encodeName(source).constData(), &st) != 0)
            continue;
        const QString destination = source + QStringLiteral(".defekt-") + stamp;
        if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) !=
            0) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("History-DB-Sicherung fehlgeschlagen (%1): %2")
                       .arg(QFileInfo(source).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        qCWarning(lcHistory).noquote()
            << QStringLiteral("History-DB-Sicherung: %1 → %2")
                   .arg(QFileInfo(source).fileName(), QFileInfo(destination).fileName());
    }
    return stamp;
}

EnhancementLevel enhancementFromStored(const QString& text) {
    if (auto level = fromRaw<EnhancementLevel>(text))
        return *level;
    if (text.startsWith(QStringLiteral("minimal_")))
        return EnhancementLevel::light;
    return EnhancementLevel::none;
}

std::optional<QString> nullWhenEmpty(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace detail_HistoryDatabase

HistoryDatabase::HistoryDatabase(QString fileURL, SqliteDatabase db)
    : fileURL_(std::move(fileURL)), db_(std::move(db)) {}

HistoryDatabase::~HistoryDatabase() {
    // After shutdown the queue refuses the hop; its thread is gone, so closing here is safe.
    if (!queue_ || queue_->isCurrent() || !queue_->sync([this] { close(); }))
        close();
}

void HistoryDatabase::close() {
    db_ = SqliteDatabase();
}

std::optional<QString> HistoryDatabase::defaultFileURL(const ApplicationPaths& paths) {
    const QString folder = paths.applicationSupport();
    if (folder.isEmpty())
        return std::nullopt;
    makePrivateDirectory(folder);
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

std::unique_ptr<HistoryDatabase> HistoryDatabase::openFile(const QString& fileURL, int busyTimeoutMs,
                                                           int* failure) {
    std::unique_ptr<HistoryDatabase> database(new HistoryDatabase(fileURL, SqliteDatabase()));
    database->queue_ = DispatchQueue::create(QString::fromLatin1(kQueueLabel));
    int code = SQLITE_OK;
    const auto opened = database->queue_->sync([&]() -> bool {
        auto db = SqliteDatabase::open(fileURL, busyTimeoutMs);
        if (!db) {
            code = db.error().code;
            database->db_ = SqliteDatabase();
            return false;
        }
        database->db_ = std::move(*db);
        database->exec(QStringLiteral("PRAGMA journal_mode=WAL;"));
        database->exec(QStringLiteral("PRAGMA foreign_keys=ON;"));
        // A file whose schema text is damaged still answers its version, so the migration passes it;
        // reading the schema is what shows the damage before any statement of the history meets it.
        if (!database->migrate() || !database->schemaReadable()) {
            code = database->db_ ? sqlite3_errcode(database->db_.handle()) : SQLITE_ERROR;
            return false;
        }
        return true;
    });
    if (opened.value_or(false))
        return database;
    qCWarning(lcHistory).noquote() << QStringLiteral("History-DB konnte nicht geöffnet/migriert werden.");
    database->queue_->sync([&] { database->close(); });
    if (failure)
        *failure = code == SQLITE_OK ? SQLITE_ERROR : code;
    return nullptr;
}

HistoryDatabase::OpenResult HistoryDatabase::open(const std::optional<QString>& fileURL, int busyTimeoutMs) {
    using namespace detail_HistoryDatabase;
    if (!fileURL)
        return {nullptr, StorageIssue::unavailable};
    struct stat st {};
    if (::lstat(QFile::encodeName(*fileURL).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("History-DB ist eine symbolische Verknüpfung und wird nicht geöffnet.");
        return {nullptr, StorageIssue::unavailable, true};
    }
    const FileState state = fileState(*fileURL);
    int failure = SQLITE_OK;
    if (auto database = openFile(*fileURL, busyTimeoutMs, &failure))
        return {std::move(database), std::nullopt};
    switch (state) {
    case FileState::missing:
    case FileState::empty:
        removeFiles(*fileURL);
        return {nullptr, StorageIssue::unavailable};
    case FileState::unreadable:
        return {nullptr, StorageIssue::unavailable};
    case FileState::holdsData:
        break;
    }
    // Only a file that is no database, or a corrupt one, is set aside: a busy, locked, read-only
    // or full disk says nothing about the data, which must stay where it is.
    if (!isDamagedResult(failure))
        return {nullptr, StorageIssue::unavailable};
    const auto stamp = backUpBrokenFile(*fileURL);
    if (!stamp)
        return {nullptr, StorageIssue::unavailable};
    if (auto database = openFile(*fileURL, busyTimeoutMs)) {
        // What SQLite can still read of the copy comes back into the fresh file; the copy stays.
        const QString suffix = QStringLiteral(".defekt-") + *stamp;
        database->queue_->sync(
            [&] { database->salvage(*fileURL + suffix, *fileURL + QStringLiteral("-wal") + suffix); });
        return {std::move(database), StorageIssue::recoveredAfterReset};
    }
    removeFiles(*fileURL);
    return {nullptr, StorageIssue::unavailable};
}

bool HistoryDatabase::removeFiles(const QString& fileURL) {
    bool ok = true;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()}) {
        if (::unlink(QFile::encodeName(fileURL + suffix).constData()) != 0 && errno != ENOENT)
            ok = false;
    }
    return ok;
}

std::optional<QStringList> HistoryDatabase::listBrokenCopies(const QString& folder, const QString& fileURL) {
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0 && errno == ENOENT)
        return QStringList();
    QDir dir(folder);
    if (!dir.isReadable())
        return std::nullopt;
    const QString name = QFileInfo(fileURL).fileName();
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty() && ::access(encoded.constData(), R_OK | X_OK) != 0)
        return std::nullopt;
    QStringList copies;
    for (const QFileInfo& entry : entries) {
        const QString entryName = entry.fileName();
        if (entryName.startsWith(name) && entryName.contains(QStringLiteral(".defekt-")))
            copies << entry.filePath();
    }
    return copies;
}

bool HistoryDatabase::removeBrokenCopies(const std::optional<QString>& fileURL) {
    if (!fileURL)
        return false;
    const QString folder = QFileInfo(*fileURL).absolutePath();
    const auto copies = listBrokenCopies(folder, *fileURL);
    if (!copies) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("Defekt-Sicherungen: Verzeichnis nicht lesbar – Wipe gilt als unvollständig.");
        return false;
    }
    for (const QString& copy : *copies) {
        if (::unlink(QFile::encodeName(copy).constData()) != 0) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("Defekt-Sicherung nicht löschbar (%1): %2")
                       .arg(QFileInfo(copy).fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    const auto left = listBrokenCopies(folder, *fileURL);
    return left && left->isEmpty();
}

std::optional<SqliteStatement> HistoryDatabase::prepare(const QString& sql) {
    auto stmt = db_.prepare(sql);
    if (!stmt) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("prepare fehlgeschlagen: %1").arg(stmt.error().message);
        return std::nullopt;
    }
    return std::move(*stmt);
}

bool HistoryDatabase::execDirect(const QString& sql) {
    if (!db_)
        return false;
    return sqlite3_exec(db_.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void HistoryDatabase::exec(const QString& sql) {
    if (!execDirect(sql))
        qCWarning(lcHistory).noquote() << QStringLiteral("exec fehlgeschlagen: %1").arg(lastErrorMessage());
}

bool HistoryDatabase::runScript(const QString& sql) {
    if (execDirect(sql))
        return true;
    qCWarning(lcHistory).noquote()
        << QStringLiteral("Schema-Skript fehlgeschlagen: %1").arg(lastErrorMessage());
    return false;
}

QString HistoryDatabase::lastErrorMessage() const {
    return db_ ? db_.errorMessage() : QStringLiteral("no database");
}

bool HistoryDatabase::migrate() {
    using namespace detail_HistoryDatabase;
    // A version that cannot be read is a failure, not version 0: running the steps on a file
    // that cannot even answer its version would only meet the same fault later.
    auto versionStmt = prepare(QStringLiteral("PRAGMA user_version;"));
    if (!versionStmt || versionStmt->step() != SQLITE_ROW)
        return false;
    const std::int64_t version = versionStmt->columnInt64(0);
    versionStmt.reset();
    if (version >= kSchemaVersion)
        return true;
    if (!runScript(historySchemaScript()))
        return false;
    for (const HistoryColumnStep& step : kHistoryColumnSteps) {
        if (step.version <= version)
            continue;
        if (!addColumnIfMissing(QStringLiteral("dictation"), QString::fromLatin1(step.column),
                                QString::fromLatin1(step.type)))
            return false;
    }
    exec(QStringLiteral("PRAGMA user_version=%1;").arg(kSchemaVersion));
    return true;
}

bool HistoryDatabase::schemaReadable() {
    auto stmt = prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema;"));
    return stmt && stmt->step() == SQLITE_ROW;
}

bool HistoryDatabase::addColumnIfMissing(const QString& table, const QString& column, const QString& type) {
    if (auto info = db_.prepare(QStringLiteral("PRAGMA table_info(%1);").arg(table))) {
        while (info->step() == SQLITE_ROW) {
            if (info->columnText(1) == column)
                return true;
        }
    }
    return runScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(table, column, type));
}

bool HistoryDatabase::record(const DictationRecord& record, bool storeRow,
                             const std::optional<QString>& rawAnchored,
                             const std::optional<QString>& sourceDictationID,
                             const std::optional<QString>& audioMetrics, bool countsInLifetime) {
    if (!execDirect(QStringLiteral("BEGIN;"))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("BEGIN fehlgeschlagen – record übersprungen: %1").arg(lastErrorMessage());
        return false;
    }
    bool ok = true;
    if (storeRow)
        ok = insert(record, rawAnchored, sourceDictationID, audioMetrics, !countsInLifetime);
    if (ok && countsInLifetime)
        ok = bumpLifetime(record.wordCount, record.charCount, record.durationMS / 1000);
    if (ok && runScript(QStringLiteral("COMMIT;")))
        return true;
    runScript(QStringLiteral("ROLLBACK;"));
    return false;
}

bool HistoryDatabase::insert(const DictationRecord& record, const std::optional<QString>& rawAnchored,
                             const std::optional<QString>& sourceDictationID,
                             const std::optional<QString>& audioMetrics, bool isNote) {
    auto stmt = prepare(
        QStringLiteral("INSERT INTO dictation\n"
                       "(id,created_at,duration_ms,final_text,raw_text,enhancement,word_count,char_count,"
                       "audio_url,account_id,"
                       "module_slug,shadow_text,live_provider,shadow_provider,multilingual_detected,raw_"
                       "anchored,source_dictation_"
                       "id,translation_target,audio_metrics,is_note)\n"
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20);"));
    if (!stmt)
        return false;
    stmt->bind(1, record.id)
        .bind(2, detail_HistoryDatabase::unixSeconds(record.createdAt))
        .bind(3, std::int64_t(record.durationMS))
        .bind(4, record.finalText)
        .bind(5, record.rawText)
        .bind(6, toRaw(record.enhancement))
        .bind(7, std::int64_t(record.wordCount))
        .bind(8, std::int64_t(record.charCount))
        .bind(9, record.audioURL)
        .bind(10, record.accountID)
        .bind(11, record.moduleSlug)
        .bind(12, record.shadowText)
        .bind(13, record.liveProvider)
        .bind(14, record.shadowProvider)
        .bind(15, std::int64_t(record.multilingualDetected ? 1 : 0))
        .bind(16, rawAnchored)
        .bind(17, sourceDictationID)
        .bind(18, record.translationTarget)
        .bind(19, audioMetrics)
        .bind(20, std::int64_t(isNote ? 1 : 0));
    if (stmt->step() != SQLITE_DONE) {
        qCWarning(lcHistory).noquote() << QStringLiteral("insert fehlgeschlagen: %1").arg(lastErrorMessage());
        return false;
    }
    return true;
}

bool HistoryDatabase::bumpLifetime(std::int64_t words, std::int64_t chars, std::int64_t seconds) {
    auto stmt = prepare(QStringLiteral("UPDATE lifetime_stats SET\n"
                                       "total_sessions = total_sessions + 1,\n"
                                       "total_words    = total_words + ?1,\n"
                                       "total_chars    = total_chars + ?2,\n"
                                       "total_seconds  = total_seconds + ?3\n"
                                       "WHERE id = 0;"));
    if (!stmt)
        return false;
    stmt->bind(1, words).bind(2, chars).bind(3, seconds);
    if (stmt->step() != SQLITE_DONE) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("bumpLifetime fehlgeschlagen: %1").arg(lastErrorMessage());
        return false;
    }
    return true;
}

std::vector<DictationRecord> HistoryDatabase::readRecords(SqliteStatement& stmt) {
    using namespace detail_HistoryDatabase;
    std::vector<DictationRecord> records;
    while (stmt.step() == SQLITE_ROW) {
        DictationRecord r;
        r.id = stmt.columnText(0).value_or(QString());
        r.createdAt = fromUnixSeconds(stmt.columnInt64(1));
        r.durationMS = stmt.columnInt64(2);
        r.finalText = stmt.columnText(3).value_or(QString());
        r.enhancement = enhancementFromStored(stmt.columnText(4).value_or(QString()));
        r.wordCount = stmt.columnInt64(5);
        r.charCount = stmt.columnInt64(6);
        r.audioURL = stmt.columnText(7);
        r.accountID = stmt.columnText(8);
        r.moduleSlug = stmt.columnText(9);
        r.shadowText = stmt.columnText(10);
        r.liveProvider = stmt.columnText(11);
        r.shadowProvider = stmt.columnText(12);
        r.multilingualDetected = stmt.columnInt64(13) != 0;
        r.translationTarget = stmt.columnText(14);
        r.rawDiffersFromFinal = stmt.columnInt64(15) != 0;
        records.push_back(std::move(r));
    }
    return records;
}

std::vector<DictationRecord> HistoryDatabase::recentPage(const std::optional<PageCursor>& cursor, int limit) {
    const QString head = QString::fromLatin1(detail_HistoryDatabase::kListColumns);
    std::optional<SqliteStatement> stmt;
    if (!cursor) {
        stmt = prepare(head + QStringLiteral("\nFROM dictation ORDER BY created_at DESC, id DESC LIMIT ?1;"));
        if (!stmt)
            return {};
        stmt->bind(1, std::int64_t(qint32(limit)));
    } else {
        stmt = prepare(head +
                       QStringLiteral("\nFROM dictation\nWHERE created_at < ?1 OR (created_at = ?1 AND id < "
                                      "?2)\nORDER BY created_at DESC, id DESC LIMIT ?3;"));
        if (!stmt)
            return {};
        stmt->bind(1, detail_HistoryDatabase::unixSeconds(cursor->createdAt))
            .bind(2, cursor->id)
            .bind(3, std::int64_t(qint32(limit)));
    }
    return readRecords(*stmt);
}

std::vector<DictationRecord> HistoryDatabase::search(const QString& expression, int limit) {
    // The newest matches are found without decoding every entry the index finds; only when that
    // cannot answer exactly does the plain statement run.
    if (const auto rowids = newestMatchingRowids(db_, expression, limit)) {
        auto stmt = prepare(QString::fromLatin1(detail_HistoryDatabase::kListColumns) +
                            QStringLiteral("\nFROM dictation WHERE rowid = ?1;"));
        if (!stmt)
            return {};
        std::vector<DictationRecord> records;
        records.reserve(rowids->size());
        for (const std::int64_t rowid : *rowids) {
            stmt->reset();
            stmt->bind(1, rowid);
            for (DictationRecord& record : readRecords(*stmt))
                records.push_back(std::move(record));
        }
        return records;
    }
    auto stmt = prepare(QStringLiteral(
        "SELECT d.id,d.created_at,d.duration_ms,CASE WHEN d.prefer_raw THEN d.raw_text ELSE d.final_text "
        "END,d.enhancement,d.word_count,d.char_count,d.audio_url,d.account_id,d.module_slug,d.shadow_text,d."
        "live_"
        "provider,d.shadow_provider,d.multilingual_detected,d.translation_target,d.raw_text <> d.final_text\n"
        "FROM dictation d JOIN dictation_fts f ON d.rowid = f.rowid\n"
        "WHERE dictation_fts MATCH ?1 AND d.is_note = 0 ORDER BY d.created_at DESC LIMIT ?2;"));
    if (!stmt)
        return {};
    stmt->bind(1, expression).bind(2, std::int64_t(qint32(limit)));
    return readRecords(*stmt);
}

QString HistoryDatabase::matchExpression(const QString& text) {
    QStringList terms;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            terms << QStringLiteral("\"%1\"*").arg(word);
        word.clear();
    };
    for (char32_t c : text.toUcs4()) {
        if (chars::isLetterMarkOrNumber(c))
            word += QString::fromUcs4(&c, 1);
        else
            flush();
    }
    flush();
    return terms.join(QLatin1Char(' '));
}

std::optional<QString> HistoryDatabase::rawText(const QString& id) {
    auto stmt = prepare(QStringLiteral("SELECT raw_text FROM dictation WHERE id=?1;"));
    if (!stmt)
        return std::nullopt;
    stmt->bind(1, id);
    if (stmt->step() != SQLITE_ROW)
        return std::nullopt;
    return stmt->columnText(0).value_or(QString());
}

std::optional<QString> HistoryDatabase::anchoredRawText(const QString& id) {
    auto stmt =
        prepare(QStringLiteral("SELECT COALESCE(raw_anchored, raw_text) FROM dictation WHERE id=?1;"));
    if (!stmt)
        return std::nullopt;
    stmt->bind(1, id);
    if (stmt->step() != SQLITE_ROW)
        return std::nullopt;
    return stmt->columnText(0).value_or(QString());
}

std::optional<QString> HistoryDatabase::sourceDictationID(const QString& id) {
    auto stmt = prepare(QStringLiteral("SELECT source_dictation_id FROM dictation WHERE id=?1;"));
    if (!stmt)
        return std::nullopt;
    stmt->bind(1, id);
    if (stmt->step() != SQLITE_ROW)
        return std::nullopt;
    return stmt->columnText(0);
}

std::optional<HistoryDatabase::ComparisonStages> HistoryDatabase::comparisonStages(const QString& id) {
    auto stmt = prepare(QStringLiteral("SELECT engine_raw, raw_text, final_text, shadow_text, shadow_pre, "
                                       "ai_fresh_main, ai_fresh_shadow FROM dictation WHERE id=?1;"));
    if (!stmt)
        return std::nullopt;
    stmt->bind(1, id);
    if (stmt->step() != SQLITE_ROW)
        return std::nullopt;
    return ComparisonStages{stmt->columnText(0), stmt->columnText(1), stmt->columnText(2),
                            stmt->columnText(3), stmt->columnText(4), stmt->columnText(5),
                            stmt->columnText(6)};
}

void HistoryDatabase::updateRefinement(const QString& id, const QString& finalText, std::int64_t wordCount,
                                       std::int64_t charCount, EnhancementLevel enhancement) {
    if (auto stmt = prepare(QStringLiteral("UPDATE dictation SET final_text=?1, word_count=?2, "
                                           "char_count=?3, enhancement=?4 WHERE id=?5;"))) {
        stmt->bind(1, finalText)
            .bind(2, wordCount)
            .bind(3, charCount)
            .bind(4, toRaw(enhancement))
            .bind(5, id);
        stmt->step();
    }
}

void HistoryDatabase::updateShadowText(const QString& id, const QString& text) {
    if (auto stmt = prepare(QStringLiteral("UPDATE dictation SET shadow_text=?1 WHERE id=?2;"))) {
        stmt->bind(1, text).bind(2, id);
        stmt->step();
    }
}

void HistoryDatabase::updateShadowComparison(const QString& id, const QString& shadowText,
                                             const std::optional<QString>& liveProvider,
                                             const QString& shadowProvider,
                                             const std::optional<QString>& shadowPre) {
    if (auto stmt = prepare(QStringLiteral("UPDATE dictation SET shadow_text=?1, live_provider=?2, "
                                           "shadow_provider=?3, shadow_pre=?5 WHERE id=?4;"))) {
        stmt->bind(1, shadowText)
            .bind(2, liveProvider)
            .bind(3, shadowProvider)
            .bind(4, id)
            .bind(5, detail_HistoryDatabase::nullWhenEmpty(shadowPre));
        stmt->step();
    }
}

void HistoryDatabase::updateEngineRaw(const QString& id, const QString& text) {
    if (auto stmt = prepare(QStringLiteral("UPDATE dictation SET engine_raw=?1 WHERE id=?2;"))) {
        stmt->bind(1, text).bind(2, id);
        stmt->step();
    }
}

void HistoryDatabase::updateFreshAI(const QString& id, const std::optional<QString>& main,
                                    const std::optional<QString>& shadow) {
    if (auto stmt = prepare(
            QStringLiteral("UPDATE dictation SET ai_fresh_main=?1, ai_fresh_shadow=?2 WHERE id=?3;"))) {
        stmt->bind(1, detail_HistoryDatabase::nullWhenEmpty(main))
            .bind(2, detail_HistoryDatabase::nullWhenEmpty(shadow))
            .bind(3, id);
        stmt->step();
    }
}

HistoryDatabase::DeleteResult HistoryDatabase::deleteIds(const QStringList& ids) {
    if (!execDirect(QStringLiteral("BEGIN;"))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("BEGIN fehlgeschlagen – delete übersprungen: %1").arg(lastErrorMessage());
        return {};
    }
    const auto fail = [this] {
        exec(QStringLiteral("ROLLBACK;"));
        return DeleteResult{};
    };
    QStringList urls;
    {
        QStringList marks;
        for (qsizetype i = 0; i < ids.size(); ++i)
            marks << QStringLiteral("?");
        auto select =
            prepare(QStringLiteral("SELECT audio_url FROM dictation WHERE id IN (%1) AND audio_url IS NOT "
                                   "NULL;")
                        .arg(marks.join(QLatin1Char(','))));
        if (!select) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("delete-SELECT fehlgeschlagen: %1").arg(lastErrorMessage());
            return fail();
        }
        for (qsizetype i = 0; i < ids.size(); ++i)
            select->bind(int(i + 1), ids[i]);
        int rc = 0;
        while ((rc = select->step()) == SQLITE_ROW) {
            if (auto url = select->columnText(0))
                urls << *url;
        }
        if (rc != SQLITE_DONE) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("delete-SELECT fehlgeschlagen: %1").arg(lastErrorMessage());
            return fail();
        }
    }
    {
        auto remove = db_.prepare(QStringLiteral("DELETE FROM dictation WHERE id = ?1;"));
        if (!remove)
            return fail();
        for (const QString& id : ids) {
            remove->reset();
            remove->bind(1, id);
            if (remove->step() != SQLITE_DONE)
                return fail();
        }
    }
    if (!execDirect(QStringLiteral("COMMIT;"))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("delete-COMMIT fehlgeschlagen: %1").arg(lastErrorMessage());
        return fail();
    }
    return {true, urls};
}

bool HistoryDatabase::deleteAll() {
    if (!execDirect(QStringLiteral("BEGIN;"))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("BEGIN fehlgeschlagen – deleteAll übersprungen: %1").arg(lastErrorMessage());
        return false;
    }
    if (runScript(QStringLiteral("DELETE FROM dictation;")) &&
        runScript(
            QStringLiteral("UPDATE lifetime_stats SET "
                           "total_sessions=0,total_words=0,total_chars=0,total_seconds=0 WHERE id=0;")) &&
        runScript(QStringLiteral("COMMIT;")))
        return true;
    runScript(QStringLiteral("ROLLBACK;"));
    return false;
}

HistoryDatabase::PurgeResult HistoryDatabase::purgeWhere(WallTime cutoff, const QString& filter,
                                                         const QStringList& values) {
    if (!execDirect(QStringLiteral("BEGIN;"))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("BEGIN fehlgeschlagen – purge übersprungen: %1").arg(lastErrorMessage());
        return {};
    }
    const auto fail = [this] {
        exec(QStringLiteral("ROLLBACK;"));
        return PurgeResult{};
    };
    const std::int64_t seconds = detail_HistoryDatabase::unixSeconds(cutoff);
    const auto bindAll = [&](SqliteStatement& stmt) {
        stmt.bind(1, seconds);
        for (qsizetype i = 0; i < values.size(); ++i)
            stmt.bind(int(i + 2), values[i]);
    };
    QStringList urls;
    {
        auto select =
            prepare(QStringLiteral(
                        "SELECT audio_url FROM dictation WHERE created_at < ?1 AND audio_url IS NOT NULL%1;")
                        .arg(filter));
        if (!select) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("purge-SELECT fehlgeschlagen: %1").arg(lastErrorMessage());
            return fail();
        }
        bindAll(*select);
        int rc = 0;
        while ((rc = select->step()) == SQLITE_ROW) {
            if (auto url = select->columnText(0))
                urls << *url;
        }
        if (rc != SQLITE_DONE) {
            qCWarning(lcHistory).noquote()
                << QStringLiteral("purge-SELECT fehlgeschlagen: %1").arg(lastErrorMessage());
            return fail();
        }
    }
    std::int64_t deleted = 0;
    {
        auto remove =
            db_.prepare(QStringLiteral("DELETE FROM dictation WHERE created_at < ?1%1;").arg(filter));
        if (!remove)
            return fail();
        bindAll(*remove);
        if (remove->step() != SQLITE_DONE)
            return fail();
        deleted = db_.changes();
    }
    if (!execDirect(QStringLiteral("COMMIT;"))) {
        qCWarning(lcHistory).noquote()
            << QStringLiteral("purge-COMMIT fehlgeschlagen: %1").arg(lastErrorMessage());
        return fail();
    }
    return {deleted, urls};
}

HistoryDatabase::PurgeResult HistoryDatabase::purgeModule(WallTime cutoff, const QString& moduleSlug) {
    return purgeWhere(cutoff, QStringLiteral(" AND module_slug = ?2"), {moduleSlug});
}

HistoryDatabase::PurgeResult HistoryDatabase::purgeGeneral(WallTime cutoff, const QStringList& slugs) {
    if (slugs.isEmpty())
        return purgeWhere(cutoff, QString(), {});
    QStringList marks;
    for (qsizetype i = 0; i < slugs.size(); ++i)
        marks << QStringLiteral("?%1").arg(i + 2);
    return purgeWhere(cutoff,
                      QStringLiteral(" AND (module_slug IS NULL OR module_slug NOT IN (%1))")
                          .arg(marks.join(QLatin1Char(','))),
                      slugs);
}

std::optional<QStringList> HistoryDatabase::allAudioURLs() {
    const QString folder = QFileInfo(fileURL_).absolutePath();
    const auto copies = listBrokenCopies(folder, fileURL_);
    // A damaged copy may still refer to recordings: nothing may be judged orphaned meanwhile.
    if (!copies || !copies->isEmpty())
        return std::nullopt;
    auto stmt = prepare(QStringLiteral("SELECT audio_url FROM dictation WHERE audio_url IS NOT NULL;"));
    if (!stmt)
        return std::nullopt;
    QStringList urls;
    int rc = 0;
    while ((rc = stmt->step()) == SQLITE_ROW) {
        if (auto url = stmt->columnText(0))
            urls << *url;
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return urls;
}

std::optional<bool> HistoryDatabase::contains(const QString& id) {
    auto stmt = prepare(QStringLiteral("SELECT COUNT(*) FROM dictation WHERE id = ?;"));
    if (!stmt)
        return std::nullopt;
    stmt->bind(1, id);
    if (stmt->step() != SQLITE_ROW)
        return std::nullopt;
    const bool found = stmt->columnInt64(0) > 0;
    if (stmt->step() != SQLITE_DONE)
        return std::nullopt;
    return found;
}

LifetimeStats HistoryDatabase::lifetime() {
    auto stmt = prepare(QStringLiteral(
        "SELECT total_sessions,total_words,total_chars,total_seconds FROM lifetime_stats WHERE id=0;"));
    if (!stmt || stmt->step() != SQLITE_ROW)
        return {};
    return {stmt->columnInt64(0), stmt->columnInt64(1), stmt->columnInt64(2), stmt->columnInt64(3)};
}

} // namespace zv
