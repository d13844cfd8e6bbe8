// The audio hot paths in multiples of real time on one core ("x_realtime" = seconds of audio
// handled per second):
// - the capture path per tap buffer: null/peak checks, downmix, resampling 48 -> 16 kHz, 16-bit
//   conversion, high-pass filter, mute window, levels, meter and 20 ms statistics, driven through
//   the capture engine on a simulated 48 kHz stereo microphone; it must stay far above 1 (goal: 100);
// - AAC writing of a dictation recording: the platform writer alone (float samples in, .m4a out),
//   and the recorder's whole path (16-bit blocks of 20 ms converted to float on the file queue,
//   then encoded), as a dictation feeds it.

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/audiofile/AudioFile.h"
#include "support/SilentCaptureDiagnostics.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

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
    auto engine = CaptureEngine::create(audio, test::silentCaptureDiagnostics());
    // What a session does with each buffer, at its cheapest.
    struct Tally final : CaptureSink {
        std::int64_t bytes = 0;
        float level = 0;
        void capturedFrames(const QByteArray& b) override { bytes += b.size(); }
        void rawFrames(std::span<const std::int16_t>) override {}
        void inputLevel(float l) override { level = l; }
    };
    auto tally = std::make_shared<Tally>();
    std::int64_t& bytes = tally->bytes;
    float& level = tally->level;
    engine->setSink(tally);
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

constexpr int kRate = 16000;
constexpr int kBlockFrames = 320; // 20 ms, one capture delivery

QString folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/zvbench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/zvbench-XXXXXX"));
    return dir.path();
}

// Speech-like test audio: a few harmonics under a syllable-rate envelope, with a little noise.
std::vector<float> speechLike(int seconds) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
        double v = 0;
        for (int h = 1; h <= 5; ++h)
            v += std::sin(2 * std::numbers::pi * 140 * h * t) / h;
        noise = noise * 1664525u + 1013904223u;
        out[i] = float(0.15 * envelope * v + 0.01 * (double(noise >> 8) / double(1 << 24) - 0.5));
    }
    return out;
}

void BM_AacWriterSixtySeconds(benchmark::State& state) {
    const int seconds = 60;
    const auto audio = speechLike(seconds);
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = folder() + QStringLiteral("/writer.m4a");
    for (auto _ : state) {
        auto writer = files->createForWriting(path, AudioFileSettings{});
        if (!writer) {
            state.SkipWithError("cannot create the file");
            return;
        }
        for (std::size_t offset = 0; offset < audio.size(); offset += kBlockFrames)
            (void)(*writer)->write(audio.data() + offset, kBlockFrames);
        writer->reset(); // finalise
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AacWriterSixtySeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecorderSixtySeconds(benchmark::State& state) {
    const int seconds = 60;
    const auto audio = speechLike(seconds);
    std::vector<QByteArray> blocks;
    for (std::size_t offset = 0; offset < audio.size(); offset += kBlockFrames) {
        QByteArray block(kBlockFrames * 2, Qt::Uninitialized);
        for (int i = 0; i < kBlockFrames; ++i) {
            const auto s = static_cast<std::int16_t>(std::lround(audio[offset + std::size_t(i)] * 32767));
            block[2 * i] = char(s & 0xff);
            block[2 * i + 1] = char((s >> 8) & 0xff);
        }
        blocks.push_back(block);
    }
    auto io = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.audio-io"));
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = folder() + QStringLiteral("/recorder.m4a");
    for (auto _ : state) {
        {
            DictationRecorder recorder(io, files);
            recorder.open(path);
            for (const QByteArray& block : blocks)
                recorder.write(block);
        } // dropped: finalised on the file queue
        auto done = std::make_shared<Latch>();
        io->post([done] { done->countDown(); });
        Scheduler::current().wait(*done, std::chrono::minutes(5));
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecorderSixtySeconds)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace zv::detail_audio_bench
