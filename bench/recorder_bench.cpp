// The notch recorder while someone dictates, against the idle live pill in the same run, both at
// 30 frames a second. A frame is what the window's render loop does on the main thread at a tick:
// for the recorder, its level bars move (one read of the level) and, every third frame, its live
// text grows by a word; for the idle pill, only what its own animations change. Then each window
// is asked for a frame (update()) and draws it through its render loop: polish, sync, render,
// flush. Main-thread time per frame (goal: recorder at most 2× the pill, its p95 at most 4 ms);
// reports p50 and p95 of both and the ratio of the medians. The idle pill changes nothing between
// frames, so its frame draws nothing: its time is the fixed cost of a frame of a floating panel.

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
#include <functional>
#include <vector>

namespace zv::detail_RecorderBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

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

// One frame of a window through its render loop, after the tick's own work.
double renderedFrame(QQuickWindow& window, const std::function<void()>& work, int& frames) {
    const auto start = std::chrono::steady_clock::now();
    work();
    window.update();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
    const double ms = millisecondsSince(start);
    ++frames;
    return ms;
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

    // The idle pill: shown, its dictation idle (no bars, a steady dot).
    const std::shared_ptr<DictationSession> idle = DictationSession::create({});
    LivePillVisibility pillVisibility;
    pillVisibility.setVisible(true);
    LivePillViewModel pillModel(idle, pillVisibility);
    const auto pill = panel(engine, QStringLiteral("livepill/LivePillPanel.qml"), &pillModel);

    // Both windows settle: types compiled, caches filled, opening animations over.
    const auto settleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < settleUntil)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (LevelBars* candidate : recorder->findChildren<LevelBars*>(QStringLiteral("recorderBars")))
        if (candidate->isVisible())
            bars = candidate;
    if (!bars)
        qFatal("recorder_bench: no level bars");

    const QStringList words =
        QStringLiteral("Sehr geehrte Damen und Herren, hiermit bestätige ich den Termin am "
                       "Donnerstag um zehn Uhr und bitte um eine kurze Rückmeldung.")
            .split(QLatin1Char(' '));
    std::vector<double> recorderTimes, pillTimes;
    int recorderFrames = 0, pillFrames = 0;
    QString text;
    int frame = 0;
    // The recorder's tick: the level of this frame, the bars' frame (their 30 Hz timer's work),
    // and every third frame one more word of live text.
    const auto recorderTick = [&] {
        dictation->levelMeter().set(float((frame % 10) / 10.0));
        bars->frame();
        if (frame % 3 == 0) {
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[(frame / 3) % words.size()];
            dictation->setPreviewText(text);
        }
    };
    const auto pillTick = [] {};
    for (auto _ : state) {
        recorderTimes.clear();
        pillTimes.clear();
        text.clear();
        dictation->setPreviewText(text);
        for (frame = 0; frame < 300; ++frame) {
            recorderTimes.push_back(renderedFrame(*recorder, recorderTick, recorderFrames));
            pillTimes.push_back(renderedFrame(*pill, pillTick, pillFrames));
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
