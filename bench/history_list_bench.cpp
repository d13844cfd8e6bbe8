// The start page's history list: scrolled through 5 000 loaded dictations against an empty list in
// the same run (goal: at most 2× per frame), and the page's first frame with 5 000 rows against
// the empty one (goal: at most 3×). Reports p50 and p95 of each and the ratios of the medians.
//
// Both sides are the same main window, shown through the application object, with the history
// filled beforehand in a folder of its own; the first frame is drawn at the window's own size,
// then both are shortened alike. Every scroll step moves the list's content by the same amount
// on both sides (the empty page still scrolls: its hero and statistics are taller than the
// shortened window) and then waits for one frame drawn by the window's own render loop; a
// step's time is the main thread's processor time from the move to the frame's swap, so work a
// frame leaves behind (delegates still being built) lands in the next step instead of going
// uncounted. The first frame is timed the same way from showing the window. The sides take turns over several
// rounds after a warm-up round, so neither pays alone for what a process does once (types loaded, fonts,
// glyph caches). Rows keep the transcripts they laid out lately for the rest of the process, so each
// round scrolls through a stretch of the long list that no earlier round showed: every step meets rows
// the process has not drawn before, as a first scroll through the history does.

#include "BenchStats.h"

#include "app/Application.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <malloc.h>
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

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kRows = 5000;
constexpr int kRounds = 3;
constexpr int kScrollSteps = 200;
constexpr double kScrollStepPoints = 40; // about one wheel notch
// Where each round's scrolling starts in the long list: far enough apart that no two rounds show
// the same rows (a round covers kScrollSteps × kScrollStepPoints, the list prepares a little more).
constexpr double kStretchPoints = kScrollSteps * kScrollStepPoints + 2000;
// Short enough that the empty page's header overflows it, so both sides scroll.
constexpr int kWindowHeight = 420;

// Sleeps in Qt's loop until the window has swapped its next frame.
void awaitFrame(QQuickWindow* window) {
    QEventLoop loop;
    const auto swapped =
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { qFatal("history_list_bench: no frame"); });
    guard.start(60'000);
    window->update();
    loop.exec();
    QObject::disconnect(swapped);
}

// Points the application's folders at `folder`, so each side keeps its own history database.
void useFolder(const QByteArray& folder) {
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ::setenv("ZV_HOME", folder.constData(), 1);
}

Application::Options options() {
    return Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
}

void fillHistory(const QByteArray& folder, int rows) {
    useFolder(folder);
    Application app(options());
    // The rows span two months: none may age out when a later start tidies the history.
    app.settings().setTranscriptRetention(HistoryRetention::unlimited);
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
    app.stop();
}

struct Side {
    QByteArray folder;
    int rows = 0;
    std::vector<double> firstFrames, firstFramesWall, frames;
    double scrolledPoints = 0;
};

