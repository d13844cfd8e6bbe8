// Cost of the key tap's callback per key event, on the path of every key the user types: a key no
// shortcut wants, a matched shortcut, and Return while the text of a dictation is on its way.
// Each case runs alone and while another thread keeps rewriting the shortcuts (the settings
// observers do that on the main thread), in alternating rounds so that both see the same load on
// the machine. Reported per event: p50 and p99 of each, and the ratio of the p99s (contended
// against alone), over all rounds and as the median of the rounds' ratios.

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/eventtap/sim/SimEventTap.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zv::detail_hotkey_bench {

enum class Case { unmatched, shortcut, heldReturn };

constexpr int kRounds = 20;
constexpr int kEventsPerRound = 20'000;

TapEvent keyEvent(TapEvent::Type type, std::uint16_t code, std::uint64_t flags = 0) {
    TapEvent e;
    e.type = type;
    e.keyCode = code;
    e.flags = flags;
    return e;
}

double uptimeSeconds() {
    return std::chrono::duration<double>(Scheduler::current().uptime()).count();
}

double percentile(std::vector<std::int64_t>& samples, int p) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : double(samples[samples.size() * std::size_t(p) / 100]);
}

// The CPUs the program was started on: the reader takes the first, the writer and the monitor's
// own tap thread share the second. That thread runs the grab update each burst of rewrites queues;
// left to the scheduler, it sometimes landed on the reader's core and took turns with it, so a
// contended round measured time slices rather than the callback, whose events in the app run on
// that very thread, one after the other with its grab updates.
struct Cores {
    int reader = -1;
    int writer = -1;
};

Cores startCores() {
    static const Cores cores = [] {
        Cores out;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0)
            return out;
        for (int cpu = 0; cpu < CPU_SETSIZE && out.writer < 0; ++cpu)
            if (CPU_ISSET(cpu, &set))
                (out.reader < 0 ? out.reader : out.writer) = cpu;
        return out;
    }();
    return cores;
}

void pin(pthread_t thread, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(thread, sizeof set, &set);
}

struct alignas(64) WriterControl {
    std::atomic<bool> writing{false};
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> rewrites{0};
};

void rewriteShortcuts(WriterControl& control, GlobalHotkeyMonitor& monitor, const DictationShortcut dictation,
                      const DictationShortcut quick) {
    for (int i = 0;; ++i) {
        control.writing.wait(false);
        if (control.stop)
            return;
        control.rewrites.fetch_add(1, std::memory_order_relaxed);
        monitor.setShortcuts(dictation, i % 2 ? std::optional(quick) : std::nullopt, TriggerMode::hold);
        monitor.setQuickShortcut(i % 2 ? std::nullopt : std::optional(quick));
        monitor.setAssistantShortcut(DictationShortcut{std::uint16_t(49), std::uint64_t(0x40000) << (i % 2),
                                                       false, QStringLiteral("a")});
    }
}

// No key counts as our own and the telemetry goes nowhere: the benchmark measures the key path.
struct QuietPeer final : HotkeyMonitorPeer {
    bool isOwnInjection(const TapEvent&) const override { return false; }
    void telemetry(const TelemetryEvent&) override {}
};

