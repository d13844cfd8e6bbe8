// The notch recorder while someone dictates, against the idle live pill in the same run, both at
// 30 frames a second. A frame is what the window's render loop does on the main thread at a tick:
// for the recorder, its level bars move (one read of the level) and, every third frame, its live
// text grows by a word; the idle pill changes nothing, so at each tick its content is marked for
// repainting (its opacity steps between 1 and 0.999, unchanged to the eye) and its frame draws the
// whole pill. Then each window is asked for a frame (update()) and draws it through its render
// loop: polish, sync, render, flush. A witness under each window's content checks that every tick
// presents exactly one frame that repaints something, and measures the repainted area.
// With the argument 0 the recorder repaints what its tick changed; with 1 it repaints its whole
// content at every frame, as the pill does. Main-thread time per frame (goal: recorder at most 2×
// the pill, its p95 at most 4 ms); reports p50 and p95 of both, the median repainted areas and
// the ratio of the medians. Then a final text of 200,000 and 1,000,000 characters without a space
// reaches the live text: the main thread's time until its frame is drawn.

#include "BenchStats.h"

#include "controller/PublishedDictation.h"
#include "support/SessionFakes.h"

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
#include <QSGRenderNode>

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

// What a window drew: frames presented, and repaints with the area each covered.
struct Drawn {
    int frames = 0;
    int repaints = 0;
    double area = 0;
};

// A render node under everything else in a window, as large as the window and painting nothing.
// The software renderer calls it whenever it repaints any part of the window, with the region it
// repaints as the clip: a frame that repaints nothing never reaches it.
class RepaintWitness : public QSGRenderNode {
public:
    RepaintWitness(Drawn& drawn, QRectF rect) : drawn_(drawn), rect_(rect) {}
    void render(const RenderState* state) override {
        ++drawn_.repaints;
        if (const QRegion* clip = state->clipRegion())
            for (const QRect& r : *clip)
                drawn_.area += double(r.width()) * r.height();
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return rect_; }

private:
    Drawn& drawn_;
    QRectF rect_;
};

class RepaintProbe : public QQuickItem {
public:
    RepaintProbe(QQuickWindow& window, Drawn& drawn) : drawn_(drawn) {
        setParentItem(window.contentItem());
        setZ(-1);
        setSize(window.size());
        setFlag(ItemHasContents);
        QObject::connect(&window, &QQuickWindow::frameSwapped, this, [this] { ++drawn_.frames; });
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        return old ? old : new RepaintWitness(drawn_, boundingRect());
    }

private:
    Drawn& drawn_;
};

// One frame of a window through its render loop, after the tick's own work. The frame must
// present and repaint once, or the run measures nothing.
double renderedFrame(QQuickWindow& window, const std::function<void()>& work, Drawn& drawn, double& area) {
    const Drawn before = drawn;
    const auto start = std::chrono::steady_clock::now();
    work();
    window.update();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
    const double ms = millisecondsSince(start);
    if (drawn.frames != before.frames + 1 || drawn.repaints != before.repaints + 1 ||
        drawn.area <= before.area)
        qFatal("recorder_bench: %s drew %d frames and %d repaints at a tick", qPrintable(window.title()),
               drawn.frames - before.frames, drawn.repaints - before.repaints);
    area = drawn.area - before.area;
    return ms;
}

