// The dictionary at its limits (500 words, 400 learnt pairs, 2000 blocked words): the upload's
// normalisation (rebase of the local state on its base with the replay of 20 new local pairs,
// each evicting an old one) followed by persist(), and the rebase of a stale local change onto a
// newer server state (its replay and rule merge, persist() included), each against one JSON
// encoding of the same words in the same run. The counters give p50 and p95 of one operation,
// the ratio of the p50s to the encoding, and p95 as a share of one 60 Hz frame (16.7 ms).

#include "devservice/DevService.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AccountTypes.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/DictionaryRebase.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "support/DictionaryStoreProbe.h"
#include "support/RecordingOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::detail_dictionary_bench {

using WL = DictionaryWordList;
constexpr double kFrameMs = 1000.0 / 60.0;

WallTime day(int d) {
    return WallTime(std::chrono::seconds(1'700'000'000) + std::chrono::hours(24 * d));
}

// 400 learnt words with one pair each and 100 manual words.
WL::Words baseWords() {
    WL::Words words;
    for (int i = 0; i < 400; ++i) {
        const QString word = QStringLiteral("Lernwort%1").arg(i, 3, 10, QLatin1Char('0'));
        words.append({word,
                      DictionaryWordSource::Auto,
                      day(i % 50),
                      {{QStringLiteral("lern wort %1").arg(i), word, QStringLiteral("de")}}});
    }
    for (int i = 0; i < 100; ++i)
        words.append({QStringLiteral("Fachbegriff%1").arg(i, 3, 10, QLatin1Char('0')),
                      DictionaryWordSource::Manual,
                      day(i),
                      {}});
    return WL::normalizedWords(words);
}

QSet<QString> blockedWords(int count) {
    QSet<QString> out;
    for (int i = 0; i < count; ++i)
        out.insert(QStringLiteral("gesperrt%1").arg(i, 4, 10, QLatin1Char('0')));
    return out;
}

// When a pair was last needed: the old learnt pairs on 50 days, the new local ones just now.
class BenchPairAge final : public WL::PairAge {
public:
    WallTime of(const DictionaryCorrection& c) const override {
        if (c.from.startsWith(QStringLiteral("fach begriff")))
            return day(60);
        return day(int(c.from.section(u' ', -1).toInt() % 50));
    }
};
const BenchPairAge pairAge;

// The local state: 20 new pairs on manual words (20 old pairs evicted for them) and 5 manual words
// deleted.
struct LocalState {
    WL::Words words;
    WL::Pairs evicted;
};
LocalState localState(const WL::Words& base) {
    LocalState out{base, {}};
    for (int i = 0; i < 20; ++i) {
        const QString target = QStringLiteral("Fachbegriff%1").arg(i, 3, 10, QLatin1Char('0'));
        auto attached = WL::attachCorrectionEvicting(
            {QStringLiteral("fach begriff %1").arg(i), target, QStringLiteral("de")}, out.words, pairAge,
            day(60));
        out.words = attached->words;
        out.evicted += attached->evicted;
    }
    for (int i = 95; i < 100; ++i) {
        const QString gone = QStringLiteral("Fachbegriff%1").arg(i, 3, 10, QLatin1Char('0'));
        out.words.removeIf([&gone](const DictionaryWord& w) { return w.word == gone; });
    }
    return out;
}

QJsonArray wireWords(const WL::Words& words) {
    QJsonArray out;
    for (const DictionaryWord& w : words) {
        QJsonArray pairs;
        for (const DictionaryCorrection& c : w.corrections)
            pairs.append(QJsonObject{{QStringLiteral("from"), c.from},
                                     {QStringLiteral("to"), c.to},
                                     {QStringLiteral("language"), c.language}});
        out.append(QJsonObject{{QStringLiteral("word"), w.word},
                               {QStringLiteral("source"), toRaw(w.source)},
                               {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")},
                               {QStringLiteral("corrections"), pairs}});
    }
    return out;
}

DictionaryResponse response(const WL::Words& words, const QSet<QString>& blocked, const QString& revision) {
    QJsonArray rules;
    for (int i = 0; i < 50; ++i)
        rules.append(QJsonObject{{QStringLiteral("original"), QStringLiteral("abk%1").arg(i)},
                                 {QStringLiteral("replacement"), QStringLiteral("Abkürzung %1").arg(i)},
                                 {QStringLiteral("enabled"), true}});
    const QJsonObject doc{{QStringLiteral("dictionary"), wireWords(words)},
                          {QStringLiteral("word_replacements"), rules},
                          {QStringLiteral("revision"), revision},
                          {QStringLiteral("learning_schema"), 1},
                          {QStringLiteral("learning_blocked_words"),
                           QJsonArray::fromStringList(QStringList(blocked.cbegin(), blocked.cend()))}};
    return *decodeDictionaryResponse(QJsonDocument(doc).toJson(QJsonDocument::Compact), day(0));
}

// A signed-in store whose pulls never answer, so that only what the benchmark does changes it.
// The scheduler's wall clock, the middle of each retry range, and learning as the benchmark sets it.
struct BenchLearning final : DictionaryLearningEnvironment {
    bool learning = false;
    WallTime now() const override { return Scheduler::current().wallNow(); }
    double uniform(double lo, double hi) override { return (lo + hi) / 2; }
    bool learningEnabled() const override { return learning; }
};

struct World {
    dev::DevService service;
    APIClient client;
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi.bench")};
    std::shared_ptr<UserDefaults> defaults;
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> session;
    BenchLearning learning;
    std::unique_ptr<DictionaryStore> store;

    World() : client((service.start(), service.routerUrl().toString())) {
        // The store's log lines (one per rebase) would drown the figures.
        QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.*=false"));
        service.setDefault(QStringLiteral("dictionary"), {}, {.stall = true});
        defaults = std::make_shared<UserDefaults>(
            QDir::temp().filePath(QStringLiteral("zv-dictionary-bench.plist")));
        session = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys,
                                       .defaults = defaults.get(),
                                       .client = &client,
                                       .webBaseURL = QStringLiteral("https://web.example"),
                                       .webPathPrefix = QStringLiteral("/"),
                                       .deviceLabel = QStringLiteral("Bench")},
            browser);
        bool stored = false;
        session->persistSession(
            *decodeAuthResponse(
                R"({"token":"bench","user":{"id":7,"organisation_id":1,"email":"b@c.d","display_name":"B","role":"member"}})"),
            [&stored](bool) { stored = true; });
        while (!stored)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        store = std::make_unique<DictionaryStore>(
            DictionaryStore::Setup{.defaults = defaults, .client = &client}, learning);
        store->configure(session.get(), nullptr);
    }
};

struct Samples {
    std::vector<double> ms;
    void add(std::chrono::steady_clock::time_point begin) {
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    double at(double share) {
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * share))];
    }
};

