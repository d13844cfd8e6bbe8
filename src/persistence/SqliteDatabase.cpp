#include "persistence/SqliteDatabase.h"

#include "persistence/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace zv {

namespace detail_SqliteDatabase {

// Moves `from` to `to`, replacing it; a missing `from` is no failure.
bool moveAside(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData()) == 0 || errno == ENOENT;
}

// A set-aside copy's number: "<file>.corrupt-<n>" gives n; the single copy of earlier versions,
// "<file>.corrupt", counts as 0. None for anything else (companions included).
std::optional<qint64> copyNumber(const QString& entry, const QString& fileName) {
    const QString prefix = fileName + QStringLiteral(".corrupt");
    if (!entry.startsWith(prefix))
        return std::nullopt;
    const QStringView rest = QStringView(entry).mid(prefix.size());
    if (rest.isEmpty())
        return 0;
    if (!rest.startsWith(QLatin1Char('-')) || rest.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 n = rest.mid(1).toLongLong(&ok);
    // Digits only: "-wal", "-shm" and "-3-wal" are companions, not copies.
    for (const QChar c : rest.mid(1))
        if (!c.isDigit())
            return std::nullopt;
    return ok && n > 0 ? std::optional(n) : std::nullopt;
}

bool removeCopy(const QByteArray& copy) {
    bool ok = true;
    for (const QByteArray& file : {copy, copy + "-wal", copy + "-shm"})
        if (::unlink(file.constData()) != 0 && errno != ENOENT)
            ok = false;
    return ok;
}

} // namespace detail_SqliteDatabase

bool isDamagedResult(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), health_(std::move(other.health_)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        health_ = std::move(other.health_);
    }
    return *this;
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<QString>& text) {
    return text ? bind(index, *text) : bindNull(index);
}

SqliteStatement& SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

int SqliteStatement::step() {
    if (!stmt_)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(stmt_);
    if (health_ && isDamagedResult(rc))
        health_->damaged = true;
    return rc;
}

bool SqliteStatement::stepOk() {
    const int rc = step();
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void SqliteStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t SqliteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string_view SqliteStatement::columnUtf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text)
        return {};
    return std::string_view(text, std::size_t(sqlite3_column_bytes(stmt_, column)));
}

bool SqliteStatement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::optional<QString> SqliteStatement::columnText(int column) const {
    if (columnIsNull(column))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column));
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

std::expected<SqliteDatabase, SqliteError> SqliteDatabase::connect(const QString& path, int busyTimeoutMs) {
    const QByteArray name = QFile::encodeName(path);
    // A new database file is created owner-only; SQLite gives its -wal/-shm companions the
    // database file's mode.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0)
        ::close(fd);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        name.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    SqliteDatabase db;
    db.db_.reset(raw);
    if (rc != SQLITE_OK)
        return std::unexpected(SqliteError{rc, raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString()});
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    db.path_ = path;
    return db;
}

std::expected<SqliteDatabase, SqliteError> SqliteDatabase::open(const QString& path, int busyTimeoutMs) {
    return connect(path, busyTimeoutMs);
}

std::expected<SqliteDatabase, SqliteError> SqliteDatabase::open(const QString& path,
                                                                SqliteOpenOptions options) {
    auto db = connect(path, options.busyTimeoutMs);
    if (!db) {
        if (!options.repairDamaged || !isDamagedResult(db.error().code))
            return db;
        db = SqliteDatabase();
        db->path_ = path;
    }
    db->options_ = std::move(options);
    if ((db->db_ && db->prepareConnection()) || !db->options_.repairDamaged)
        return db;
    if (!db->repair())
        return std::unexpected(SqliteError{SQLITE_CORRUPT, QStringLiteral("damaged database not replaced")});
    return db;
}

void SqliteDatabase::runSetup() {
    for (const QString& statement : options_.setup)
        exec(statement);
}

bool SqliteDatabase::prepareConnection() {
    // Reading the schema is what shows a file that is no database, or one cut short.
    settingUp_ = true;
    if (auto probe = prepare(QStringLiteral("SELECT count(*) FROM sqlite_schema;")))
        probe->step();
    if (!isDamaged())
        runSetup();
    settingUp_ = false;
    return !isDamaged();
}

