// Launch time of the application against a bare QML window in the same run, 20 launches each.
// Every launch is a process of its own, and both sides build Qt's application object and then
// ours (with its stores and services), so the difference is what the application's window and
// its one-time bootstrap add. The time runs from the child's main to the first frame of its
// window (the main window for the application, an empty one for the bare side) and, for the
// application, to the end of its bootstrap when that comes later. Reports p50 and p95 of both and
// the ratio of the medians, and the application's own first frame apart.

#include "BenchStats.h"

#include "app/Application.h"
#include "foundation/DispatchQueue.h"
#include "shell/Bootstrap.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace zv::detail_BootstrapBench {

constexpr int kLaunches = 20;

using SteadyTime = std::chrono::steady_clock::time_point;

using zv::bench::millisecondsSince;
using zv::bench::percentile;

// Runs Qt's loop until `done`; the parent ends a child that never gets there.
template <class F> void pumpUntil(F done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A QML error reported while the window is made (a type or file that failed to load): such a
// window lacks what failed, and its launch, shorter by that, does not count.
QtMessageHandler previousHandler = nullptr;
bool qmlErrorSeen = false;

void noteQmlErrors(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg &&
        (message.startsWith(QLatin1String("qrc:/")) || message.startsWith(QLatin1String("file:/"))))
        qmlErrorSeen = true;
    if (previousHandler)
        previousHandler(type, context, message);
}

// The child's side: one launch, its times on standard output as "<total ms> <first frame ms>".
int launch(bool application, SteadyTime start, int argc, char** argv) {
    previousHandler = qInstallMessageHandler(noteQmlErrors);
    QApplication qt(argc, argv);
    std::optional<double> frame;
    double total = 0;
    // A service that refuses at once: the launch's telemetry upload ends without waiting.
    ServiceConfig service;
    service.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    Application app(Application::Options{service, PlatformResolver::all(PlatformChoice::Sim)});
    if (application) {
        if (!app.showMainWindow() || !app.mainWindow())
            return 2;
        QObject::connect(app.mainWindow(), &QQuickWindow::frameSwapped, [&] {
            if (!frame)
                frame = millisecondsSince(start);
        });
        pumpUntil([&] { return frame && app.bootstrap().hasRun(); });
        total = millisecondsSince(start);
        app.stop();
    } else {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Window\nWindow { width: 960; height: 640 }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        if (!window)
            return 2;
        QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (!frame)
                frame = millisecondsSince(start);
        });
        window->show();
        pumpUntil([&] { return frame.has_value(); });
        total = *frame;
        object.reset();
        app.stop();
    }
    DispatchQueue::shutdownAll();
    if (qmlErrorSeen)
        return 3;
    std::printf("%.3f %.3f\n", total, *frame);
    return 0;
}

// The parent's side: the times of one child launch, none when it failed.
std::optional<std::pair<double, double>> launchChild(const char* side) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--launch"), QString::fromLatin1(side)});
    if (!child.waitForFinished(60'000)) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    return std::pair(fields[0].toDouble(), fields[1].toDouble());
}

void BootstrapAgainstBareWindow(benchmark::State& state) {
    std::vector<double> app;
    std::vector<double> appFrame;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int i = 0; i < kLaunches; ++i) {
            const auto a = launchChild("app");
            const auto b = launchChild("bare");
            if (!a || !b) {
                state.SkipWithError("a launch failed");
                return;
            }
            app.push_back(a->first);
            appFrame.push_back(a->second);
            bare.push_back(b->first);
        }
    }
    state.counters["app_p50_ms"] = percentile(app, 0.5);
    state.counters["app_p95_ms"] = percentile(app, 0.95);
    state.counters["app_first_frame_p50_ms"] = percentile(appFrame, 0.5);
    state.counters["bare_p50_ms"] = percentile(bare, 0.5);
    state.counters["bare_p95_ms"] = percentile(bare, 0.95);
    state.counters["ratio_p50"] = percentile(app, 0.5) / percentile(bare, 0.5);
}
BENCHMARK(BootstrapAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_BootstrapBench

// Called by the benchmarks' main for "--launch app|bare", before anything else runs.
int zvBenchChild(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    if (argc < 3 || std::strcmp(argv[1], "--launch") != 0)
        return 2;
    const bool application = std::strcmp(argv[2], "app") == 0;
    return zv::detail_BootstrapBench::launch(application, start, argc, argv);
}