// One JSON encoding of the words: the yardstick both operations are measured against.
double encodingP50(const WL::Words& words) {
    Samples samples;
    for (int i = 0; i < 200; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(encodeDictionaryWords(words));
        samples.add(begin);
    }
    return samples.at(0.5);
}

void report(benchmark::State& state, Samples& samples, double encoding) {
    const double p50 = samples.at(0.5), p95 = samples.at(0.95);
    state.counters["p50_ms"] = p50;
    state.counters["p95_ms"] = p95;
    state.counters["encode_p50_ms"] = encoding;
    state.counters["ratio_p50"] = p50 / encoding;
    state.counters["p95_share_of_frame"] = p95 / kFrameMs;
}

void BM_UploadNormalisation(benchmark::State& state) {
    World world;
    const WL::Words base = baseWords();
    const QSet<QString> blocked = blockedWords(1999); // with 2000 nothing would be replayed
    world.store->adoptServerState(response(base, blocked, QStringLiteral("1")), false);
    const LocalState local = localState(base);
    const double encoding = encodingP50(base);
    Samples samples;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const WL::Words restored = restoreCorrections(local.evicted, local.words, base);
        auto result = rebaseDictionary({.base = base,
                                        .local = restored,
                                        .server = base,
                                        .baseBlocked = blocked,
                                        .localBlocked = blocked,
                                        .serverBlocked = blocked,
                                        .pairAge = &pairAge,
                                        .now = day(60)});
        world.store->persist();
        samples.add(begin);
        benchmark::DoNotOptimize(result);
        if (result.pendingEvictions.size() != 20 || !result.lostCorrections.isEmpty()) {
            const std::string what = "the replay evicted " + std::to_string(result.pendingEvictions.size()) +
                                     " pairs and lost " + std::to_string(result.lostCorrections.size());
            state.SkipWithError(what.c_str());
        }
    }
    report(state, samples, encoding);
}
BENCHMARK(BM_UploadNormalisation)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_StaleRebase(benchmark::State& state) {
    World world;
    const WL::Words base = baseWords();
    const QSet<QString> blocked = blockedWords(2000);
    const DictionaryResponse first = response(base, blocked, QStringLiteral("1"));
    // Another device respelled 10 learnt words and added 10 pairs meanwhile.
    WL::Words newer = base;
    for (int i = 0; i < 10; ++i)
        newer[i].word = newer[i].word.toUpper();
    for (int i = 0; i < 10; ++i)
        newer[200 + i].corrections.append(
            {QStringLiteral("anders %1").arg(i), newer[200 + i].word, QStringLiteral("de")});
    const DictionaryResponse second = response(WL::normalizedWords(newer), blocked, QStringLiteral("2"));
    const LocalState local = localState(base);
    const double encoding = encodingP50(base);
    Samples samples;
    for (auto _ : state) {
        state.PauseTiming();
        world.store->adoptServerState(first, false);
        world.learning.learning = true;
        DictionaryStore::Candidates candidates;
        for (int i = 0; i < 20; ++i)
            candidates.append({QStringLiteral("c%1").arg(i), QStringLiteral("fach begriff %1").arg(i),
                               QStringLiteral("Fachbegriff%1").arg(i, 3, 10, QLatin1Char('0')), std::nullopt,
                               false});
        world.store->applyLearnedCandidates(candidates, QStringLiteral("de"), 7,
                                            test::DictionaryStoreProbe::learningGeneration(*world.store),
                                            QStringLiteral("D"), false);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        const bool applied = world.store->rebaseOnServerState(second, false);
        samples.add(begin);
        if (!applied)
            state.SkipWithError("the rebase refused the state");
    }
    report(state, samples, encoding);
}
BENCHMARK(BM_StaleRebase)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace zv::detail_dictionary_bench
