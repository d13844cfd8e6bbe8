#include "diagnostics/TelemetryBuffer.h"

#include "foundation/UserDefaults.h"
#include "persistence/SqliteDatabase.h"
#include "support/StoreFailureCounter.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

namespace zv {

namespace detail_TelemetryBufferTest {

TelemetryEnvelope smallEnvelope() {
    TelemetryEnvelope e;
    e.appVersion = e.build = e.osVersion = e.hwModel = e.installID = QStringLiteral("1");
    return e;
}

struct BufferFixture : ::testing::Test {
    QString dir = test::makeTempDir(QStringLiteral("buffer"));
    QString dbPath = dir + QStringLiteral("/dq.sqlite");
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(dir + QStringLiteral("/defaults"));
    test::StoreFailureCounter selfFailures;
    std::shared_ptr<TelemetryBuffer> buffer = make(dbPath);

    std::shared_ptr<TelemetryBuffer> make(const QString& path) {
        TelemetryBuffer::Config c;
        c.path = path;
        c.defaults = defaults;
        c.appVersion = QStringLiteral("2.4.0");
        return TelemetryBuffer::create(std::move(c), selfFailures);
    }

    std::int64_t now() const { return TelemetryBuffer::nowMs(); }

    // Inserts one event and waits for its outcome; true when it was stored.
    bool insert(std::int64_t ts, const QString& fields = QStringLiteral("a=b1"),
                TelemetryEnvelope env = smallEnvelope()) {
        auto stored = std::make_shared<std::optional<bool>>();
        buffer->insertEvent(
            ts, 7, 21, fields, std::move(env), [stored] { *stored = true; }, [stored] { *stored = false; });
        buffer->sync([] {});
        return stored->value_or(false);
    }

    // Fills the event table directly, fast, inside one transaction.
    void fill(int rows, std::int64_t ts, const QString& fields) {
        buffer->sync([&] {
            SqliteDatabase& db = *buffer->database();
            db.exec(QStringLiteral("BEGIN;"));
            auto s = db.prepare(QStringLiteral("INSERT INTO ev (seq,ts,cat,code,f,av,bld,os,hw,iid) VALUES "
                                               "(0,?,7,21,?,'1','1','1','1','1');"));
            for (int i = 0; i < rows; ++i) {
                s->bind(1, ts).bind(2, fields).step();
                s->reset();
            }
            db.exec(QStringLiteral("COMMIT;"));
        });
    }

    std::int64_t scalar(const QString& sql) {
        return buffer
            ->sync([&] {
                auto s = buffer->database()->prepare(sql);
                return s && s->step() == 100 ? s->columnInt64(0) : -1;
            })
            .value_or(-1);
    }
    std::int64_t meta(const char* key) {
        return buffer->sync([&] { return buffer->metaValue(QString::fromLatin1(key)); }).value_or(-1);
    }
};

} // namespace detail_TelemetryBufferTest

using detail_TelemetryBufferTest::BufferFixture;

TEST_F(BufferFixture, StoresRowsWithRisingSequenceThatSurvivesAWipe) {
    TelemetryEnvelope env = detail_TelemetryBufferTest::smallEnvelope();
    env.userID = QStringLiteral("42");
    env.mode = QString(); // present but empty stays present
    ASSERT_TRUE(insert(now(), QStringLiteral("outcome=ssuccess;stage=sinsert"), env));
    ASSERT_TRUE(insert(now() + 1));
    auto rows = buffer->sync([&] { return buffer->fetchEvents(10); }).value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].seq, 0);
    EXPECT_EQ(rows[1].seq, 1);
    EXPECT_EQ(rows[0].fields, QStringLiteral("outcome=ssuccess;stage=sinsert"));
    EXPECT_EQ(rows[0].envelope, env);
    EXPECT_EQ(rows[0].cat, 7);
    EXPECT_EQ(rows[0].code, 21);
    EXPECT_FALSE(rows[1].envelope.userID.has_value());

    buffer->increment(TelemetryCounter::appStart);
    buffer->insertSettings(QStringLiteral("ff"), now(), QStringLiteral("{}"), 0, {});
    buffer->setLastRejectCode(400);
    EXPECT_TRUE(buffer->wipe());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ev;")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cnt;")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cfg;")), 0);
    EXPECT_EQ(meta("last_reject_code"), 0);
    ASSERT_TRUE(insert(now()));
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchEvents(10); }).value().front().seq, 2);
}

