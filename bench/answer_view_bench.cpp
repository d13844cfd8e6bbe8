// The answer panel while a dictation writes into its question field: one live update (the model's
// question text, the view's bindings and layout, the height it reports) with ten long answers in
// the conversation against an empty panel (goals: at most 2× the empty panel, p95 at most 4 ms).
// A second pair of figures adds drawing the frame, for both panels in a window of the same size.
// Reports p50 and p95 of each and the ratio of the medians.

#include "BenchStats.h"

#include "app/QmlEngineSetup.h"
#include "assistant/AnswerPresenter.h"
#include "components/TextStyle.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "views/assistant/AnswerViewModel.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace zv::detail_AnswerViewBench {

using zv::bench::percentile;
using zv::bench::millisecondsSince;

struct Panel {
    AnswerPresenter presenter;
    sim::SimPasteboard pasteboard;
    std::unique_ptr<AnswerViewModel> view;
    std::unique_ptr<QQuickWindow> window;
};

std::unique_ptr<Panel> makePanel(QQmlEngine& engine, int answers) {
    auto panel = std::make_unique<Panel>();
    panel->view = std::make_unique<AnswerViewModel>(panel->presenter, &panel->pasteboard);
    std::vector<AnswerModel::Turn> turns;
    const QString paragraph =
        QStringLiteral("Das ist ein **langer** Absatz mit *Betonung*, `Code` und einem "
                       "[Verweis](https://example.org), wie ihn der Assistent schreibt. ");
    for (int i = 0; i < answers; ++i)
        turns.push_back(
            {QStringLiteral("Frage %1 zu einem längeren Thema?").arg(i), paragraph.repeated(12), i == 5});
    if (answers > 0)
        panel->presenter.model().showDialog(turns, true);
    panel->presenter.show();
    QQmlComponent component(&engine, viewUrl(QStringLiteral("assistant/AnswerPanel.qml")));
    QObject* object =
        component.isReady()
            ? component.createWithInitialProperties(
                  {{QStringLiteral("view"), QVariant::fromValue(static_cast<QObject*>(panel->view.get()))}})
            : nullptr;
    panel->window.reset(qobject_cast<QQuickWindow*>(object));
    if (!panel->window)
        qFatal("answer_view_bench: %s", qPrintable(component.errorString()));
    panel->window->resize(420, 700);
    panel->window->show();
    panel->window->grabWindow();
    panel->presenter.model().setLiveDictation(AnswerModel::LiveDictationState::recording, nullptr);
    return panel;
}

// One dictated word arrives: the model, the bindings and layout it drives, the reported height.
double liveUpdate(Panel& panel, int word, bool draw) {
    const auto start = std::chrono::steady_clock::now();
    panel.presenter.appendToQuestion(QStringLiteral("Wort%1").arg(word));
    QCoreApplication::sendPostedEvents();
    benchmark::DoNotOptimize(panel.view->contentHeight());
    if (draw) {
        const QImage frame = panel.window->grabWindow();
        benchmark::DoNotOptimize(frame.constBits());
    }
    return millisecondsSince(start);
}

void measure(benchmark::State& state, bool draw) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    auto empty = makePanel(engine, 0);
    auto full = makePanel(engine, 10);
    std::vector<double> emptyTimes, fullTimes;
    for (auto _ : state) {
        emptyTimes.clear();
        fullTimes.clear();
        for (int i = 0; i < 200; ++i) {
            // The field is cleared now and then, as a sent question does, so it stays a few lines long.
            if (i % 25 == 0) {
                empty->presenter.model().setInput(QString());
                full->presenter.model().setInput(QString());
            }
            emptyTimes.push_back(liveUpdate(*empty, i, draw));
            fullTimes.push_back(liveUpdate(*full, i, draw));
            QCoreApplication::processEvents();
        }
    }
    state.counters["empty_p50_ms"] = percentile(emptyTimes, 0.5);
    state.counters["empty_p95_ms"] = percentile(emptyTimes, 0.95);
    state.counters["ten_answers_p50_ms"] = percentile(fullTimes, 0.5);
    state.counters["ten_answers_p95_ms"] = percentile(fullTimes, 0.95);
    state.counters["ratio_p50"] = percentile(fullTimes, 0.5) / percentile(emptyTimes, 0.5);
}

void LiveUpdateTenAnswersAgainstEmpty(benchmark::State& state) {
    measure(state, false);
}
BENCHMARK(LiveUpdateTenAnswersAgainstEmpty)->Iterations(1)->Unit(benchmark::kMillisecond);

void LiveUpdateWithFrameTenAnswersAgainstEmpty(benchmark::State& state) {
    measure(state, true);
}
BENCHMARK(LiveUpdateWithFrameTenAnswersAgainstEmpty)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_AnswerViewBench