bool SqliteDatabase::repair() {
    using detail_SqliteDatabase::moveAside;
    const QString fileName = QFileInfo(path_).fileName();
    db_.reset(); // statements still alive keep a closed connection until they are finalised
    const QByteArray name = QFile::encodeName(path_);
    const QStringList earlier = setAsideCopies(path_);
    const qint64 last =
        earlier.isEmpty() ? 0 : detail_SqliteDatabase::copyNumber(earlier.back(), fileName).value_or(0);
    const QString asideName = fileName + QStringLiteral(".corrupt-%1").arg(last + 1);
    const QByteArray aside = QFile::encodeName(QFileInfo(path_).dir().filePath(asideName));
    // The old write-ahead log must not meet the new file: SQLite would replay it.
    const bool moved = moveAside(name + "-wal", aside + "-wal") && moveAside(name, aside);
    ::unlink((name + "-shm").constData());
    ::unlink((aside + "-shm").constData());
    if (!moved) {
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("Beschädigte Datenbank %1 ließ sich nicht beiseitelegen.").arg(fileName);
        return false;
    }
    // The newest copies stay; what a damage long ago left goes.
    const QString folder = QFileInfo(path_).absolutePath();
    const QStringList copies = setAsideCopies(path_);
    for (qsizetype i = 0; i + kKeptSetAside < copies.size(); ++i)
        detail_SqliteDatabase::removeCopy(QFile::encodeName(folder + QLatin1Char('/') + copies[i]));
    auto fresh = connect(path_, options_.busyTimeoutMs);
    if (!fresh) {
        qCWarning(lcPersistence).noquote() << QStringLiteral("Datenbank %1 ließ sich nicht neu anlegen: %2")
                                                  .arg(fileName, fresh.error().message);
        return false;
    }
    db_ = std::move(fresh->db_);
    // Statements of the old file keep their own health; the new file starts sound.
    health_ = std::make_shared<SqliteStatement::Health>();
    ++repairs_;
    qCWarning(lcPersistence).noquote()
        << QStringLiteral("Beschädigte Datenbank %1 beiseitegelegt (%2) und neu angelegt.")
               .arg(fileName, asideName);
    settingUp_ = true;
    runSetup();
    settingUp_ = false;
    return true;
}

QStringList SqliteDatabase::setAsideCopies(const QString& path) {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    std::vector<std::pair<qint64, QString>> found;
    const QStringList entries = info.dir().entryList({fileName + QStringLiteral(".corrupt*")},
                                                     QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& entry : entries)
        if (const auto n = detail_SqliteDatabase::copyNumber(entry, fileName))
            found.emplace_back(*n, entry);
    std::sort(found.begin(), found.end());
    QStringList copies;
    for (const auto& [n, entry] : found)
        copies << entry;
    return copies;
}

bool SqliteDatabase::removeSetAside(const QString& path) {
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    bool ok = true;
    // Copies and their companions, also a companion whose copy is already gone.
    const QStringList entries = info.dir().entryList({fileName + QStringLiteral(".corrupt*")},
                                                     QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& entry : entries) {
        QString copy = entry;
        if (copy.endsWith(QLatin1String("-wal")) || copy.endsWith(QLatin1String("-shm")))
            copy.chop(4);
        if (!detail_SqliteDatabase::copyNumber(copy, fileName))
            continue;
        if (::unlink(QFile::encodeName(info.dir().filePath(entry)).constData()) != 0 && errno != ENOENT)
            ok = false;
    }
    return ok;
}

void SqliteDatabase::noteResult(int code) const {
    if (health_ && isDamagedResult(code))
        health_->damaged = true;
}

std::expected<SqliteStatement, SqliteError> SqliteDatabase::prepare(const QString& sql) {
    if (db_ && isDamaged() && options_.repairDamaged && !settingUp_ && sqlite3_get_autocommit(db_.get()))
        repair();
    if (!db_)
        return std::unexpected(SqliteError{SQLITE_MISUSE, QStringLiteral("no database")});
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_.get(), utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        noteResult(rc);
        return std::unexpected(SqliteError{rc, errorMessage()});
    }
    return SqliteStatement(stmt, health_);
}

bool SqliteDatabase::exec(const QString& sql) {
    auto stmt = prepare(sql);
    return stmt && stmt->stepOk();
}

std::int64_t SqliteDatabase::changes() const {
    return db_ ? sqlite3_changes64(db_.get()) : 0;
}

QString SqliteDatabase::errorMessage() const {
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_.get())) : QString();
}

std::optional<std::int64_t> SqliteDatabase::userVersion() {
    auto stmt = prepare(QStringLiteral("PRAGMA user_version;"));
    if (!stmt || stmt->step() != SQLITE_ROW)
        return std::nullopt;
    return stmt->columnInt64(0);
}

bool SqliteDatabase::setUserVersion(std::int64_t version) {
    return exec(QStringLiteral("PRAGMA user_version=%1;").arg(version));
}

} // namespace zv