TEST_F(BufferFixture, PrunesByRowCountAndCountsTheOverflow) {
    fill(2000, now(), QStringLiteral("x"));
    const std::int64_t firstId = scalar(QStringLiteral("SELECT MIN(id) FROM ev;"));
    ASSERT_TRUE(insert(now()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ev;")), 2000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MIN(id) FROM ev;")), firstId + 1);
    EXPECT_EQ(meta("overflow_dropped"), 1);

    buffer->sync([&] { buffer->acknowledgeSelfStatus(5); });
    buffer->sync(
        [&] { buffer->database()->exec(QStringLiteral("UPDATE meta SET v=7 WHERE k='overflow_dropped';")); });
    buffer->sync([&] { buffer->acknowledgeSelfStatus(5); });
    EXPECT_EQ(buffer->sync([&] { return buffer->selfStatus(); }).value(),
              (std::pair<std::int64_t, std::int64_t>{2, 0}));
}

TEST_F(BufferFixture, PrunesByEstimatedBytes) {
    // Every row is estimated at 5 envelope bytes + 64 + its fields: 5000 bytes per row.
    const QString fields(4931, QLatin1Char('f'));
    fill(999, now(), fields);
    ASSERT_TRUE(insert(now(), fields));
    // ceil(1000 * (5000000 - 4194304) / 5000000) = 162
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ev;")), 838);
    EXPECT_EQ(meta("overflow_dropped"), 162);
}

TEST_F(BufferFixture, PrunesOldEventsAndCountersWithoutCountingThem) {
    const std::int64_t day = TelemetryBuffer::kDayMs;
    fill(3, now() - 31 * day, QStringLiteral("old"));
    buffer->sync([&] {
        buffer->database()->exec(
            QStringLiteral("INSERT INTO cnt VALUES (%1,'2.4.0','app_start',4);").arg(now() / day - 31));
    });
    ASSERT_TRUE(insert(now() - 29 * day));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ev;")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cnt;")), 0);
    EXPECT_EQ(meta("overflow_dropped"), 0);
}

TEST_F(BufferFixture, CountsPerDayAndHandsOutOnlyCompletedDays) {
    for (int i = 0; i < 3; ++i)
        buffer->increment(TelemetryCounter::audioCloseOK);
    buffer->increment(TelemetryCounter::appStart);
    EXPECT_TRUE(buffer->sync([&] { return buffer->pendingCounters(); }).value().empty());

    test::scheduler().advance(std::chrono::hours(24));
    buffer->increment(TelemetryCounter::appStart); // the new day's row stays back
    const auto rows = buffer->sync([&] { return buffer->pendingCounters(); }).value();
    const std::int64_t yesterday = now() / TelemetryBuffer::kDayMs - 1;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].day, yesterday);
    EXPECT_EQ(rows[0].ver, QStringLiteral("2.4.0"));
    std::map<QString, std::int64_t> byName;
    for (const auto& r : rows)
        byName[r.name] = r.n;
    EXPECT_EQ(byName[QStringLiteral("audio_close_ok")], 3);
    EXPECT_EQ(byName[QStringLiteral("app_start")], 1);

    // What was sent goes; a count that grew after the read keeps the difference.
    buffer->sync([&] {
        buffer->database()->exec(
            QStringLiteral("UPDATE cnt SET n=n+2 WHERE name='app_start' AND day=%1;").arg(yesterday));
    });
    buffer->deleteCounters(rows);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cnt;")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT n FROM cnt WHERE name='app_start' AND day=%1;").arg(yesterday)),
              2);
}

