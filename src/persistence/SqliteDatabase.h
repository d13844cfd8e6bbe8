#pragma once
// A thin owner of one SQLite connection and its prepared statements. Use a connection from one
// serial queue only; nothing here locks.
//
// A database that may be rebuilt from nothing (a buffer, a cache) can ask to be repaired: when the
// file reports itself damaged or not a database at all, on open or on any later statement, it is
// moved aside to "<file>.corrupt-<n>" (n one above the last copy's) and created afresh with the
// owner's setup, so one bad file never stops the feature for good. The newest few copies are kept
// for a look at what went wrong; older ones are removed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

struct SqliteError {
    int code = 0;
    QString message;
};

// SQLITE_CORRUPT or SQLITE_NOTADB, extended codes included.
bool isDamagedResult(int code);

class SqliteDatabase;

struct SqliteOpenOptions {
    int busyTimeoutMs = 2000;
    // Run in order on every new connection, again on the fresh file after a repair: pragmas and
    // the schema's CREATE statements.
    QStringList setup;
    // Move a damaged file aside and start afresh (see above). Off: damage is reported as errors.
    bool repairDamaged = false;
};

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    // Parameters count from 1. Texts are copied by SQLite.
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, const QString& text);
    SqliteStatement& bind(int index, const std::optional<QString>& text); // NULL when absent
    SqliteStatement& bindNull(int index);

    // The raw result code of one step: SQLITE_ROW, SQLITE_DONE or an error.
    int step();
    bool stepDone() { return step() == 101 /* SQLITE_DONE */; }
    // SQLITE_ROW or SQLITE_DONE.
    bool stepOk();
    void reset();

    std::int64_t columnInt64(int column) const;
    // Nothing for NULL (or an unreadable value).
    std::optional<QString> columnText(int column) const;
    // The column's UTF-8 bytes, valid until the next step or reset; empty for NULL.
    std::string_view columnUtf8(int column) const;
    bool columnIsNull(int column) const;

    explicit operator bool() const { return stmt_ != nullptr; }

private:
    friend class SqliteDatabase;
    struct Health {
        bool damaged = false;
    };
    SqliteStatement(sqlite3_stmt* stmt, std::shared_ptr<Health> health)
        : stmt_(stmt), health_(std::move(health)) {}
    sqlite3_stmt* stmt_ = nullptr;
    std::shared_ptr<Health> health_;
};

class SqliteDatabase {
public:
    // Opens (and creates) the file read-write, owner-only, with a busy time-out.
    static std::expected<SqliteDatabase, SqliteError> open(const QString& path, int busyTimeoutMs = 2000);
    // The same, then runs the setup; with `repairDamaged` a damaged file is replaced before the
    // connection is handed out.
    static std::expected<SqliteDatabase, SqliteError> open(const QString& path, SqliteOpenOptions options);

    SqliteDatabase() = default;
    SqliteDatabase(SqliteDatabase&&) noexcept = default;
    SqliteDatabase& operator=(SqliteDatabase&&) noexcept = default;

    // With `repairDamaged`, a connection that met damage is repaired here first, once no
    // transaction is open: the statement that met the damage fails, the next one runs on the
    // fresh file.
    std::expected<SqliteStatement, SqliteError> prepare(const QString& sql);
    // Prepares, steps once and finalises; true on SQLITE_ROW or SQLITE_DONE.
    bool exec(const QString& sql);

    std::int64_t changes() const;
    QString errorMessage() const;
    std::optional<std::int64_t> userVersion();
    bool setUserVersion(std::int64_t version);

    // Copies a repair keeps beside the file; the oldest goes when another is set aside.
    static constexpr int kKeptSetAside = 3;
    // The copies repairs set aside for `path`, oldest first (main files, without "-wal"/"-shm").
    static QStringList setAsideCopies(const QString& path);
    // Removes every copy a repair set aside for `path`; true when none is left.
    static bool removeSetAside(const QString& path);

    // True once a statement reported damage that has not been repaired yet.
    bool isDamaged() const { return health_ && health_->damaged; }
    // Times the file was moved aside and created afresh on this connection.
    int repairs() const { return repairs_; }

    sqlite3* handle() const { return db_.get(); }
    explicit operator bool() const { return db_ != nullptr; }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    static std::expected<SqliteDatabase, SqliteError> connect(const QString& path, int busyTimeoutMs);
    // Reads the schema and runs the setup; true when the file showed damage meanwhile.
    bool prepareConnection();
    void runSetup();
    bool repair();
    void noteResult(int code) const;

    std::unique_ptr<sqlite3, Closer> db_;
    std::shared_ptr<SqliteStatement::Health> health_ = std::make_shared<SqliteStatement::Health>();
    QString path_;
    SqliteOpenOptions options_;
    int repairs_ = 0;
    bool settingUp_ = false;
};

} // namespace zv
