#pragma once
// A thin owner of one SQLite connection and its prepared statements. Use a connection from one
// serial queue only; nothing here locks.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

struct SqliteError {
    int code = 0;
    QString message;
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
    bool columnIsNull(int column) const;

    explicit operator bool() const { return stmt_ != nullptr; }

private:
    friend class SqliteDatabase;
    explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase {
public:
    // Opens (and creates) the file read-write, owner-only, with a busy time-out.
    static std::expected<SqliteDatabase, SqliteError> open(const QString& path, int busyTimeoutMs = 2000);

    SqliteDatabase() = default;
    SqliteDatabase(SqliteDatabase&&) noexcept = default;
    SqliteDatabase& operator=(SqliteDatabase&&) noexcept = default;

    std::expected<SqliteStatement, SqliteError> prepare(const QString& sql);
    // Prepares, steps once and finalises; true on SQLITE_ROW or SQLITE_DONE.
    bool exec(const QString& sql);

    std::int64_t changes() const;
    QString errorMessage() const;
    std::optional<std::int64_t> userVersion();
    bool setUserVersion(std::int64_t version);

    sqlite3* handle() const { return db_.get(); }
    explicit operator bool() const { return db_ != nullptr; }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

} // namespace zv