TEST_F(BufferFixture, SettingsSnapshotsRefuseRepeatsAndKeepTheirByteBudget) {
    std::vector<bool> results;
    auto store = [&](const QString& fp, const QString& body, std::int64_t interval) {
        buffer->insertSettings(fp, now(), body, interval, [&](bool stored) { results.push_back(stored); });
        buffer->sync([] {});
    };
    const std::int64_t hour = 3600000;
    store(QStringLiteral("00ff"), QStringLiteral("{\"a\":1}"), hour);
    store(QStringLiteral("+FF"), QStringLiteral("{\"a\":1}"), hour); // the same number
    test::scheduler().advance(std::chrono::hours(2));
    store(QStringLiteral("ff"), QStringLiteral("{\"a\":1}"), hour);
    EXPECT_EQ(results, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(meta("cfg_fp"), 255);

    // 200000 + 200000 + 200000 passes 524288: the oldest of those goes, with everything older.
    const QString big(200000, QLatin1Char('x'));
    for (int i = 0; i < 3; ++i)
        store(QString::number(i + 1), big, 0);
    auto rows = buffer->sync([&] { return buffer->fetchSettings(20); }).value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].body.size(), 200000);

    store(QStringLiteral("9"), QString(524289, QLatin1Char('y')), 0); // alone over the budget
    EXPECT_TRUE(buffer->sync([&] { return buffer->fetchSettings(20); }).value().empty());
}

TEST_F(BufferFixture, AnUnopenableDatabaseDropsEventsAndIsReportedAfterRecovery) {
    buffer = make(dir); // a folder cannot be opened as a database
    EXPECT_FALSE(insert(now()));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Telemetry"),
                                      QStringLiteral("Telemetrie-Puffer konnte nicht geöffnet werden.")));
    EXPECT_EQ(defaults->boolValue(QLatin1String(TelemetryBuffer::kSelfFailKey)), true);
    EXPECT_TRUE(buffer->sync([&] { return buffer->fetchEvents(10); }).value().empty());
    EXPECT_FALSE(buffer->wipe()); // a folder cannot be removed as a file

    buffer = make(dbPath); // the next run
    ASSERT_TRUE(insert(now()));
    EXPECT_EQ(selfFailures.reports.load(), 1);
    EXPECT_EQ(defaults->boolValue(QLatin1String(TelemetryBuffer::kSelfFailKey)), false);
    ASSERT_TRUE(insert(now()));
    EXPECT_EQ(selfFailures.reports.load(), 1);
}

TEST_F(BufferFixture, ADamagedDatabaseIsReplacedAndStoringGoesOn) {
    const QString damaged = test::makeTempDir(QStringLiteral("damaged")) + QStringLiteral("/dq.sqlite");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a database, or what is left of one");
    }
    buffer = make(damaged);
    ASSERT_TRUE(insert(now()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ev;")), 1);
    EXPECT_TRUE(QFile::exists(damaged + QStringLiteral(".corrupt-1")));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Persistence"),
                                      QStringLiteral("Beschädigte Datenbank dq.sqlite beiseitegelegt")));
    EXPECT_FALSE(test::logs().contains(QStringLiteral("Telemetry"),
                                       QStringLiteral("Telemetrie-Puffer konnte nicht geöffnet werden.")));

    EXPECT_TRUE(buffer->wipe()); // what was set aside goes with the rest
    EXPECT_TRUE(SqliteDatabase::setAsideCopies(damaged).isEmpty());
}

TEST_F(BufferFixture, WipeWithoutDatabaseRemovesTheFiles) {
    buffer = make(QString()); // path cannot be resolved
    EXPECT_FALSE(buffer->wipe());
    buffer = make(dir + QStringLiteral("/sub/none.sqlite")); // parent missing: cannot open
    buffer->sync([] {});
    EXPECT_TRUE(buffer->wipe()); // nothing there to remove
}

TEST_F(BufferFixture, DatabaseFilesArePrivate) {
    ASSERT_TRUE(insert(now()));
    EXPECT_EQ(QFile(dbPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(buffer
                  ->sync([&] {
                      auto s = buffer->database()->prepare(QStringLiteral("PRAGMA journal_mode;"));
                      s->step();
                      return s->columnText(0).value_or(QString());
                  })
                  .value(),
              QStringLiteral("wal"));
}

} // namespace zv
