// What the app costs while nobody uses it, on the private desktop (a real X display without a
// graphics processor, as on a virtual machine or a remote session): the processor time per
// minute with the sign-in page shown, with the main window shown and still, and with the window
// closed (tray only), and the frames each draws meanwhile. Goals: the sign-in page with its
// scene at most 10 % of a core, a still window no frame, the tray alone at most 0.2 % of a core.
// Runs where a display is given (ZV_BENCH_DISPLAY=1, `make bench` on the private desktop).

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "networking/AccountTypes.h"
#include "platform/systeminfo/linux/LinuxSystemInfo.h"
#include "shell/UpdaterController.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>

namespace zv::detail_IdleCostBench {

using Steady = std::chrono::steady_clock;

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for `span` of real time, sleeping while nothing happens.
void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Cost {
    double percentOfACore = 0;
    double framesPerSecond = 0;
    int frames = 0;
};

// The processor time and the frames of `window` (if any) over `span`, after a settling second.
Cost measure(QQuickWindow* window, std::chrono::milliseconds span) {
    runFor(std::chrono::milliseconds(1000));
    // Counted where the frame is drawn: on the render thread with a threaded render loop.
    std::atomic<int> frames = 0;
    QMetaObject::Connection counting;
    if (window)
        counting = QObject::connect(
            window, &QQuickWindow::afterRendering, window, [&] { ++frames; }, Qt::DirectConnection);
    const double cpuBefore = cpuSeconds();
    const auto start = Steady::now();
    runFor(span);
    const double wall = std::chrono::duration<double>(Steady::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;
    QObject::disconnect(counting);
    return {100.0 * cpu / wall, frames.load() / wall, frames.load()};
}

// The window shows the sidebar and the pages (signed in, past the first run), not the sign-in.
bool showsMainContent(Application& app) {
    return app.mainWindow() && app.mainWindow()->property("showsMainWindow").toBool();
}

void IdleCost(benchmark::State& state) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        state.SkipWithError("needs a display: run it on the private desktop (make bench)");
        return;
    }
    const bool software = chooseSceneGraph(LinuxSystemInfo());
    // The desktop's own facilities, as the program has them there; only the sign-in is kept in a
    // simulated keychain, so that the benchmark can sign a sample user in.
    Application app(Application::Options{
        ServiceConfig{}, PlatformResolver::all(PlatformChoice::Real).with("KEYCHAIN", PlatformChoice::Sim)});
    const auto span = std::chrono::milliseconds(10'000);
    for (auto _ : state) {
        // The sign-in page, with its scene running.
        if (!app.showMainWindowAtLaunch())
            qFatal("idle_cost_bench: no main window");
        runFor(std::chrono::duration_cast<std::chrono::milliseconds>(UpdaterController::kLaunchGateWait) +
               std::chrono::milliseconds(500));
        if (!app.mainWindow() || !app.mainWindow()->isExposed() || showsMainContent(app))
            qFatal("idle_cost_bench: the sign-in page is not on screen");
        const Cost signIn = measure(app.mainWindow(), span);

        // Signed in, set up and still.
        AuthResponse sample;
        sample.token = QStringLiteral("bench");
        sample.user = UserProfile{1, 1, QStringLiteral("bench@example.com"), QStringLiteral("Bench"),
                                  QStringLiteral("member")};
        app.settings().completeOnboarding();
        for (const ContentModule& module : ContentModule::all())
            app.userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
        app.session().persistSession(sample);
        // The sidebar and the start page, once their fade-in and the first requests have ended.
        for (int i = 0; i < 100 && !showsMainContent(app); ++i)
            runFor(std::chrono::milliseconds(100));
        if (!showsMainContent(app) || !app.mainWindow()->isExposed())
            qFatal("idle_cost_bench: the main window does not show its pages");
        runFor(std::chrono::milliseconds(3000));
        const Cost still = measure(app.mainWindow(), span);

        // The window closed: the tray alone.
        app.mainWindow()->close();
        if (app.mainWindow()->isVisible())
            qFatal("idle_cost_bench: the main window did not close");
        const Cost tray = measure(nullptr, span);

        state.counters["software_renderer"] = software ? 1 : 0;
        state.counters["signin_cpu_pct"] = signIn.percentOfACore;
        state.counters["signin_fps"] = signIn.framesPerSecond;
        state.counters["main_still_cpu_pct"] = still.percentOfACore;
        state.counters["main_still_fps"] = still.framesPerSecond;
        state.counters["main_still_frames"] = still.frames;
        state.counters["signin_frames"] = signIn.frames;
        state.counters["tray_cpu_pct"] = tray.percentOfACore;
        state.counters["tray_cpu_s_per_min"] = tray.percentOfACore * 0.6;
        state.counters["signin_cpu_s_per_min"] = signIn.percentOfACore * 0.6;
        state.counters["main_still_cpu_s_per_min"] = still.percentOfACore * 0.6;
    }
    app.stop();
}
BENCHMARK(IdleCost)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace zv::detail_IdleCostBench
