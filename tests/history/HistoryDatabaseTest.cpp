#include "history/HistoryDatabase.h"

#include "base/ReferenceDate.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace zv {

namespace detail_HistoryDatabaseTest {

DictationRecord entry(const QString& id, std::int64_t unixSeconds, const QString& text,
                      qint64 durationMS = 2000, std::optional<QString> module = std::nullopt) {
    DictationRecord r;
    r.id = id;
    r.createdAt = WallTime(std::chrono::seconds(unixSeconds));
    r.durationMS = durationMS;
    r.finalText = text;
    r.rawText = text + QStringLiteral(" roh");
    r.enhancement = EnhancementLevel::full;
    r.wordCount = text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    r.charCount = text.size();
    r.moduleSlug = std::move(module);
    r.audioURL = QStringLiteral("/a/%1.m4a").arg(id);
    return r;
}

// A second connection straight to the file, outside the database queue.
struct Raw {
    explicit Raw(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &db); }
    ~Raw() { sqlite3_close(db); }
    bool exec(const QString& sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QStringList column(const QString& sql, int col = 0) {
        QStringList out;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* db = nullptr;
};

template <class F> auto onQueue(HistoryDatabase& db, F fn) {
    return *db.queue()->sync([&] { return fn(db); });
}

} // namespace detail_HistoryDatabaseTest

TEST(HistoryDatabase, FreshFileHasTheSchemaColumnOrderTriggersAndOneTotalsRow) {
    using namespace detail_HistoryDatabaseTest;
    const QString path = QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite"));
    auto opened = HistoryDatabase::open(path);
    ASSERT_TRUE(opened.database);
    EXPECT_FALSE(opened.issue);
    opened.database.reset();

    Raw raw(path);
    EXPECT_EQ(raw.column(QStringLiteral("PRAGMA user_version;")), QStringList{QStringLiteral("13")});
    EXPECT_EQ(raw.column(QStringLiteral("PRAGMA journal_mode;")), QStringList{QStringLiteral("wal")});
    EXPECT_EQ(
        raw.column(QStringLiteral("PRAGMA table_info(dictation);"), 1).join(QLatin1Char(',')),
        QStringLiteral("id,created_at,duration_ms,final_text,raw_text,enhancement,word_count,char_count,"
                       "audio_url,account_id,prefer_raw,is_medical,shadow_text,module_slug,live_provider,"
                       "shadow_provider,multilingual_detected,raw_anchored,source_dictation_id,engine_raw,"
                       "shadow_pre,ai_fresh_main,ai_fresh_shadow,translation_target,audio_metrics,is_note"));
    EXPECT_EQ(raw.column(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='trigger' ORDER BY name;"))
                  .join(QLatin1Char(',')),
              QStringLiteral("dictation_ad,dictation_ai,dictation_au"));
    EXPECT_EQ(raw.column(QStringLiteral(
                  "SELECT id||':'||total_sessions||total_words||total_chars||total_seconds FROM "
                  "lifetime_stats;")),
              QStringList{QStringLiteral("0:0000")});
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// A version 7 file with rows (and one later column already there from an interrupted run) keeps
// its rows and gains the missing columns in order.
TEST(HistoryDatabase, OlderVersionIsMigratedWithItsRows) {
    using namespace detail_HistoryDatabaseTest;
    const QString path = QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite"));
    {
        Raw raw(path);
        ASSERT_TRUE(raw.exec(QStringLiteral(
            "CREATE TABLE dictation (id TEXT PRIMARY KEY, created_at INTEGER NOT NULL, duration_ms INTEGER "
            "NOT NULL,"
            " final_text TEXT NOT NULL, raw_text TEXT NOT NULL, enhancement TEXT NOT NULL, word_count "
            "INTEGER NOT "
            "NULL, char_count INTEGER NOT NULL, audio_url TEXT, account_id TEXT, prefer_raw INTEGER NOT NULL "
            "DEFAULT"
            " 0, is_medical INTEGER NOT NULL DEFAULT 0, shadow_text TEXT, module_slug TEXT, live_provider "
            "TEXT, "
            "shadow_provider TEXT, multilingual_detected INTEGER NOT NULL DEFAULT 0, source_dictation_id "
            "TEXT);"
            "INSERT INTO "
            "dictation(id,created_at,duration_ms,final_text,raw_text,enhancement,word_count,char_count,"
            "prefer_raw) VALUES ('A',100,1000,'Grüße aus Köln','gruesse','minimal_x',3,14,1);"
            "PRAGMA user_version=7;")));
    }
    auto opened = HistoryDatabase::open(path);
    ASSERT_TRUE(opened.database);
    auto& db = *opened.database;
    const auto page = onQueue(db, [](HistoryDatabase& d) { return d.recentPage(std::nullopt, 50); });
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].finalText, QStringLiteral("gruesse")); // prefer_raw shows the raw text
    EXPECT_EQ(page[0].enhancement, EnhancementLevel::light);
    // The old file had no FTS index: the script creates it empty; rows written later are found.
    onQueue(db, [](HistoryDatabase& d) {
        return d.record(entry(QStringLiteral("B"), 200, QStringLiteral("Ärztebrief")), true, {}, {}, {},
                        true);
    });
    EXPECT_EQ(
        onQueue(db,
                [](HistoryDatabase& d) { return d.search(d.matchExpression(QStringLiteral("ärzte")), 50); })
            .size(),
        1u);
    opened.database.reset();
    Raw raw(path);
    EXPECT_EQ(raw.column(QStringLiteral("PRAGMA user_version;")), QStringList{QStringLiteral("13")});
    EXPECT_EQ(
        raw.column(QStringLiteral("PRAGMA table_info(dictation);"), 1).mid(17).join(QLatin1Char(',')),
        QStringLiteral("source_dictation_id,raw_anchored,engine_raw,shadow_pre,ai_fresh_main,ai_fresh_shadow,"
                       "translation_target,audio_metrics,is_note"));
}

TEST(HistoryDatabase, JunkFileIsBackedUpWithADatedNameAndReplaced) {
    const QString dir = test::makeTempDir();
    const QString path = QDir(dir).filePath(QStringLiteral("history.sqlite"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    auto opened = HistoryDatabase::open(path);
    ASSERT_TRUE(opened.database);
    EXPECT_EQ(opened.issue, HistoryDatabase::StorageIssue::recoveredAfterReset);
    const auto copies = HistoryDatabase::listBrokenCopies(dir, path);
    ASSERT_TRUE(copies);
    QStringList names;
    for (const QString& c : *copies)
        names << QFileInfo(c).fileName();
    names.sort();
    // The test clock stands at 2026-01-01T00:00Z; TZ is pinned by the test main.
    const QString stamp =
        QDateTime::fromSecsSinceEpoch(1767225600).toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    EXPECT_EQ(names, QStringList({QStringLiteral("history.sqlite.defekt-") + stamp}));
    auto& db = *opened.database;
    EXPECT_TRUE(detail_HistoryDatabaseTest::onQueue(db, [](HistoryDatabase& d) {
                    return d.recentPage(std::nullopt, 50);
                }).empty());
    // While a copy lies there, no recording may be judged orphaned.
    EXPECT_FALSE(
        detail_HistoryDatabaseTest::onQueue(db, [](HistoryDatabase& d) { return d.allAudioURLs(); }));

    // Copies of other files are neither listed nor removed.
    QFile other(QDir(dir).filePath(QStringLiteral("other.sqlite.defekt-1")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_TRUE(HistoryDatabase::removeBrokenCopies(path));
    EXPECT_TRUE(other.exists());
    EXPECT_TRUE(HistoryDatabase::listBrokenCopies(dir, path)->isEmpty());
}

// Damage to the schema text in page 1 (what SQLite reads before any statement): the file is set
// aside as it is, and the rows SQLite can still read come back into the fresh file.
TEST(HistoryDatabase, DamagedSchemaTextIsSetAsideAndTheReadableRowsAreKept) {
    using namespace detail_HistoryDatabaseTest;
    struct Case {
        const char* name;
        QByteArray at; // the damage starts where this text does; empty: at the schema's page header
        bool rowsKept;
    };
    const Case cases[] = {
        {"the table's own definition", "CREATE TABLE dictation", true},
        {"a trigger's definition", "CREATE TRIGGER dictation_au", true},
        {"the index's definition", "CREATE INDEX idx_dictation_created", true},
        {"the schema page's header", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = test::makeTempDir();
        const QString path = QDir(dir).filePath(QStringLiteral("history.sqlite"));
        {
            auto opened = HistoryDatabase::open(path);
            ASSERT_TRUE(opened.database);
            onQueue(*opened.database, [](HistoryDatabase& d) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_TRUE(d.record(entry(QStringLiteral("E%1").arg(i), 100 + i,
                                               QStringLiteral("Arztbrief Nummer %1").arg(i)),
                                         true, {}, {}, {}, true));
                return 0;
            });
        }
        QByteArray damaged;
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            damaged = f.readAll();
            const qsizetype at = c.at.isEmpty() ? 100 : damaged.indexOf(c.at);
            ASSERT_GE(at, 0);
            ASSERT_LT(at + 40, 4096); // page 1
            damaged.replace(at, 40, QByteArray(40, '\x5a'));
            f.seek(0);
            f.write(damaged);
        }

        auto opened = HistoryDatabase::open(path);
        ASSERT_TRUE(opened.database);
        EXPECT_EQ(opened.issue, HistoryDatabase::StorageIssue::recoveredAfterReset);
        const auto copies = HistoryDatabase::listBrokenCopies(dir, path);
        ASSERT_TRUE(copies);
        ASSERT_EQ(copies->size(), 1);
        QFile copy(copies->front());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damaged);
        EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.salvage*")}, QDir::Files), QStringList());

        auto& db = *opened.database;
        const auto page = onQueue(db, [](HistoryDatabase& d) { return d.recentPage(std::nullopt, 50); });
        const auto found = onQueue(db, [](HistoryDatabase& d) {
            return d.search(d.matchExpression(QStringLiteral("arztbrief")), 50);
        });
        const LifetimeStats totals = onQueue(db, [](HistoryDatabase& d) { return d.lifetime(); });
        if (c.rowsKept) {
            ASSERT_EQ(page.size(), 3u);
            EXPECT_EQ(page[0].id, QStringLiteral("E2"));
            EXPECT_EQ(page[0].finalText, QStringLiteral("Arztbrief Nummer 2"));
            EXPECT_EQ(page[0].audioURL, QStringLiteral("/a/E2.m4a"));
            EXPECT_EQ(found.size(), 3u); // the full-text index is built anew
            EXPECT_EQ(totals.sessions, 3);
            EXPECT_TRUE(test::logs().contains(QStringLiteral("History"),
                                              QStringLiteral("3 Einträge aus der beschädigten Datei")));
        } else {
            EXPECT_TRUE(page.empty());
            EXPECT_EQ(totals, LifetimeStats{});
        }
        opened.database.reset();
        // The fresh file is sound: the next start opens it without an issue.
        auto again = HistoryDatabase::open(path);
        ASSERT_TRUE(again.database);
        EXPECT_FALSE(again.issue);
        EXPECT_EQ(onQueue(*again.database, [](HistoryDatabase& d) { return d.recentPage(std::nullopt, 50); })
                      .size(),
                  page.size());
    }
}

// A row written by another program or left by damage can hold any number as its time: it still
// shows, at the bound of the range every stored date is held to, and so do the others.
TEST(HistoryDatabase, RowsWithTimesBeyondTheRangeStillShow) {
    using namespace detail_HistoryDatabaseTest;
    const QString path = QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite"));
    auto opened = HistoryDatabase::open(path);
    ASSERT_TRUE(opened.database);
    auto& db = *opened.database;
    onQueue(db, [](HistoryDatabase& d) {
        return d.record(entry(QStringLiteral("N"), 1767225600, QStringLiteral("heute")), true, {}, {}, {},
                        true);
    });
    {
        Raw raw(path);
        for (const char* row : {"'F', 100000000000", "'P', -100000000000"})
            ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO dictation(id,created_at,duration_ms,final_text,"
                                                "raw_text,enhancement,word_count,char_count) "
                                                "VALUES (%1,0,'t','t','none',1,1);")
                                     .arg(QLatin1String(row))));
    }
    const auto page = onQueue(db, [](HistoryDatabase& d) { return d.recentPage(std::nullopt, 50); });
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].id, QStringLiteral("F"));
    EXPECT_EQ(page[0].createdAt, kLatestWallTime);
    EXPECT_EQ(page[1].createdAt, WallTime(std::chrono::seconds(1767225600)));
    EXPECT_EQ(page[2].id, QStringLiteral("P"));
    EXPECT_EQ(page[2].createdAt, kEarliestWallTime);
}

