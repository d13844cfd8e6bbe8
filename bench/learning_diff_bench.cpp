// The comparison work of automatic learning after a delivery, on one core: finding the delivered
// text in the field's current text (`locate`) and turning a corrected stretch into learning
// samples (`samples`), at the size limits (5000 delivered words against 3000 field words; a
// stretch of 16 000 UTF-16 units, 1200 words a side) and at a tenth of them. Counters give p50
// and p95 of one locate + samples in ms, the ratio of the large p50 to the small one, and the
// large p95 as a share of the 4 s idle delay.

#include "BenchStats.h"

#include "services/DictionaryLearningDiff.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::detail_learning_diff_bench {

constexpr double kIdleMs = 4000.0;

// `count` words of varied spelling with a sentence end every twelve words.
QString prose(int count, int seed) {
    static const char* stems[] = {"Termin", "Praxis",  "Befund", "morgen",  "wir",
                                  "sehen",  "Bericht", "und",    "Patient", "Kontrolle",
                                  "weiter", "Dosis",   "Woche",  "bitte",   "neu"};
    QStringList words;
    for (int i = 0; i < count; ++i) {
        QString w = QString::fromLatin1(stems[(i * 7 + seed) % 15]) + QString::number((i * 13 + seed) % 97);
        if (i % 12 == 11)
            w += u'.';
        words << w;
    }
    return words.join(u' ');
}

// Every 40th word corrected.
QString corrected(const QString& text) {
    QStringList words = text.split(u' ');
    for (int i = 5; i < words.size(); i += 40)
        words[i] = words[i] + QStringLiteral("x");
    return words.join(u' ');
}

struct Inputs {
    QString delivered, field, before, after;
};

Inputs make(int delivered, int field, int units) {
    Inputs in;
    in.delivered = prose(delivered, 1);
    // The field holds the corrected delivered text in the middle of other text, cut to its limit.
    const QString fieldText =
        prose(field / 4, 3) + u' ' + corrected(in.delivered) + u' ' + prose(field / 4, 5);
    in.field = fieldText.split(u' ').mid(0, field).join(u' ');
    in.before = prose(1200, 1).left(units);
    in.after = corrected(in.before);
    return in;
}

using zv::bench::percentile;

std::vector<double> runs(const Inputs& in, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto located = DictionaryLearningDiff::locate(in.delivered, in.field, std::nullopt);
        auto samples = DictionaryLearningDiff::samples(in.before, in.after);
        benchmark::DoNotOptimize(located);
        benchmark::DoNotOptimize(samples);
        out.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return out;
}

void LocateAndSamples(benchmark::State& state) {
    const Inputs large = make(5000, 3000, 16000);
    const Inputs small = make(500, 300, 1600);
    std::vector<double> largeMs, smallMs;
    for (auto _ : state) {
        const auto l = runs(large, 1);
        const auto s = runs(small, 1);
        largeMs.insert(largeMs.end(), l.begin(), l.end());
        smallMs.insert(smallMs.end(), s.begin(), s.end());
    }
    const double largeP50 = percentile(largeMs, 0.5), largeP95 = percentile(largeMs, 0.95);
    const double smallP50 = percentile(smallMs, 0.5), smallP95 = percentile(smallMs, 0.95);
    state.counters["large_p50_ms"] = largeP50;
    state.counters["large_p95_ms"] = largeP95;
    state.counters["small_p50_ms"] = smallP50;
    state.counters["small_p95_ms"] = smallP95;
    state.counters["large_over_small"] = largeP50 / std::max(smallP50, 1e-6);
    state.counters["large_p95_share_of_idle"] = largeP95 / kIdleMs;
}
BENCHMARK(LocateAndSamples)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_learning_diff_bench
