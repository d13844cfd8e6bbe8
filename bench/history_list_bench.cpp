// The start page's history list: scrolled through 5 000 loaded dictations against an empty list in
// the same run (goal: at most 2× per frame), and the page's first frame with 5 000 rows against
// the empty one (goal: at most 3×). Reports p50 and p95 of each and the ratios of the medians.

#include "BenchStats.h"

#include "app/Application.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::detail_HistoryListBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

template <class Pred> void pumpUntil(Pred done) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(5))
            qFatal("history_list_bench: the history did not settle");
    }
}

constexpr int kScrollSteps = 300;
constexpr double kScrollStepPoints = 40; // about one wheel notch

struct Run {
    double firstFrame = 0;
    std::vector<double> frames;
};

// Fills the history with `rows` dictations, loads every page, shows the start page and scrolls it
// down from the top in small steps.
Run scrollHistory(int rows) {
    Application app(Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
    HistoryStore& history = app.history();
    const WallTime now = Scheduler::current().clock().wall();
    for (int i = 0; i < rows; ++i) {
        HistoryStore::DictationInput in;
        in.rawText =
            QStringLiteral("Diktat Nummer %1 mit ein paar Wörtern mehr, damit die Zeile lebt.").arg(i);
        in.finalText = in.rawText;
        in.durationSeconds = 3 + i % 40;
        in.createdAt = now - std::chrono::minutes(17 * i);
        history.recordDictation(in);
    }
    pumpUntil([&] { return history.pendingWrites() == 0; });
    history.reloadRecent();
    pumpUntil(
        [&] { return static_cast<int>(history.recent().size()) >= std::min(rows, HistoryStore::kPageSize); });
    while (history.canLoadMore()) {
        const size_t before = history.recent().size();
        history.loadMore();
        pumpUntil([&] {
            return !history.loadingMore() && (history.recent().size() > before || !history.canLoadMore());
        });
    }
    Run run;
    const auto start = std::chrono::steady_clock::now();
    if (!app.showMainWindow())
        qFatal("history_list_bench: no main window");
    QQuickWindow* window = app.mainWindow();
    benchmark::DoNotOptimize(window->grabWindow().constBits());
    run.firstFrame = millisecondsSince(start);
    auto* list = window->findChild<QQuickItem*>(QStringLiteral("historyList"));
    if (!list)
        qFatal("history_list_bench: no history list");
    // As a user scrolls: small steps down from the top, each drawn before the next.
    const double top = list->property("contentY").toDouble();
    for (int step = 1; step <= kScrollSteps; ++step) {
        const double range = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
        const auto frameStart = std::chrono::steady_clock::now();
        list->setProperty("contentY", top + std::min(range, kScrollStepPoints * step));
        benchmark::DoNotOptimize(window->grabWindow().constBits());
        run.frames.push_back(millisecondsSince(frameStart));
    }
    app.stop();
    return run;
}

void HistoryScrollManyAgainstEmpty(benchmark::State& state) {
    Run many, empty;
    for (auto _ : state) {
        many = scrollHistory(5000);
        empty = scrollHistory(0);
    }
    state.counters["rows"] = 5000;
    state.counters["many_p50_ms"] = percentile(many.frames, 0.5);
    state.counters["many_p95_ms"] = percentile(many.frames, 0.95);
    state.counters["empty_p50_ms"] = percentile(empty.frames, 0.5);
    state.counters["empty_p95_ms"] = percentile(empty.frames, 0.95);
    state.counters["frame_ratio_p50"] = percentile(many.frames, 0.5) / percentile(empty.frames, 0.5);
    state.counters["first_frame_many_ms"] = many.firstFrame;
    state.counters["first_frame_empty_ms"] = empty.firstFrame;
    state.counters["first_frame_ratio"] = many.firstFrame / empty.firstFrame;
}
BENCHMARK(HistoryScrollManyAgainstEmpty)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_HistoryListBench