// Busy is not broken: a file another connection holds locked stays where it is.
TEST(HistoryDatabase, WriteLockedFileIsLeftInPlaceAndUnavailable) {
    using namespace detail_HistoryDatabaseTest;
    const QString dir = test::makeTempDir();
    const QString path = QDir(dir).filePath(QStringLiteral("history.sqlite"));
    Raw other(path);
    ASSERT_TRUE(
        other.exec(QStringLiteral("CREATE TABLE keep(x); INSERT INTO keep VALUES (1); BEGIN EXCLUSIVE;"
                                  "INSERT INTO keep VALUES (2);")));
    auto opened = HistoryDatabase::open(path, /*busyTimeoutMs=*/0);
    EXPECT_FALSE(opened.database);
    EXPECT_EQ(opened.issue, HistoryDatabase::StorageIssue::unavailable);
    EXPECT_TRUE(HistoryDatabase::listBrokenCopies(dir, path)->isEmpty());
    ASSERT_TRUE(other.exec(QStringLiteral("COMMIT;")));
    EXPECT_EQ(other.column(QStringLiteral("SELECT count(*) FROM keep;")), QStringList{QStringLiteral("2")});
}

TEST(HistoryDatabase, MissingFolderOrNoLocationIsUnavailable) {
    EXPECT_EQ(HistoryDatabase::open(std::nullopt).issue, HistoryDatabase::StorageIssue::unavailable);
    const QString path = test::makeTempDir() + QStringLiteral("/gone/history.sqlite");
    auto opened = HistoryDatabase::open(path);
    EXPECT_FALSE(opened.database);
    EXPECT_EQ(opened.issue, HistoryDatabase::StorageIssue::unavailable);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(HistoryDatabase, RecordCountsTotalsAndNotes) {
    using namespace detail_HistoryDatabaseTest;
    auto opened = HistoryDatabase::open(QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite")));
    ASSERT_TRUE(opened.database);
    auto& db = *opened.database;
    onQueue(db, [](HistoryDatabase& d) {
        EXPECT_TRUE(d.record(entry(QStringLiteral("A"), 100, QStringLiteral("Grüße aus München"), 1999), true,
                             {}, {}, {}, true));
        EXPECT_TRUE(d.record(entry(QStringLiteral("B"), 101, QStringLiteral("nur gezählt"), 999), false, {},
                             {}, {}, true));
        EXPECT_TRUE(d.record(entry(QStringLiteral("C"), 102, QStringLiteral("eine Notiz über Straßen"), 5000),
                             true, {}, {}, {}, false));
        // A duplicate id fails and leaves the totals alone.
        EXPECT_FALSE(d.record(entry(QStringLiteral("A"), 103, QStringLiteral("doppelt"), 9000), true, {}, {},
                              {}, true));
        return 0;
    });
    EXPECT_TRUE(test::logs().contains(QStringLiteral("History"), QStringLiteral("insert fehlgeschlagen")));
    const LifetimeStats totals = onQueue(db, [](HistoryDatabase& d) { return d.lifetime(); });
    EXPECT_EQ(totals, (LifetimeStats{2, 5, 28, 1}));
    const auto page = onQueue(db, [](HistoryDatabase& d) { return d.recentPage(std::nullopt, 50); });
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].id, QStringLiteral("C")); // notes are listed
    EXPECT_EQ(page[1].finalText, QStringLiteral("Grüße aus München"));
    EXPECT_EQ(page[1].rawDiffersFromFinal, true);
    // ...but never found.
    EXPECT_TRUE(onQueue(db, [](HistoryDatabase& d) {
                    return d.search(d.matchExpression(QStringLiteral("Straßen")), 50);
                }).empty());
    const auto found = onQueue(
        db, [](HistoryDatabase& d) { return d.search(d.matchExpression(QStringLiteral("grü mün")), 50); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, QStringLiteral("A"));
    EXPECT_EQ(onQueue(db, [](HistoryDatabase& d) { return d.contains(QStringLiteral("A")); }), true);
    EXPECT_EQ(onQueue(db, [](HistoryDatabase& d) { return d.contains(QStringLiteral("Z")); }), false);
}

TEST(HistoryDatabase, MatchExpressionKeepsOnlyAlphanumericPieces) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Ärzte-Brief, Seite 12"), QStringLiteral("\"Ärzte\"* \"Brief\"* \"Seite\"* \"12\"*")},
        {QStringLiteral(" -- . - "), QString()},
        {QStringLiteral("a\"b* OR NEAR(c)"), QStringLiteral("\"a\"* \"b\"* \"OR\"* \"NEAR\"* \"c\"*")},
        {QStringLiteral("naïve café"), QStringLiteral("\"naïve\"* \"café\"*")},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HistoryDatabase::matchExpression(text), expected) << text.toStdString();
}

