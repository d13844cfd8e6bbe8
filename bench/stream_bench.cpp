// The speech uplink: Opus encoding of 16 kHz speech, and the per-frame path from the capture
// callback (StreamingClient::sendAudio) through the hand-off, the encoder and the bundling to the
// bytes handed to the WebSocket of a live loopback connection. The whole process is pinned to
// one core, so "x_realtime" (seconds of audio handled per second) is a one-core figure; the
// per-frame path must stay above 50. The same path once more as the dictation session runs it:
// from the capture engine's frame callback through the session's locked cells into the client.

#include "audio/CaptureEngine.h"
#include "devservice/DevService.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "session/DictationSession.h"
#include "stream/StreamingClient.h"
#include "support/SessionFakes.h"
#include "support/SessionProbe.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace zv::detail_stream_bench {

QByteArray speech(int milliseconds) {
    QByteArray pcm(milliseconds * 32, '\0');
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (int i = 0; i < milliseconds * 16; ++i) {
        const double t = i / 16000.0;
        samples[i] = qint16(5000 * std::sin(2 * M_PI * 210 * t) + 2500 * std::sin(2 * M_PI * 1330 * t) +
                            800 * std::sin(2 * M_PI * 3100 * t * (1 + 0.1 * std::sin(7 * t))));
    }
    return pcm;
}

// Threads started afterwards inherit the mask.
bool pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

template <class Pred> bool spinUntil(Pred pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

void BM_OpusEncode(benchmark::State& state) {
    pinToOneCore();
    const QByteArray audio = speech(1000);
    auto encoder = OpusUplinkEncoder::create();
    if (!encoder)
        return state.SkipWithError("no encoder");
    std::size_t bundles = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < audio.size(); at += 640)
            bundles += encoder->encode(QByteArrayView(audio).sliced(at, 640))->size();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bundles);
}
BENCHMARK(BM_OpusEncode)->Unit(benchmark::kMillisecond);

void BM_FramePathToSocket(benchmark::State& state) {
    pinToOneCore();
    dev::DevService service; // its thread shares the core; it only records what arrives
    if (!service.start())
        return state.SkipWithError("no service");
    StreamingClient client(*StreamingClient::streamUrl(service.baseUrl()));
    std::atomic<int> configSent{-1};
    QObject::connect(
        &client, &StreamingClient::configSent, &client, [&](int g) { configSent = g; }, Qt::DirectConnection);
    client.beginSendEpoch();
    client.connect(QStringLiteral("bench"));
    client.beginAudio(OpusUplinkEncoder::create());
    client.sendConfig({}); // no codec named: the service does not decode, the client still encodes
    if (!spinUntil([&] { return configSent.load() >= 0; }))
        return state.SkipWithError("configuration not sent");
    client.flushSendBuffer(configSent.load());

    const QByteArray audio = speech(1000);
    const qsizetype frame = state.range(0) * 32; // capture frames of range(0) ms
    quint64 expected = client.audioCounts().handled;
    for (auto _ : state) {
        for (qsizetype at = 0; at < audio.size(); at += frame) {
            client.sendAudio(QByteArrayView(audio).sliced(at, std::min(frame, audio.size() - at)));
            ++expected;
        }
        // The second of audio has been encoded and handed to the socket.
        while (client.audioCounts().handled < expected)
            std::this_thread::yield();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["dropped"] = double(client.audioCounts().dropped);
    client.close();
}
BENCHMARK(BM_FramePathToSocket)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionFramePathToSocket(benchmark::State& state) {
    pinToOneCore();
    dev::DevService service;
    if (!service.start())
        return state.SkipWithError("no service");
    auto engine = CaptureEngine::create(std::make_shared<sim::SimAudioCapture>(), sharedCaptureDiagnostics());
    DictationSession::Dependencies deps;
    deps.engine = engine;
    deps.streamUrl = *StreamingClient::streamUrl(service.baseUrl());
    auto& diagnostics = test::diagnosticsOf(deps);
    diagnostics.log = [](DiagCategory, const QString&, const DiagFields&) {};
    diagnostics.count = [](TelemetryCounter) {};
    auto session = DictationSession::create(std::move(deps), test::unavailableSessionPeers());
    StreamingClient& client = test::SessionProbe::client(*session);
    client.beginSendEpoch();
    client.connect(QStringLiteral("bench"));
    client.beginAudio(OpusUplinkEncoder::create());
    client.sendConfig({});
    if (!spinUntil([&] {
            const auto connections = service.streamConnections();
            return !connections.empty() && !connections[0].received.empty();
        }))
        return state.SkipWithError("configuration not sent");
    client.flushSendBuffer(client.currentGeneration());

    const QByteArray audio = speech(1000);
    const qsizetype frame = state.range(0) * 32;
    std::vector<QByteArray> frames; // what the engine hands over: one block per capture frame
    for (qsizetype at = 0; at < audio.size(); at += frame)
        frames.push_back(audio.mid(at, frame));
    quint64 expected = client.audioCounts().handled;
    for (auto _ : state) {
        for (const QByteArray& f : frames) {
            engine->sink()->capturedFrames(f);
            ++expected;
        }
        while (client.audioCounts().handled < expected)
            std::this_thread::yield();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["dropped"] = double(client.audioCounts().dropped);
    client.close();
    session.reset();
    engine->shutdown();
}
BENCHMARK(BM_SessionFramePathToSocket)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace zv::detail_stream_bench
