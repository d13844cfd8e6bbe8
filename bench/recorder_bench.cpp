// The notch recorder while someone dictates, against the idle live pill in the same run: each
// frame of the recorder moves its level bars (one read of the level) and grows its live text, then
// draws the panel; each frame of the pill only draws it. Main-thread time per frame at 30 frames a
// second (goal: recorder at most 2× the pill, its p95 at most 4 ms); reports p50 and p95 of both
// and the ratio of the medians.

#include "BenchStats.h"

#include "app/QmlEngineSetup.h"
#include "components/LevelBars.h"
#include "components/TextStyle.h"
#include "foundation/UserDefaults.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "views/livepill/LivePillViewModel.h"
#include "views/recorder/RecorderViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::detail_RecorderBench {

using zv::bench::percentile;
using zv::bench::millisecondsSince;

std::unique_ptr<QQuickWindow> panel(QQmlEngine& engine, const QString& file, QObject* model) {
    QQmlComponent component(&engine, viewUrl(file));
    QObject* object =
        component.isReady()
            ? component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}})
            : nullptr;
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window)
        qFatal("recorder_bench: %s", qPrintable(component.errorString()));
    window->show();
    return std::unique_ptr<QQuickWindow>(window);
}

void RecorderWithBarsAndLiveTextAgainstIdlePill(benchmark::State& state) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    UserDefaults defaults(QDir::home().filePath(QStringLiteral("bench.plist")));
    SettingsStore settings(defaults);

    const std::shared_ptr<DictationSession> dictation = DictationSession::create({});
    RecorderVisibility recorderVisibility;
    recorderVisibility.setVisible(true);
    RecorderViewModel recorderModel(dictation, settings, recorderVisibility, NotchGeometry{200, 32, true});
    dictation->setPhase(DictationSession::Phase::recording);
    const auto recorder = panel(engine, QStringLiteral("recorder/RecorderPanel.qml"), &recorderModel);
    LevelBars* bars = nullptr;
    for (LevelBars* candidate : recorder->findChildren<LevelBars*>(QStringLiteral("recorderBars")))
        if (candidate->isVisible())
            bars = candidate;
    if (!bars)
        qFatal("recorder_bench: no level bars");

    const std::shared_ptr<DictationSession> idle = DictationSession::create({});
    LivePillVisibility pillVisibility;
    pillVisibility.setVisible(true);
    LivePillViewModel pillModel(idle, pillVisibility);
    const auto pill = panel(engine, QStringLiteral("livepill/LivePillPanel.qml"), &pillModel);

    const QStringList words =
        QStringLiteral("Sehr geehrte Damen und Herren, hiermit bestätige ich den Termin am "
                       "Donnerstag um zehn Uhr und bitte um eine kurze Rückmeldung.")
            .split(QLatin1Char(' '));
    std::vector<double> recorderTimes, pillTimes;
    // The first frames of each compile their types and fill the caches; they are not counted.
    recorder->grabWindow();
    pill->grabWindow();
    for (auto _ : state) {
        recorderTimes.clear();
        pillTimes.clear();
        QString text;
        for (int frame = 0; frame < 300; ++frame) {
            auto start = std::chrono::steady_clock::now();
            dictation->levelMeter().set(float((frame % 10) / 10.0));
            bars->frame();
            if (frame % 3 == 0) {
                text +=
                    (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[(frame / 3) % words.size()];
                dictation->setPreviewText(text);
            }
            QImage image = recorder->grabWindow();
            benchmark::DoNotOptimize(image.constBits());
            recorderTimes.push_back(millisecondsSince(start));

            start = std::chrono::steady_clock::now();
            image = pill->grabWindow();
            benchmark::DoNotOptimize(image.constBits());
            pillTimes.push_back(millisecondsSince(start));
            QCoreApplication::processEvents();
        }
    }
    state.counters["recorder_p50_ms"] = percentile(recorderTimes, 0.5);
    state.counters["recorder_p95_ms"] = percentile(recorderTimes, 0.95);
    state.counters["pill_p50_ms"] = percentile(pillTimes, 0.5);
    state.counters["pill_p95_ms"] = percentile(pillTimes, 0.95);
    state.counters["ratio_p50"] = percentile(recorderTimes, 0.5) / percentile(pillTimes, 0.5);
}
BENCHMARK(RecorderWithBarsAndLiveTextAgainstIdlePill)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_RecorderBench
