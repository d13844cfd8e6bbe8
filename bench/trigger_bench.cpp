// Main-thread cost of a press of the dictation key: from the key monitor's press callback through
// the admission and the start to the session's start, on the simulated platform that answers at
// once (signed in, microphone authorised, no field bound), against the development service on
// loopback. Each iteration also times one bare accessibility snapshot read (a round trip to the
// snapshot queue), and the press is reported as a multiple of it.
// Reported: press_p50_us, press_p95_us, snapshot_p50_us and ratio_p50 (press p50 / snapshot p50).

#include "BenchStats.h"
#include "support/SessionFakes.h"
#include "support/SilentCaptureDiagnostics.h"

#include "../tests/support/ControllerSeamFakes.h"
#include "../tests/support/ControllerState.h"
#include "audio/CaptureEngine.h"
#include "controller/DictationPipeline.h"
#include "devservice/DevService.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stream/StreamingClient.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/RecordingOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace zv::detail_trigger_bench {

using Clock = std::chrono::steady_clock;

template <class Pred> bool spinUntil(Pred pred, std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

TapEvent keyEvent(bool down) {
    TapEvent e;
    e.type = down ? TapEvent::Type::keyDown : TapEvent::Type::keyUp;
    e.keyCode = 2;
    e.flags = down ? 0x100000 : 0;
    return e;
}

using zv::bench::percentile;

void BM_KeyPressToSessionStart(benchmark::State& state) {
    QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.*=false"));
    dev::DevService service;
    if (!service.start())
        return state.SkipWithError("no service");
    QTemporaryDir dir;
    AppCompatibilityGate gate;
    APIClient client(service.baseUrl().toString() + QStringLiteral("/router"), &gate);
    sim::SimKeychain keychain;
    KeychainStore keys(keychain, QStringLiteral("svc"));
    UserDefaults defaults(dir.path() + QStringLiteral("/d.plist"));
    UserDefaults settingsDefaults(dir.path() + QStringLiteral("/s.plist"));
    defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
    test::RecordingOpener browser;
    SessionStore sessions({.keychain = &keys, .defaults = &defaults, .client = &client}, browser);
    bool signedIn = false;
    sessions.persistSession({QStringLiteral("tok"), std::nullopt, {7, 1, {}, {}, {}}},
                            [&](bool) { signedIn = true; });
    if (!spinUntil([&] { return signedIn && sessions.session().has_value(); }))
        return state.SkipWithError("not signed in");
    SettingsStore settings(settingsDefaults);

    auto capture = std::make_shared<sim::SimAudioCapture>();
    sim::SimInputDevice microphone{.id = 11,
                                   .uid = QStringLiteral("sim-mic"),
                                   .name = QStringLiteral("Mikrofon"),
                                   .transport = AudioTransport::builtIn,
                                   .inputChannels = 1,
                                   .sampleRate = 48000,
                                   .isBuiltIn = true};
    capture->addDevice(microphone);
    capture->setDefaultInput(microphone.id);
    auto engine = CaptureEngine::create(capture, test::silentCaptureDiagnostics());
    DictationSession::Dependencies deps;
    deps.engine = engine;
    deps.streamUrl = *StreamingClient::streamUrl(service.baseUrl());
    deps.microphone = std::make_shared<test::FakeSessionMicrophone>();
    test::diagnosticsOf(deps).log = [](DiagCategory, const QString&, const DiagFields&) {};
    test::diagnosticsOf(deps).record = [](const TelemetryEvent&, const std::optional<TelemetryEnvelope>&) {};
    test::diagnosticsOf(deps).count = [](TelemetryCounter) {};
    test::diagnosticsOf(deps).reportFirstDictation = [] {};
    test::diagnosticsOf(deps).envelope = [] { return TelemetryEnvelope{}; };
    auto session = DictationSession::create(std::move(deps), test::unavailableSessionPeers());

    auto desktop = std::make_shared<sim::SimDesktop>(1);
    FieldTextAccessor fields(desktop, desktop, desktop);

    auto tap = std::make_shared<sim::SimEventTap>();
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    // No key counts as our own and the telemetry goes nowhere.
    struct QuietPeer final : HotkeyMonitorPeer {
        bool isOwnInjection(const TapEvent&) const override { return false; }
        void telemetry(const TelemetryEvent&) override {}
    } hotkeyPeer;
    auto monitor = GlobalHotkeyMonitor::create(config, hotkeyPeer);

    test::SeamFakes fakes; // the controller's peers, each as if absent
    test::PipelineCollaboratorSet rig{
        {.session = session,
         .settings = &settings,
         .store = &sessions,
         .fields = &fields,
         .defaults = &defaults,
         .hotkey = monitor,
         .microphonePermission = std::make_shared<sim::SimMicrophonePermission>()}};
    DictationPipeline controller{fakes.seams(), rig.collaborators()};
    std::vector<double> press, snapshot;
    bool pressed = false;
    QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed, [&](std::int64_t token) {
        const auto t0 = Clock::now();
        zv::test::admission(controller).handleHoldKeyPress(token);
        press.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        pressed = true;
    });
    QObject::connect(monitor.get(), &GlobalHotkeyMonitor::released,
                     [&] { controller.handleHoldKeyRelease(true); });
    monitor->setShortcuts(DictationShortcut{std::uint16_t(2), 0x100000, false, QStringLiteral("k")},
                          std::nullopt, TriggerMode::hold);
    monitor->install();
    while (!tap->hasLiveSession())
        std::this_thread::yield();

    for (auto _ : state) {
        const auto s0 = Clock::now();
        benchmark::DoNotOptimize(fields.snapshotRead<int>(std::chrono::seconds(1), [] { return 1; }));
        snapshot.push_back(std::chrono::duration<double, std::micro>(Clock::now() - s0).count());

        pressed = false;
        tap->inject(keyEvent(true));
        if (!spinUntil([&] { return pressed; }, std::chrono::seconds(5)))
            return state.SkipWithError("no press");
        if (session->phase() == DictationSession::Phase::idle)
            return state.SkipWithError(
                QStringLiteral("the press did not start a dictation (phase %1, press %2)")
                    .arg(int(session->phase()))
                    .arg(press.size())
                    .toStdString()
                    .c_str());
        state.PauseTiming();
        session->cancel(TelemetryEvent::AbortSource::quit, false);
        tap->inject(keyEvent(false));
        if (!spinUntil([&] { return session->phase() == DictationSession::Phase::idle; },
                       std::chrono::seconds(5)))
            return state.SkipWithError("the dictation did not end");
        state.ResumeTiming();
    }
    monitor->uninstall();
    engine->shutdown();

    const double p50 = percentile(press, 0.5);
    state.counters["press_p50_us"] = p50;
    state.counters["press_p95_us"] = percentile(press, 0.95);
    state.counters["snapshot_p50_us"] = percentile(snapshot, 0.5);
    state.counters["ratio_p50"] = p50 / std::max(1e-9, percentile(snapshot, 0.5));
}
BENCHMARK(BM_KeyPressToSessionStart)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace zv::detail_trigger_bench
