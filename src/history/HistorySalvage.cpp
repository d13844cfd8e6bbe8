// Salvaging a damaged history file: a row-by-row copy of what SQLite can still read into the
// fresh file that replaced it. The copy that was set aside is never written: the work is done on
// a scratch copy of it beside the database, removed afterwards.

#include "history/HistoryDatabase.h"

#include "history/HistorySchema.h"
#include "history/Log.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace zv {

namespace detail_HistorySalvage {

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

// A private copy of `from` at `to`; false when `from` cannot be read (a missing log is no loss).
bool copyPrivately(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Opens the scratch copy so that a damaged schema entry is passed over instead of failing every
// statement.
bool openLenient(Connection& c, const QString& path) {
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    return rc == SQLITE_OK &&
           sqlite3_exec(c.db, "PRAGMA writable_schema=ON;", nullptr, nullptr, nullptr) == SQLITE_OK;
}

QStringList columnsOf(sqlite3* db, const char* table) {
    QStringList columns;
    Statement info(db, QStringLiteral("PRAGMA table_info(%1);").arg(QLatin1String(table)));
    while (info && sqlite3_step(info.stmt) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.stmt, 1)));
    return columns;
}

std::int64_t userVersion(sqlite3* db) {
    Statement version(db, QStringLiteral("PRAGMA user_version;"));
    return version && sqlite3_step(version.stmt) == SQLITE_ROW ? sqlite3_column_int64(version.stmt, 0)
                                                               : HistoryDatabase::kSchemaVersion;
}

// When the entry that defines the table is what was damaged, its rows are still in the file: the
// definition this file's version wrote is put back so that they can be read.
bool restoreTableDefinition(Connection& c, const QString& path) {
    Statement mend(c.db, QStringLiteral("UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = "
                                        "'dictation';"));
    if (!mend)
        return false;
    const QByteArray definition = historyTableDefinition(userVersion(c.db)).toUtf8();
    sqlite3_bind_text(mend.stmt, 1, definition.constData(), int(definition.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(mend.stmt) != SQLITE_DONE || sqlite3_changes(c.db) != 1)
        return false;
    sqlite3_finalize(mend.stmt);
    mend.stmt = nullptr;
    // A new connection reads the mended schema.
    sqlite3_close_v2(c.db);
    c.db = nullptr;
    return openLenient(c, path);
}

// Rows of `table` in `from` that the same columns in `to` take; returns how many were copied.
// Stops at the first row that cannot be read; a row the fresh file refuses is left out.
std::int64_t copyRows(sqlite3* from, sqlite3* to, const char* table, const QStringList& columns) {
    const QString list = columns.join(QLatin1Char(','));
    QStringList slots;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        slots << QStringLiteral("?%1").arg(i);
    Statement read(from, QStringLiteral("SELECT %1 FROM %2;").arg(list, QLatin1String(table)));
    Statement write(to, QStringLiteral("INSERT INTO %1(%2) VALUES (%3);")
                            .arg(QLatin1String(table), list, slots.join(QLatin1Char(','))));
    if (!read || !write)
        return 0;
    std::int64_t copied = 0;
    while (sqlite3_step(read.stmt) == SQLITE_ROW) {
        for (int i = 0; i < int(columns.size()); ++i)
            sqlite3_bind_value(write.stmt, i + 1, sqlite3_column_value(read.stmt, i));
        if (sqlite3_step(write.stmt) == SQLITE_DONE)
            ++copied;
        sqlite3_reset(write.stmt);
        sqlite3_clear_bindings(write.stmt);
    }
    return copied;
}

void copyLifetime(sqlite3* from, sqlite3* to) {
    Statement read(from, QStringLiteral("SELECT total_sessions,total_words,total_chars,total_seconds FROM "
                                        "lifetime_stats WHERE id = 0;"));
    if (!read || sqlite3_step(read.stmt) != SQLITE_ROW)
        return;
    Statement write(to, QStringLiteral("UPDATE lifetime_stats SET total_sessions = ?1, total_words = ?2, "
                                       "total_chars = ?3, total_seconds = ?4 WHERE id = 0;"));
    if (!write)
        return;
    for (int i = 0; i < 4; ++i)
        sqlite3_bind_int64(write.stmt, i + 1, sqlite3_column_int64(read.stmt, i));
    sqlite3_step(write.stmt);
}

} // namespace detail_HistorySalvage

std::int64_t HistoryDatabase::salvage(const QString& copy, const QString& copyWal) {
    using namespace detail_HistorySalvage;
    if (!db_)
        return 0;
    const QString scratch = fileURL_ + QStringLiteral(".salvage");
    removeFiles(scratch);
    std::int64_t kept = 0;
    if (copyPrivately(copy, scratch)) {
        if (QFileInfo::exists(copyWal))
            copyPrivately(copyWal, scratch + QStringLiteral("-wal"));
        Connection from;
        if (openLenient(from, scratch) &&
            (!columnsOf(from.db, "dictation").isEmpty() || restoreTableDefinition(from, scratch))) {
            // The columns both files know, in the fresh file's order.
            const QStringList readable = columnsOf(from.db, "dictation");
            QStringList shared;
            for (const QString& column : columnsOf(db_.handle(), "dictation"))
                if (readable.contains(column))
                    shared << column;
            if (!shared.isEmpty() && execDirect(QStringLiteral("BEGIN;"))) {
                kept = copyRows(from.db, db_.handle(), "dictation", shared);
                copyLifetime(from.db, db_.handle());
                if (!runScript(QStringLiteral("COMMIT;"))) {
                    runScript(QStringLiteral("ROLLBACK;"));
                    kept = 0;
                }
            }
        }
    }
    removeFiles(scratch);
    if (kept > 0)
        qCWarning(lcHistory).noquote()
            << QStringLiteral("History-DB: %1 Einträge aus der beschädigten Datei übernommen.").arg(kept);
    else
        qCWarning(lcHistory).noquote()
            << QStringLiteral("History-DB: aus der beschädigten Datei ließ sich nichts übernehmen.");
    return kept;
}

} // namespace zv
