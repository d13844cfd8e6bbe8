// The rescue upload body: the JSON create body (Base64 of the recording plus the settings) of the
// largest recording the service accepts, against a bare Base64 of the same bytes in the same run.
// The body may cost at most 1.5 times the bare encoding ("ratio" of the BodyVsBase64 run).

#include "rescue/RescueTranscribeService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace zv::detail_rescue_bench {

QByteArray recording() {
    QByteArray bytes(RescueTranscribeService::kMaxAudioBytes, '\0');
    std::mt19937 random(7);
    for (char& b : bytes)
        b = char(random() & 0xff);
    return bytes;
}

RescueSettings settings() {
    RescueSettings s;
    s.context = QStringLiteral("mail");
    s.mainLanguage = QStringLiteral("de");
    s.additionalLanguages = {QStringLiteral("en"), QStringLiteral("fr")};
    s.multilingual = true;
    for (int i = 0; i < 200; ++i)
        s.terms << QStringLiteral("Fachbegriff %1 \"zitiert\"").arg(i);
    return s;
}

void CreateBody(benchmark::State& state) {
    const QByteArray audio = recording();
    const RescueSettings s = settings();
    for (auto _ : state)
        benchmark::DoNotOptimize(RescueTranscribeService::createBody(audio, s));
    state.SetBytesProcessed(state.iterations() * audio.size());
}
BENCHMARK(CreateBody)->Unit(benchmark::kMillisecond);

void BareBase64(benchmark::State& state) {
    const QByteArray audio = recording();
    for (auto _ : state)
        benchmark::DoNotOptimize(audio.toBase64());
    state.SetBytesProcessed(state.iterations() * audio.size());
}
BENCHMARK(BareBase64)->Unit(benchmark::kMillisecond);

// Both encodings alternate inside one run, so the ratio compares like with like.
void BodyVsBase64(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const QByteArray audio = recording();
    const RescueSettings s = settings();
    Clock::duration body{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(RescueTranscribeService::createBody(audio, s));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(audio.toBase64());
        const auto t2 = Clock::now();
        body += t1 - t0;
        bare += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["body_ms"] = std::chrono::duration<double, std::milli>(body).count() / n;
    state.counters["base64_ms"] = std::chrono::duration<double, std::milli>(bare).count() / n;
    state.counters["ratio"] = double(body.count()) / double(bare.count());
}
BENCHMARK(BodyVsBase64)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace zv::detail_rescue_bench
