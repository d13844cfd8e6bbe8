// The capture path per tap buffer: null/peak checks, downmix, resampling 48 -> 16 kHz, 16-bit
// conversion, high-pass filter, mute window, levels, meter and 20 ms statistics, driven through the
// capture engine on a simulated 48 kHz stereo microphone. "x_realtime" is seconds of audio
// handled per second of one core; the path must stay far above 1 (goal: 100).

#include "audio/CaptureEngine.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"
#include "platform/audio/sim/SimAudioCapture.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

namespace zv::detail_audio_bench {

void BM_CapturePathStereo48k(benchmark::State& state) {
    const auto frames = std::uint32_t(state.range(0));
    auto audio = std::make_shared<sim::SimAudioCapture>();
    audio->addDevice({.id = 1,
                      .uid = QStringLiteral("bench-mic"),
                      .name = QStringLiteral("Bench"),
                      .inputChannels = 2,
                      .sampleRate = 48000,
                      .amplitude = 0.3f,
                      .delivers = false});
    audio->setDefaultInput(1);
    auto engine = CaptureEngine::create(audio);
    engine->setDiagnostics({}, {});
    std::int64_t bytes = 0;
    float level = 0;
    engine->onFrames = [&](const QByteArray& b) { bytes += b.size(); };
    engine->onLevel = [&](float l) { level = l; };
    engine->setEmitGate(true);
    Latch started;
    bool ok = false;
    engine->start(std::nullopt, 1, [&](CaptureResult r) {
        ok = r.has_value();
        started.countDown();
    });
    Scheduler::current().wait(started, std::chrono::seconds(5));
    if (!ok) {
        state.SkipWithError("capture did not start");
        return;
    }
    for (auto _ : state)
        audio->deliverNow(frames, std::nullopt);
    const double audioSeconds = double(state.iterations()) * frames / 48000.0;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["out_bytes_per_buffer"] = double(bytes) / double(state.iterations());
    benchmark::DoNotOptimize(level);
    Latch stopped;
    engine->shutdown([&] { stopped.countDown(); });
    Scheduler::current().wait(stopped, std::chrono::seconds(5));
}
BENCHMARK(BM_CapturePathStereo48k)->Arg(480)->Arg(2048)->Unit(benchmark::kMicrosecond);

} // namespace zv::detail_audio_bench
