// The history search answers exactly what the plain join of the full-text index with the entries
// answers, in the same order, over a history large enough for every way it takes.

#include "history/HistorySearch.h"
#include "history/HistoryDatabase.h"

#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>

namespace zv {

namespace detail_HistorySearchTest {

// Words by how often they occur: "der" in nearly every entry, "Befund" in about half,
// "Kontrolle" in about one in eight, the made-up ones rarely; case and accents vary as the index
// folds them away.
const char* const kCommon[] = {"der", "Patientin", "über", "Schmerzen"};
const char* const kMiddle[] = {"Befund", "Termin", "Café", "Straße", "2024"};
const char* const kFew[] = {"Kontrolle"};
const char* const kRare[] = {"Zelvor", "Kapholin", "Marbendo", "ÜBERGABE", "Nachtrag"};

QString sentence(std::mt19937& rng) {
    QStringList words;
    std::uniform_int_distribution<int> percent(0, 99);
    for (const char* w : kCommon)
        if (percent(rng) < 85)
            words << QString::fromUtf8(w);
    for (const char* w : kMiddle)
        if (percent(rng) < 30)
            words << QString::fromUtf8(w);
    for (const char* w : kFew)
        if (percent(rng) < 6)
            words << QString::fromUtf8(w);
    for (const char* w : kRare)
        if (percent(rng) < 2)
            words << QString::fromUtf8(w);
    std::shuffle(words.begin(), words.end(), rng);
    return words.join(QLatin1Char(' '));
}

struct History {
    History() {
        path = QDir(test::makeTempDir()).filePath(QStringLiteral("history.sqlite"));
        auto opened = HistoryDatabase::open(path);
        database = std::move(opened.database);
        std::mt19937 rng(5);
        database->queue()->sync([&] {
            database->runScript(QStringLiteral("BEGIN;"));
            for (int i = 0; i < 900; ++i) {
                DictationRecord r;
                r.id = QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0'));
                // Three entries share each second; every tenth is a note.
                r.createdAt = WallTime(std::chrono::seconds(1'700'000'000 + i / 3));
                r.finalText = sentence(rng);
                r.rawText = sentence(rng);
                r.enhancement = EnhancementLevel::light;
                database->insert(r, std::nullopt, std::nullopt, std::nullopt, i % 10 == 9);
            }
            database->runScript(QStringLiteral("COMMIT;"));
        });
    }

    // Adds an entry later than the others by rowid but not by time.
    void addLate(const QString& id, std::int64_t seconds, const QString& text) {
        DictationRecord r;
        r.id = id;
        r.createdAt = WallTime(std::chrono::seconds(seconds));
        r.finalText = text;
        r.rawText = text;
        database->queue()->sync(
            [&] { database->insert(r, std::nullopt, std::nullopt, std::nullopt, false); });
    }

    // Takes an entry out of the index while it stays in the history, as in a file that had rows
    // before it had an index.
    void unindex(const QString& id) {
        database->queue()->sync([&] {
            database->exec(
                QStringLiteral("INSERT INTO dictation_fts(dictation_fts, rowid, final_text, raw_text) "
                               "SELECT 'delete', rowid, final_text, raw_text FROM dictation WHERE id = '%1';")
                    .arg(id));
        });
    }

    // What the plain statement answers and what the search answers, as ids, on a connection of
    // the test's own.
    std::pair<QStringList, std::optional<QStringList>> both(const QString& text, int limit = 50) {
        auto db = SqliteDatabase::open(path);
        const QString expression = HistoryDatabase::matchExpression(text);
        const auto ids = [&](const QString& filter) {
            QStringList out;
            auto stmt = db->prepare(QStringLiteral("SELECT id FROM dictation WHERE ") + filter);
            while (stmt && stmt->step() == 100 /* SQLITE_ROW */)
                out << *stmt->columnText(0);
            return out;
        };
        auto plain = db->prepare(QStringLiteral(
            "SELECT d.id FROM dictation d JOIN dictation_fts f ON d.rowid = f.rowid "
            "WHERE dictation_fts MATCH ?1 AND d.is_note = 0 ORDER BY d.created_at DESC LIMIT ?2;"));
        plain->bind(1, expression).bind(2, std::int64_t(limit));
        QStringList expected;
        while (plain->step() == 100)
            expected << *plain->columnText(0);
        const auto rowids = newestMatchingRowids(*db, expression, limit);
        if (!rowids)
            return {expected, std::nullopt};
        QStringList found;
        for (const std::int64_t rowid : *rowids)
            found << ids(QStringLiteral("rowid = %1;").arg(rowid));
        return {expected, found};
    }

    QString path;
    std::unique_ptr<HistoryDatabase> database;
};

} // namespace detail_HistorySearchTest

// Common words end among the newest entries; rare ones go through the index; a common and a rare
// word together check the common one entry by entry. Folding (case, accents, ß) is the index's.
TEST(HistorySearch, AnswersWhatThePlainStatementAnswersInItsOrder) {
    detail_HistorySearchTest::History history;
    history.unindex(QStringLiteral("E0897"));
    const char* const queries[] = {
        "der",     "pat über",    "befund",          "BEFUND term",
        "cafe",    "strasse",     "straße",          "2024 der",
        "zelvor",  "kaph der",    "marbendo befund", "übergabe",
        "uberg",   "nachtr pati", "zelvor kaph",     "der über schm",
        "x",       "e0",          "Termin 20",       "d",
        "nacht z", "kontrolle",   "kontr der",       "Kontrolle befu",
        "e\u0301",
    };
    for (const char* query : queries) {
        const auto [expected, found] = history.both(QString::fromUtf8(query));
        ASSERT_TRUE(found) << query;
        EXPECT_EQ(*found, expected) << query;
    }
    // Entries of the same second keep the order the plain statement gives them.
    const auto [expected, found] = history.both(QStringLiteral("der"), 7);
    EXPECT_EQ(found, expected);
    // An entry the index does not hold is found by neither.
    EXPECT_FALSE(history.both(QStringLiteral("der")).second->contains(QStringLiteral("E0897")));
}

// An entry added late with an earlier time, or a term of several tokens, leaves the answer to the
// plain statement; whichever answers, the search through the database gives the same list.
TEST(HistorySearch, FallsBackWhereItCannotBeExactAndTheDatabaseAnswersTheSameEitherWay) {
    detail_HistorySearchTest::History history;
    history.addLate(QStringLiteral("LATE"), 1'700'000'100, QStringLiteral("Kontrolle Zelvor"));
    EXPECT_FALSE(history.both(QStringLiteral("kontrolle")).second);
    EXPECT_FALSE(history.both(QStringLiteral("q\u20DDr")).second);         // the index reads two tokens there
    const auto [expected, found] = history.both(QStringLiteral("zelvor")); // every match taken: exact
    EXPECT_EQ(found, expected);

    for (const QString& text : {QStringLiteral("kontrolle"), QStringLiteral("zelvor"),
                                QStringLiteral("der marb"), QStringLiteral("q\u20DDr")}) {
        const QString expression = HistoryDatabase::matchExpression(text);
        const auto records =
            *history.database->queue()->sync([&] { return history.database->search(expression, 50); });
        QStringList ids;
        for (const auto& r : records)
            ids << r.id;
        EXPECT_EQ(ids, history.both(text).first) << text.toStdString();
    }
}

} // namespace zv