TEST(HistoryDatabase, PagesContinueAfterTheCursorWithinOneSecond) {
    using namespace detail_HistoryDatabaseTest;
    auto opened = HistoryDatabase::open(QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite")));
    auto& db = *opened.database;
    onQueue(db, [](HistoryDatabase& d) {
        for (const QString& id :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
            d.record(entry(id, 500, QStringLiteral("x")), true, {}, {}, {}, true);
        d.record(entry(QStringLiteral("E"), 400, QStringLiteral("x")), true, {}, {}, {}, true);
        return 0;
    });
    const auto first = onQueue(db, [](HistoryDatabase& d) { return d.recentPage(std::nullopt, 2); });
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].id + first[1].id, QStringLiteral("DC"));
    const HistoryDatabase::PageCursor cursor{first[1].createdAt, first[1].id};
    const auto next = onQueue(db, [&](HistoryDatabase& d) { return d.recentPage(cursor, 5); });
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[0].id + next[1].id + next[2].id, QStringLiteral("BAE"));
}

TEST(HistoryDatabase, DeleteAndPurgeReportTheRecordingsOfRemovedRows) {
    using namespace detail_HistoryDatabaseTest;
    auto opened = HistoryDatabase::open(QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite")));
    auto& db = *opened.database;
    onQueue(db, [](HistoryDatabase& d) {
        d.record(entry(QStringLiteral("A"), 100, QStringLiteral("a")), true, {}, {}, {}, true);
        d.record(entry(QStringLiteral("B"), 100, QStringLiteral("b"), 1000, QStringLiteral("radiologie")),
                 true, {}, {}, {}, true);
        d.record(entry(QStringLiteral("C"), 100, QStringLiteral("c"), 1000, QStringLiteral("kardio")), true,
                 {}, {}, {}, true);
        d.record(entry(QStringLiteral("D"), 200, QStringLiteral("d")), true, {}, {}, {}, true);
        d.record(entry(QStringLiteral("E"), 50, QStringLiteral("e")), true, {}, {}, {}, true);
        return 0;
    });
    const auto deleted = onQueue(db, [](HistoryDatabase& d) {
        return d.deleteIds({QStringLiteral("E"), QStringLiteral("nope")});
    });
    EXPECT_TRUE(deleted.ok);
    EXPECT_EQ(deleted.audioURLs, QStringList{QStringLiteral("/a/E.m4a")});
    // The cutoff is strict: entries at the cutoff second stay; modules with their own retention are spared.
    auto general = onQueue(db, [](HistoryDatabase& d) {
        return d.purgeGeneral(WallTime(std::chrono::seconds(101)), {QStringLiteral("radiologie")});
    });
    EXPECT_EQ(general.deleted, 2);
    general.audioURLs.sort();
    EXPECT_EQ(general.audioURLs, QStringList({QStringLiteral("/a/A.m4a"), QStringLiteral("/a/C.m4a")}));
    EXPECT_EQ(onQueue(db,
                      [](HistoryDatabase& d) {
                          return d
                              .purgeModule(WallTime(std::chrono::seconds(100)), QStringLiteral("radiologie"))
                              .deleted;
                      }),
              0);
    EXPECT_EQ(onQueue(db,
                      [](HistoryDatabase& d) {
                          return d
                              .purgeModule(WallTime(std::chrono::seconds(101)), QStringLiteral("radiologie"))
                              .deleted;
                      }),
              1);
    EXPECT_EQ(onQueue(db, [](HistoryDatabase& d) { return d.allAudioURLs(); }),
              QStringList{QStringLiteral("/a/D.m4a")});
    EXPECT_TRUE(onQueue(db, [](HistoryDatabase& d) { return d.deleteAll(); }));
    EXPECT_EQ(onQueue(db, [](HistoryDatabase& d) { return d.lifetime(); }), LifetimeStats{});
    EXPECT_TRUE(onQueue(db, [](HistoryDatabase& d) {
                    return d.search(d.matchExpression(QStringLiteral("d")), 50);
                }).empty());
}

TEST(HistoryDatabase, UpdatesStoreNullForEmptyOptionalTextsAndReindex) {
    using namespace detail_HistoryDatabaseTest;
    auto opened = HistoryDatabase::open(QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite")));
    auto& db = *opened.database;
    const auto stages = onQueue(db, [](HistoryDatabase& d) {
        d.record(entry(QStringLiteral("A"), 100, QStringLiteral("alt")), true, QStringLiteral("verankert"),
                 QStringLiteral("SRC"), {}, true);
        d.updateShadowComparison(QStringLiteral("A"), QStringLiteral("schatten"), QStringLiteral("live"),
                                 QStringLiteral("shadow"), QString());
        d.updateFreshAI(QStringLiteral("A"), QString(), std::nullopt);
        d.updateEngineRaw(QStringLiteral("A"), QStringLiteral("motor"));
        d.updateRefinement(QStringLiteral("A"), QStringLiteral("Überarbeitet"), 1, 12,
                           EnhancementLevel::light);
        return d.comparisonStages(QStringLiteral("A"));
    });
    ASSERT_TRUE(stages);
    EXPECT_EQ(*stages, (HistoryDatabase::ComparisonStages{
                           QStringLiteral("motor"), QStringLiteral("alt roh"), QStringLiteral("Überarbeitet"),
                           QStringLiteral("schatten"), std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(onQueue(db, [](HistoryDatabase& d) { return d.anchoredRawText(QStringLiteral("A")); }),
              QStringLiteral("verankert"));
    EXPECT_EQ(onQueue(db, [](HistoryDatabase& d) { return d.sourceDictationID(QStringLiteral("A")); }),
              QStringLiteral("SRC"));
    EXPECT_EQ(
        onQueue(db,
                [](HistoryDatabase& d) { return d.search(d.matchExpression(QStringLiteral("überarb")), 50); })
            .size(),
        1u);
    EXPECT_TRUE(onQueue(db, [](HistoryDatabase& d) {
                    return d.search(d.matchExpression(QStringLiteral("alt")), 50);
                }).size() == 1u);
}

} // namespace zv
