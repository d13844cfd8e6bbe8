// Launch time of the application: from building the application object to the end of its
// one-time bootstrap (its main window shown on the way), over 20 launches, against a bare empty QML
// window in the same run. Reports p50 and p95 of both and the ratio of the medians.

#include "app/Application.h"
#include "foundation/DispatchQueue.h"
#include "shell/Bootstrap.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::detail_BootstrapBench {

constexpr int kLaunches = 20;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double launchApplication() {
    const auto start = std::chrono::steady_clock::now();
    // A service that refuses at once: the launch's telemetry upload ends without waiting.
    ServiceConfig service;
    service.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:9"));
    auto app = std::make_unique<Application>(
        Application::Options{service, [](const char*) { return PlatformChoice::Sim; }});
    app->showMainWindow();
    while (!app->bootstrap().hasRun())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double ms = millisecondsSince(start);
    // Requests started by the launch end before the teardown waits for their queues.
    const auto settle = std::chrono::steady_clock::now();
    while (millisecondsSince(settle) < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    app->stop();
    return ms;
}

double launchBareWindow() {
    const auto start = std::chrono::steady_clock::now();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nWindow { width: 960; height: 640 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (auto* window = qobject_cast<QQuickWindow*>(object.get()))
        window->show();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return millisecondsSince(start);
}

void BootstrapAgainstBareWindow(benchmark::State& state) {
    std::vector<double> app;
    std::vector<double> bare;
    for (auto _ : state) {
        app.clear();
        bare.clear();
        for (int i = 0; i < kLaunches; ++i) {
            app.push_back(launchApplication());
            bare.push_back(launchBareWindow());
        }
    }
    state.counters["app_p50_ms"] = percentile(app, 0.5);
    state.counters["app_p95_ms"] = percentile(app, 0.95);
    state.counters["bare_p50_ms"] = percentile(bare, 0.5);
    state.counters["bare_p95_ms"] = percentile(bare, 0.95);
    state.counters["ratio_p50"] = percentile(app, 0.5) / percentile(bare, 0.5);
}
BENCHMARK(BootstrapAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_BootstrapBench
