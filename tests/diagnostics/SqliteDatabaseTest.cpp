#include "persistence/SqliteDatabase.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace zv {

namespace detail_SqliteDatabaseTest {

const QString kSchema =
    QStringLiteral("CREATE TABLE IF NOT EXISTS t (id INTEGER PRIMARY KEY, x TEXT NOT NULL);");

SqliteOpenOptions repairing() {
    SqliteOpenOptions options;
    options.setup = {QStringLiteral("PRAGMA journal_mode=WAL;"), kSchema};
    options.repairDamaged = true;
    return options;
}

std::int64_t scalar(SqliteDatabase& db, const QString& sql) {
    auto s = db.prepare(sql);
    return s && s->step() == 100 ? s->columnInt64(0) : -1;
}

// A healthy file of many pages: the schema on the first, rows far behind it.
void writeDatabase(const QString& path) {
    auto db = SqliteDatabase::open(path, repairing());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("BEGIN;")));
    auto insert = db->prepare(QStringLiteral("INSERT INTO t (x) VALUES (?);"));
    ASSERT_TRUE(insert);
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(insert->bind(1, QString(500, QLatin1Char('a' + i % 26))).stepDone());
        insert->reset();
    }
    ASSERT_TRUE(db->exec(QStringLiteral("COMMIT;")));
    ASSERT_TRUE(db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")));
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace detail_SqliteDatabaseTest

// A file that is not a database, one cut short and one with a page of garbage: each is moved aside
// and replaced by a fresh file, whether the damage shows on open or on a later statement.
TEST(SqliteDatabase, ADamagedFileIsMovedAsideAndCreatedAfresh) {
    using namespace detail_SqliteDatabaseTest;
    struct Case {
        const char* name;
        std::function<void(const QString&)> damage;
        bool seenOnOpen;
    };
    const Case cases[] = {
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(8192, 'x'));
         },
         true},
        {"cut short",
         [](const QString& path) {
             writeDatabase(path);
             ASSERT_TRUE(QFile::resize(path, 4096 * 10));
         },
         true},
        {"garbage page",
         [](const QString& path) {
             writeDatabase(path);
             overwrite(path, 4096 * 20, QByteArray(4096, '\xA5'));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::logs().clear();
        const QString path = test::makeTempDir(QStringLiteral("sqlite")) + QStringLiteral("/data.sqlite");
        c.damage(path);
        const QByteArray damaged = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        auto db = SqliteDatabase::open(path, repairing());
        ASSERT_TRUE(db);
        EXPECT_EQ(db->repairs(), c.seenOnOpen ? 1 : 0);
        if (!c.seenOnOpen) {
            // The statement that meets the damage fails; the next one runs on the fresh file.
            auto s = db->prepare(QStringLiteral("SELECT sum(length(x)) FROM t;"));
            ASSERT_TRUE(s);
            EXPECT_FALSE(s->stepOk());
            EXPECT_TRUE(db->isDamaged());
        }
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT count(*) FROM t;")), 0);
        EXPECT_EQ(db->repairs(), 1);
        EXPECT_FALSE(db->isDamaged());
        EXPECT_TRUE(db->exec(QStringLiteral("INSERT INTO t (x) VALUES ('neu');")));
        EXPECT_EQ(scalar(*db, QStringLiteral("SELECT count(*) FROM t;")), 1);

        QFile aside(path + QStringLiteral(".corrupt-1"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damaged);
        EXPECT_TRUE(test::logs().contains(
            QStringLiteral("Persistence"),
            QStringLiteral("Beschädigte Datenbank data.sqlite beiseitegelegt (data.sqlite.corrupt-1)")));
    }
}

TEST(SqliteDatabase, WithoutRepairDamageIsOnlyReported) {
    using namespace detail_SqliteDatabaseTest;
    const QString path = test::makeTempDir(QStringLiteral("sqlite")) + QStringLiteral("/data.sqlite");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    auto db = SqliteDatabase::open(path, SqliteOpenOptions{});
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->isDamaged());
    auto s = db->prepare(kSchema);
    ASSERT_FALSE(s);
    EXPECT_TRUE(isDamagedResult(s.error().code));
    EXPECT_EQ(db->repairs(), 0);
    EXPECT_TRUE(SqliteDatabase::setAsideCopies(path).isEmpty());
    EXPECT_EQ(QFile(path).size(), 8192);
}

// Every damage keeps its own copy: a later one never overwrites an earlier. The newest few stay;
// older ones, the single copy of earlier versions included, go, and so does all of it on request.
TEST(SqliteDatabase, EachRepairKeepsItsOwnCopyAndOnlyTheNewestFewStay) {
    using namespace detail_SqliteDatabaseTest;
    const QString dir = test::makeTempDir(QStringLiteral("sqlite"));
    const QString path = dir + QStringLiteral("/data.sqlite");
    const auto junk = [](int n) { return QByteArray(8192, char('a' + n)); };
    for (const QString& earlier : {QStringLiteral(".corrupt"), QStringLiteral(".corrupt-wal")}) {
        QFile file(path + earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk(0));
    }
    for (int n = 1; n <= 5; ++n) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(junk(n));
        }
        auto db = SqliteDatabase::open(path, repairing());
        ASSERT_TRUE(db);
        EXPECT_EQ(db->repairs(), 1);
    }
    const QStringList copies = SqliteDatabase::setAsideCopies(path);
    EXPECT_EQ(copies,
              (QStringList{QStringLiteral("data.sqlite.corrupt-3"), QStringLiteral("data.sqlite.corrupt-4"),
                           QStringLiteral("data.sqlite.corrupt-5")}));
    for (int n = 3; n <= 5; ++n) {
        QFile copy(path + QStringLiteral(".corrupt-%1").arg(n));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), junk(n));
    }
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".corrupt-wal")));
    // Not ours: left alone.
    QFile other(dir + QStringLiteral("/data.sqlite.corrupted-notes"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    EXPECT_TRUE(SqliteDatabase::removeSetAside(path));
    EXPECT_TRUE(SqliteDatabase::setAsideCopies(path).isEmpty());
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("data.sqlite.*")}, QDir::Files),
              QStringList{QStringLiteral("data.sqlite.corrupted-notes")});
}

// Damage met inside a transaction waits for its end: the owner's ROLLBACK still reaches the file
// it began on, and the repair follows on the next statement.
TEST(SqliteDatabase, RepairWaitsForTheOpenTransaction) {
    using namespace detail_SqliteDatabaseTest;
    const QString path = test::makeTempDir(QStringLiteral("sqlite")) + QStringLiteral("/data.sqlite");
    writeDatabase(path);
    overwrite(path, 4096 * 20, QByteArray(4096, '\xA5'));
    auto db = SqliteDatabase::open(path, repairing());
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(QStringLiteral("BEGIN;")));
    EXPECT_FALSE(db->exec(QStringLiteral("SELECT sum(length(x)) FROM t;")));
    ASSERT_TRUE(db->isDamaged());
    EXPECT_TRUE(db->exec(QStringLiteral("ROLLBACK;")));
    EXPECT_EQ(db->repairs(), 0);
    EXPECT_EQ(scalar(*db, QStringLiteral("SELECT count(*) FROM t;")), 0);
    EXPECT_EQ(db->repairs(), 1);
}

} // namespace zv