// Starts the application on the side's history, loads every page of it, shows the main window
// (the start page) and scrolls the list in steps, each drawn before the next.
void runSide(Side& side, bool counted, int stretch) {
    useFolder(side.folder);
    Application app(options());
    HistoryStore& history = app.history();
    bool reloaded = false;
    const QMetaObject::Connection reload =
        QObject::connect(&history, &HistoryStore::recentChanged, [&reloaded] { reloaded = true; });
    history.reloadRecent();
    pumpUntil([&] {
        if (reloaded && history.canLoadMore() && !history.loadingMore())
            history.loadMore();
        return reloaded && !history.canLoadMore() && !history.loadingMore();
    });
    QObject::disconnect(reload);
    if (static_cast<int>(history.recent().size()) != side.rows)
        qFatal("history_list_bench: %d rows loaded of %d", int(history.recent().size()), side.rows);

    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadMilliseconds();
    if (!app.showMainWindow())
        qFatal("history_list_bench: no main window");
    QQuickWindow* window = app.mainWindow();
    awaitFrame(window);
    if (counted) {
        side.firstFrames.push_back(threadMilliseconds() - cpuStart);
        side.firstFramesWall.push_back(millisecondsSince(wallStart));
    }
    window->resize(window->width(), kWindowHeight);
    awaitFrame(window);
    auto* list = window->findChild<QQuickItem*>(QStringLiteral("historyList"));
    if (!list)
        qFatal("history_list_bench: no history list");

    // The round's own stretch of the list (the empty page is too short for any but the first);
    // the jump there and the rows it makes are not counted.
    {
        const double low = list->property("originY").toDouble() - list->property("topMargin").toDouble();
        const double high = list->property("contentHeight").toDouble() +
                            list->property("originY").toDouble() + list->property("bottomMargin").toDouble() -
                            list->height();
        const double start = low + stretch * kStretchPoints;
        if (stretch > 0 && start + kStretchPoints < high) {
            list->setProperty("contentY", start);
            awaitFrame(window);
            awaitFrame(window);
        }
    }

    // Down in wheel-notch steps; at the end of the range back up again, so every step moves the
    // content by the same amount.
    double direction = 1;
    for (int step = 0; step < kScrollSteps; ++step) {
        const double top = -list->property("originY").toDouble() + list->property("topMargin").toDouble();
        const double low = -top;
        const double high = list->property("contentHeight").toDouble() +
                            list->property("originY").toDouble() + list->property("bottomMargin").toDouble() -
                            list->height();
        const double y = list->property("contentY").toDouble();
        if (high - low < kScrollStepPoints)
            qFatal("history_list_bench: the list cannot scroll (%.0f points)", high - low);
        if (y + direction * kScrollStepPoints > high || y + direction * kScrollStepPoints < low)
            direction = -direction;
        const double cpu = threadMilliseconds();
        list->setProperty("contentY", y + direction * kScrollStepPoints);
        awaitFrame(window);
        const double spent = threadMilliseconds() - cpu;
        const double moved = std::abs(list->property("contentY").toDouble() - y);
        if (moved < kScrollStepPoints - 0.5)
            qFatal("history_list_bench: a step moved the list by %.1f points", moved);
        if (counted) {
            side.frames.push_back(spent);
            side.scrolledPoints += moved;
        }
    }
    app.stop();
}

void HistoryScrollManyAgainstEmpty(benchmark::State& state) {
    // Large buffers stay with the program between frames instead of faulting in anew each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const QByteArray sandbox = qgetenv("HOME");
    Side many{sandbox + "/many", kRows, {}, {}, {}, 0};
    Side empty{sandbox + "/empty", 0, {}, {}, {}, 0};
    fillHistory(many.folder, many.rows);
    fillHistory(empty.folder, 0);
    for (auto _ : state) {
        runSide(empty, false, 0);
        runSide(many, false, 0);
        for (int round = 0; round < kRounds; ++round) {
            Side& first = round % 2 ? many : empty;
            Side& second = round % 2 ? empty : many;
            runSide(first, true, round + 1);
            runSide(second, true, round + 1);
        }
    }
    const double manyP50 = percentile(many.frames, 0.5), emptyP50 = percentile(empty.frames, 0.5);
    const double manyP95 = percentile(many.frames, 0.95), emptyP95 = percentile(empty.frames, 0.95);
    const double manyFirst = percentile(many.firstFrames, 0.5),
                 emptyFirst = percentile(empty.firstFrames, 0.5);
    state.counters["rows"] = kRows;
    state.counters["many_p50_ms"] = manyP50;
    state.counters["many_p95_ms"] = manyP95;
    state.counters["empty_p50_ms"] = emptyP50;
    state.counters["empty_p95_ms"] = emptyP95;
    state.counters["frame_ratio_p50"] = manyP50 / emptyP50;
    state.counters["frame_ratio_p95"] = manyP95 / emptyP95;
    state.counters["many_points_per_frame"] = many.scrolledPoints / double(many.frames.size());
    state.counters["empty_points_per_frame"] = empty.scrolledPoints / double(empty.frames.size());
    state.counters["first_frame_many_ms"] = manyFirst;
    state.counters["first_frame_empty_ms"] = emptyFirst;
    state.counters["first_frame_many_max_ms"] =
        *std::max_element(many.firstFrames.begin(), many.firstFrames.end());
    state.counters["first_frame_empty_max_ms"] =
        *std::max_element(empty.firstFrames.begin(), empty.firstFrames.end());
    state.counters["first_frame_ratio"] = manyFirst / emptyFirst;
    state.counters["first_frame_wall_ratio"] =
        percentile(many.firstFramesWall, 0.5) / percentile(empty.firstFramesWall, 0.5);
}
BENCHMARK(HistoryScrollManyAgainstEmpty)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_HistoryListBench