void RecorderWithBarsAndLiveTextAgainstIdlePill(benchmark::State& state) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    UserDefaults defaults(QDir::home().filePath(QStringLiteral("bench.plist")));
    SettingsStore settings(defaults);

    const std::shared_ptr<DictationSession> dictation =
        DictationSession::create({}, test::unavailableSessionPeers());
    RecorderVisibility recorderVisibility;
    recorderVisibility.setVisible(true);
    PublishedDictation published(*dictation);
    RecorderViewModel recorderModel(dictation, published, settings, recorderVisibility,
                                    NotchGeometry{200, 32, true});
    dictation->setPhase(DictationSession::Phase::recording);
    const auto recorder = panel(engine, QStringLiteral("recorder/RecorderPanel.qml"), &recorderModel);
    LevelBars* bars = nullptr;
    for (LevelBars* candidate : recorder->findChildren<LevelBars*>(QStringLiteral("recorderBars")))
        if (candidate->isVisible())
            bars = candidate;

    // The idle pill: shown, its dictation idle (no bars, a steady dot).
    const std::shared_ptr<DictationSession> idle =
        DictationSession::create({}, test::unavailableSessionPeers());
    LivePillVisibility pillVisibility;
    pillVisibility.setVisible(true);
    PublishedDictation idlePublished(*idle);
    LivePillViewModel pillModel(idle, idlePublished, pillVisibility);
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
    // The view under each window's content item.
    QQuickItem* recorderContent = recorder->contentItem()->childItems().constFirst();
    QQuickItem* pillContent = pill->contentItem()->childItems().constFirst();
    Drawn recorderDrawn, pillDrawn;
    RepaintProbe recorderProbe(*recorder, recorderDrawn);
    RepaintProbe pillProbe(*pill, pillDrawn);
    QCoreApplication::processEvents();
    const bool repaintRecorder = state.range(0) == 1;

    const QStringList words =
        QStringLiteral("Sehr geehrte Damen und Herren, hiermit bestätige ich den Termin am "
                       "Donnerstag um zehn Uhr und bitte um eine kurze Rückmeldung.")
            .split(QLatin1Char(' '));
    std::vector<double> recorderTimes, pillTimes;
    std::vector<double> recorderAreas, pillAreas;
    QString text;
    int frame = 0;
    // Every item of the content repaints, unchanged to the eye.
    const auto repaint = [&](QQuickItem* content) { content->setOpacity(frame % 2 ? 0.999 : 1.0); };
    // The recorder's tick: the level of this frame, the bars' frame (their 30 Hz timer's work),
    // and every third frame one more word of live text.
    const auto recorderTick = [&] {
        if (repaintRecorder)
            repaint(recorderContent);
        dictation->levelMeter().set(float((frame % 10) / 10.0));
        bars->frame();
        if (frame % 3 == 0) {
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + words[(frame / 3) % words.size()];
            dictation->setPreviewText(text);
        }
    };
    const auto pillTick = [&] { repaint(pillContent); };
    for (auto _ : state) {
        recorderTimes.clear();
        pillTimes.clear();
        recorderAreas.clear();
        pillAreas.clear();
        text.clear();
        dictation->setPreviewText(text);
        for (frame = 0; frame < 300; ++frame) {
            double area = 0;
            recorderTimes.push_back(renderedFrame(*recorder, recorderTick, recorderDrawn, area));
            recorderAreas.push_back(area);
            pillTimes.push_back(renderedFrame(*pill, pillTick, pillDrawn, area));
            pillAreas.push_back(area);
            QCoreApplication::processEvents();
        }
    }
    state.counters["recorder_p50_ms"] = percentile(recorderTimes, 0.5);
    state.counters["recorder_p95_ms"] = percentile(recorderTimes, 0.95);
    state.counters["pill_p50_ms"] = percentile(pillTimes, 0.5);
    state.counters["pill_p95_ms"] = percentile(pillTimes, 0.95);
    state.counters["recorder_px_p50"] = percentile(recorderAreas, 0.5);
    state.counters["pill_px_p50"] = percentile(pillAreas, 0.5);
    state.counters["ratio_p50"] = percentile(recorderTimes, 0.5) / percentile(pillTimes, 0.5);
    state.counters["ratio_p95"] = percentile(recorderTimes, 0.95) / percentile(pillTimes, 0.95);
}
BENCHMARK(RecorderWithBarsAndLiveTextAgainstIdlePill)
    ->ArgName("recorderRepaintsAll")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A final text of 200,000 or 1,000,000 characters without a space reaching the recorder's live
// text: main-thread time from the text set to the frame presented (goal: well under a frame's
// worth of the text's length, never seconds), and how many characters the live text laid out.
void LongTextWithoutSpacesReachesTheLiveText(benchmark::State& state) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    UserDefaults defaults(QDir::home().filePath(QStringLiteral("bench-long.plist")));
    SettingsStore settings(defaults);
    const std::shared_ptr<DictationSession> dictation =
        DictationSession::create({}, test::unavailableSessionPeers());
    RecorderVisibility visibility;
    visibility.setVisible(true);
    PublishedDictation published(*dictation);
    RecorderViewModel model(dictation, published, settings, visibility, NotchGeometry{200, 32, true});
    dictation->setPhase(DictationSession::Phase::recording);
    const auto recorder = panel(engine, QStringLiteral("recorder/RecorderPanel.qml"), &model);
    const auto settleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < settleUntil)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QString text;
    text.reserve(qsizetype(state.range(0)));
    for (qsizetype i = 0; i < state.range(0); ++i)
        text += QChar(u'a' + char16_t(i % 26));
    double ms = 0;
    for (auto _ : state) {
        dictation->setPreviewText(QString());
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        dictation->setPreviewText(text);
        recorder->update();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(recorder.get(), &request);
        ms = millisecondsSince(start);
    }
    state.counters["main_thread_ms"] = ms;
    state.counters["laid_out_chars"] = double(model.previewText().size());
}
BENCHMARK(LongTextWithoutSpacesReachesTheLiveText)
    ->ArgName("chars")
    ->Arg(200000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace zv::detail_RecorderBench
