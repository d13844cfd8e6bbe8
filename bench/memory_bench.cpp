// What the app holds in memory: resident after the start (signed in, main window shown), and its
// growth across dictations after the first ten. The application object runs as the program builds
// it, on the simulated platform (a microphone that delivers a tone, a focused text field in a mail
// window, the dictation key on the simulated key tap) against the development service in a
// process of its own, so that what the service records of each dictation is not counted here.
// Each dictation is held for 0.6 s, released, heard, cleaned up, pasted into the field and kept
// in the history. Goals: at most 150 MB after the start, at most 10 MB more after 100 dictations
// past the first ten. ZV_BENCH_DICTATIONS sets the number of dictations (default 110), for a run
// under the leak checker with fewer.

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "controller/DictationPipeline.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "models/ContentModule.h"
#include "networking/AccountTypes.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/events/KeyCodes.h"
#include "platform/events/KeyEvents.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/systeminfo/linux/LinuxSystemInfo.h"
#include "session/DictationSession.h"
#include "shell/Bootstrap.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/KeySink.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

namespace zv::paths {
extern const char* const devService;
}

namespace zv::detail_MemoryBench {

using Steady = std::chrono::steady_clock;

// VmRSS of this process in MB.
double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Runs Qt's loop until `done` or until `limit` of real time has passed (false then), looking
// every 5 ms and sleeping in between while nothing happens.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Steady::now() + limit;
    while (!done()) {
        if (Steady::now() > deadline)
            return false;
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(5), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void pumpFor(std::chrono::milliseconds span) {
    pumpUntil([] { return false; }, span);
}

// The development service as a program on a free port; its port, none when it did not start.
std::optional<quint16> startService(QProcess& service, const QString& portFile) {
    const QString program = QString::fromUtf8(paths::devService);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZV_DEV_DICTATION_TEXT"), QStringLiteral("bis morgen dann"));
    service.setProcessEnvironment(environment);
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(program,
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile});
    if (!service.waitForStarted(10'000))
        return std::nullopt;
    QFile file(portFile);
    if (!pumpUntil([&] { return file.exists() && file.size() > 0; }, std::chrono::seconds(10)))
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const quint16 port = quint16(file.readAll().trimmed().toUInt(&ok));
    return ok ? std::optional(port) : std::nullopt;
}

void stopService(QProcess& service) {
    service.terminate();
    if (!service.waitForFinished(5'000)) {
        service.kill();
        service.waitForFinished();
    }
}

void ResidentAfterStartAndAcrossDictations(benchmark::State& state) {
    // One diagnostic line per step of a dictation would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.*=false"));
    const int dictations = qEnvironmentVariableIsSet("ZV_BENCH_DICTATIONS")
                               ? std::max(11, qEnvironmentVariableIntValue("ZV_BENCH_DICTATIONS"))
                               : 110;
    QTemporaryDir work;
    QProcess service;
    const std::optional<quint16> port = startService(service, work.filePath(QStringLiteral("port")));
    if (!port) {
        stopService(service);
        return state.SkipWithError("the development service did not start (build zv-devservice)");
    }
    // The scene graph the program would choose on this display.
    const bool software = chooseSceneGraph(LinuxSystemInfo());
    for (auto _ : state) {
        Application::Options options;
        options.service = ServiceConfig::fromSetting(QStringLiteral("http://127.0.0.1:%1").arg(*port));
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
        Application app(std::move(options));

        // A user who has been through the first run and the modules' welcomes, signed in.
        app.settings().completeOnboarding();
        for (const ContentModule& module : ContentModule::all())
            app.userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
        AuthResponse sample;
        sample.token = QStringLiteral("bench");
        sample.user = UserProfile{1, 1, QStringLiteral("bench@example.com"), QStringLiteral("Bench"),
                                  QStringLiteral("member")};
        app.session().persistSession(sample);
        // As the program starts: the window comes once the launch-time update check has ended.
        if (!app.showMainWindowAtLaunch())
            return state.SkipWithError("no main window");
        if (!pumpUntil(
                [&] {
                    return app.bootstrap().hasRun() && app.session().isSignedIn() && app.mainWindow() &&
                           app.mainWindow()->isVisible();
                },
                std::chrono::seconds(20)))
            return state.SkipWithError("the launch did not end signed in with the main window shown");
        // The launch's own requests and the window's first frames come to rest.
        pumpFor(std::chrono::seconds(3));
        const double afterStart = residentMB();

        // A microphone, and a mail window's text area in front.
        auto* capture = dynamic_cast<sim::SimAudioCapture*>(app.platform().audioCapture.get());
        auto* desktop = dynamic_cast<sim::SimDesktop*>(app.platform().workspace.get());
        auto* tap = dynamic_cast<sim::SimEventTap*>(app.platform().eventTap.get());
        if (!capture || !desktop || !tap)
            return state.SkipWithError("not the simulated platform");
        capture->addDevice(sim::SimInputDevice{.id = 11,
                                               .uid = QStringLiteral("sim-mic"),
                                               .name = QStringLiteral("Mikrofon"),
                                               .transport = AudioTransport::builtIn,
                                               .inputChannels = 1,
                                               .sampleRate = 48000,
                                               .isBuiltIn = true});
        capture->setDefaultInput(11);
        capture->notifyDeviceChange();
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        const auto field = desktop->addTextField(desktop->addWindow(100, QStringLiteral("Compose")),
                                                 QString(), QStringLiteral("AXTextArea"));
        desktop->focus(field);
        // The mail window takes a paste as an application does: on the program's Ctrl-V it reads
        // the pasteboard and inserts its text at the caret.
        auto* board = dynamic_cast<sim::SimPasteboard*>(app.platform().pasteboard.get());
        auto* keyEvents = app.platform().keyEvents.get();
        if (!board || !keyEvents)
            return state.SkipWithError("not the simulated platform");
        test::KeySink pasteSink([&](const RawKeyEvent& e) {
            if (!e.down || !isOwnEvent(e) || e.code != keys::V || !(e.flags & eventflags::Command))
                return;
            const QString text = QString::fromUtf8(board->fetch().value_or(QByteArray()));
            desktop->setValue(field, desktop->value(field) + text);
            desktop->setSelection(field, desktop->value(field).size(), 0);
        });
        const std::unique_ptr<KeyMonitor> pasteTaker = keyEvents->addGlobalMonitor(pasteSink);
        pumpFor(std::chrono::milliseconds(500));

        const std::shared_ptr<DictationSession> session = app.dictationSession();
        const auto fn = [&](bool down) {
            tap->inject({.type = TapEvent::Type::flagsChanged,
                         .keyCode = keys::Function,
                         .flags = down ? eventflags::Function : 0});
        };
        std::vector<double> resident;
        int failed = 0;
        for (int i = 0; i < dictations; ++i) {
            const qsizetype before = desktop->value(field).size();
            fn(true);
            if (!pumpUntil([&] { return session->phase() == DictationSession::Phase::recording; },
                           std::chrono::seconds(5)))
                ++failed;
            pumpFor(std::chrono::milliseconds(600));
            fn(false);
            const bool inserted = pumpUntil(
                [&] {
                    return session->phase() == DictationSession::Phase::idle &&
                           desktop->value(field).size() > before;
                },
                std::chrono::seconds(15));
            if (!inserted) {
                ++failed;
                pumpUntil([&] { return session->phase() == DictationSession::Phase::idle; },
                          std::chrono::seconds(15));
            }
            // The history row and the recording's file are written after the paste.
            pumpFor(std::chrono::milliseconds(200));
            resident.push_back(residentMB());
            // A field that grows without end would be counted as the app's memory.
            desktop->setValue(field, QString());
        }
        state.counters["rss_after_start_mb"] = afterStart;
        state.counters["rss_after_10_mb"] = resident[9];
        state.counters["rss_after_all_mb"] = resident.back();
        state.counters["growth_after_10_mb"] = resident.back() - resident[9];
        // A leak grows as much in the second half as in the first; a cache that fills up does not.
        const std::size_t half = 10 + (resident.size() - 10) / 2;
        state.counters["growth_first_half_mb"] = resident[half - 1] - resident[9];
        state.counters["growth_second_half_mb"] = resident.back() - resident[half - 1];
        state.counters["dictations"] = dictations;
        state.counters["software_renderer"] = software ? 1 : 0;
        state.counters["dictations_failed"] = failed;
        app.stop();
    }
    stopService(service);
}
BENCHMARK(ResidentAfterStartAndAcrossDictations)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace zv::detail_MemoryBench
