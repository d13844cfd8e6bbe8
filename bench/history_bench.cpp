// The local history at 50 000 entries: opening the file with the lifetime read against an empty
// history in the same run, and the full-text search against the search field's 160 ms debounce.

#include "foundation/ApplicationPaths.h"
#include "history/HistoryDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace zv::detail_history_bench {

constexpr int kEntries = 50'000;

const char* const kWords[] = {
    "Patientin",   "berichtet", "über",    "Schmerzen",   "im",          "Bereich",   "der",      "Schulter",
    "seit",        "drei",      "Wochen",  "Befund",      "unauffällig", "Kontrolle", "in",       "vier",
    "Ärztebrief",  "Straße",    "Müller",  "Größe",       "Termin",      "nächste",   "Woche",    "bitte",
    "Rückruf",     "Angebot",   "Vertrag", "Kündigung",   "Frist",       "Zahlung",   "Rechnung", "Anlage",
    "Besprechung", "Protokoll", "Projekt", "Meilenstein", "Übergabe",    "Änderung",  "Freigabe", "Prüfung",
};

// A dictation vocabulary: the common words above plus 6000 made-up words of two to four
// syllables, drawn with a Zipf-like weight (rank r has weight 1/r), as words of real text are.
struct Vocabulary {
    QStringList words;
    std::discrete_distribution<int> pick;
    Vocabulary() {
        const char* const syllables[] = {"ka", "ber", "lin", "to", "mar", "schu", "zel", "ve",  "dor", "an",
                                         "ti", "gel", "mü",  "ra", "sen", "ko",   "pha", "nie", "lu",  "bär"};
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> syllable(0, int(std::size(syllables)) - 1);
        std::uniform_int_distribution<int> length(2, 4);
        for (const char* word : kWords)
            words << QString::fromUtf8(word);
        while (words.size() < 6000 + int(std::size(kWords))) {
            QString word;
            for (int i = length(rng); i > 0; --i)
                word += QString::fromUtf8(syllables[syllable(rng)]);
            words << word;
        }
        std::vector<double> weights;
        for (qsizetype rank = 1; rank <= words.size(); ++rank)
            weights.push_back(1.0 / double(rank));
        pick = std::discrete_distribution<int>(weights.begin(), weights.end());
    }
};

QString sentence(std::mt19937& rng, int words) {
    static Vocabulary vocabulary;
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << vocabulary.words[vocabulary.pick(rng)];
    return out.join(QLatin1Char(' ')) + QLatin1Char('.');
}

QString makeHistory(const QString& name, int entries) {
    const QString folder = QDir(ApplicationPaths().applicationSupport()).filePath(name);
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("history.sqlite"));
    if (QFileInfo::exists(path))
        return path;
    auto opened = HistoryDatabase::open(path);
    HistoryDatabase* db = opened.database.get();
    std::mt19937 rng(7);
    db->queue()->sync([&] {
        db->runScript(QStringLiteral("BEGIN;"));
        const auto start = WallTime(std::chrono::seconds(1'700'000'000));
        for (int i = 0; i < entries; ++i) {
            DictationRecord r;
            r.id = QStringLiteral("%1").arg(i, 36, 10, QLatin1Char('0'));
            r.createdAt = start + std::chrono::seconds(i * 60);
            r.durationMS = 8000;
            r.finalText = sentence(rng, 30);
            r.rawText = sentence(rng, 30);
            r.enhancement = EnhancementLevel::light;
            r.wordCount = 30;
            r.charCount = r.finalText.size();
            r.audioURL = r.id + QStringLiteral(".m4a");
            db->insert(r, std::nullopt, std::nullopt, std::nullopt, false);
            db->bumpLifetime(30, r.charCount, 8);
        }
        db->runScript(QStringLiteral("COMMIT;"));
        db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    });
    return path;
}

void openAndReadLifetime(benchmark::State& state, const QString& path) {
    for (auto _ : state) {
        auto opened = HistoryDatabase::open(path);
        HistoryDatabase* db = opened.database.get();
        auto totals = db->queue()->sync([db] { return db->lifetime(); });
        benchmark::DoNotOptimize(totals);
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

void BM_OpenWithLifetime_Empty(benchmark::State& state) {
    openAndReadLifetime(state, makeHistory(QStringLiteral("empty"), 0));
}
BENCHMARK(BM_OpenWithLifetime_Empty)->Unit(benchmark::kMillisecond);

void BM_OpenWithLifetime_50k(benchmark::State& state) {
    openAndReadLifetime(state, makeHistory(QStringLiteral("full2"), kEntries));
}
BENCHMARK(BM_OpenWithLifetime_50k)->Unit(benchmark::kMillisecond);

// One iteration runs 200 searches of one- to three-word prefixes (3 to 6 letters); the counters give the
// median and the 95th percentile of a single search, and that percentile as a share of the debounce.
void BM_Search_50k(benchmark::State& state) {
    auto opened = HistoryDatabase::open(makeHistory(QStringLiteral("full2"), kEntries));
    HistoryDatabase* db = opened.database.get();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> count(1, 3);
    std::uniform_int_distribution<int> cut(3, 6);
    std::vector<double> ms;
    for (auto _ : state) {
        for (int q = 0; q < 200; ++q) {
            QStringList terms;
            // What a user types: the first letters of one to three words of the same vocabulary.
            for (int w = count(rng); w > 0; --w)
                terms << sentence(rng, 1).chopped(1).left(cut(rng));
            const QString text = terms.join(QLatin1Char(' '));
            const auto begin = std::chrono::steady_clock::now();
            auto found = db->queue()->sync(
                [db, text] { return db->search(HistoryDatabase::matchExpression(text), 50).size(); });
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            benchmark::DoNotOptimize(found);
        }
    }
    std::sort(ms.begin(), ms.end());
    const double p50 = ms[ms.size() / 2];
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["p50_ms"] = p50;
    state.counters["p95_ms"] = p95;
    state.counters["p95_share_of_debounce"] = p95 / 160.0;
}
BENCHMARK(BM_Search_50k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace zv::detail_history_bench