void run(benchmark::State& state, Case which) {
    QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.*=false"));
    auto tap = std::make_shared<sim::SimEventTap>();
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    QuietPeer peer;
    auto monitor = GlobalHotkeyMonitor::create(config, peer);
    const DictationShortcut dictation{std::uint16_t(2), 0x100000, false, QStringLiteral("⌘D")};
    const DictationShortcut quick{std::uint16_t(96), 0, false, QStringLiteral("F5")};
    monitor->setShortcuts(dictation, std::nullopt, TriggerMode::hold);
    monitor->setQuickShortcut(quick);
    monitor->install();
    while (!tap->hasLiveSession())
        std::this_thread::yield();
    if (which == Case::heldReturn) {
        monitor->noteFrontApplication(1);
        monitor->beginReturnHold(1, 1, uptimeSeconds() + 1e6);
    }
    // The tap thread runs this after the Return hold's opening, when there is one.
    const Cores cores = startCores();
    std::atomic<bool> tapReady{false};
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) {
        if (cores.writer >= 0)
            pin(pthread_self(), cores.writer);
        tapReady = true;
    });
    while (!tapReady)
        std::this_thread::yield();

    // The writer sleeps while a round runs alone. What it shares with the reader sits on a line of
    // its own, and it works from copies on its own stack: on the reader's stack, its counters
    // would share a line with the samples' bookkeeping, whose every write would then wait for
    // the line to come back from the writer's core.
    auto control = std::make_unique<WriterControl>();
    std::thread writer(rewriteShortcuts, std::ref(*control), std::ref(*monitor), dictation, quick);
    if (cores.writer >= 0) {
        pin(pthread_self(), cores.reader);
        pin(writer.native_handle(), cores.writer);
    }

    const std::uint16_t code = which == Case::unmatched ? 0 : which == Case::shortcut ? 96 : 36;
    const TapEvent down = keyEvent(TapEvent::Type::keyDown, code);
    const TapEvent up = keyEvent(TapEvent::Type::keyUp, code);
    std::vector<std::int64_t> alone;
    std::vector<std::int64_t> contended;
    alone.reserve(kRounds * kEventsPerRound);
    contended.reserve(kRounds * kEventsPerRound);
    std::vector<double> roundRatios; // each contended round's p99 against the alone round before it
    double lastAloneP99 = 0;
    std::int64_t contendedRewrites = 0;
    for (auto _ : state) {
        for (int round = 0; round < 2 * kRounds; ++round) {
            const bool contend = round % 2 == 1;
            control->writing = contend;
            control->writing.notify_one();
            // A contended round starts once the writer is at work.
            const std::int64_t before = control->rewrites.load();
            while (contend && control->rewrites.load() < before + 2)
                std::this_thread::yield();
            const std::int64_t roundStart = control->rewrites.load();
            auto& samples = contend ? contended : alone;
            for (int n = 0; n < kEventsPerRound; ++n) {
                const TapEvent& event = n % 2 ? up : down;
                const auto t0 = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(tap->deliverNow(event));
                const auto t1 = std::chrono::steady_clock::now();
                samples.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
                if ((n & 1023) == 1023) {
                    MainQueue::instance().drain();
                    tap->clearDelivered();
                    monitor->setMainBeat(uptimeSeconds());
                }
            }
            if (contend)
                contendedRewrites += control->rewrites.load() - roundStart;
            std::vector<std::int64_t> last(samples.end() - kEventsPerRound, samples.end());
            const double p99 = percentile(last, 99);
            if (!contend)
                lastAloneP99 = p99;
            else if (lastAloneP99 > 0)
                roundRatios.push_back(p99 / lastAloneP99);
        }
    }
    control->stop = true;
    control->writing = true;
    control->writing.notify_one();
    writer.join();
    monitor->uninstall();
    while (MainQueue::instance().drain()) {
    }
    const double aloneP99 = percentile(alone, 99);
    const double contendedP99 = percentile(contended, 99);
    state.counters["alone_p50_ns"] = percentile(alone, 50);
    state.counters["alone_p99_ns"] = aloneP99;
    state.counters["contended_p50_ns"] = percentile(contended, 50);
    state.counters["contended_p99_ns"] = contendedP99;
    // Shortcut rewrites (three changes each) per key event of the contended rounds.
    state.counters["rewrites_per_event"] = double(contendedRewrites) / double(kRounds * kEventsPerRound);
    state.counters["p99_ratio"] = aloneP99 > 0 ? contendedP99 / aloneP99 : 0.0;
    // The same ratio round by round, its median: steadier when the machine's load changes.
    std::sort(roundRatios.begin(), roundRatios.end());
    state.counters["p99_ratio_median_round"] =
        roundRatios.empty() ? 0.0 : roundRatios[roundRatios.size() / 2];
}

} // namespace zv::detail_hotkey_bench

static void BM_TapCallback(benchmark::State& state) {
    zv::detail_hotkey_bench::run(state, zv::detail_hotkey_bench::Case(state.range(0)));
}
BENCHMARK(BM_TapCallback)->ArgName("case")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
