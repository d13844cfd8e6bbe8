// Cost of the key tap's callback per key event, on the path of every key the user types: a key no
// shortcut wants, a matched shortcut, and Return while the text of a dictation is on its way.
// Each case runs alone and while another thread keeps rewriting the shortcuts (the settings
// observers do that on the main thread). Reported per event: p50_ns and p99_ns.

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/eventtap/sim/SimEventTap.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zv::detail_hotkey_bench {

enum class Case { unmatched, shortcut, heldReturn };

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

void run(benchmark::State& state, Case which, bool contended) {
    QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.*=false"));
    auto tap = std::make_shared<sim::SimEventTap>();
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    config.telemetry = [](const TelemetryEvent&) {};
    auto monitor = GlobalHotkeyMonitor::create(config);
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
        std::atomic<bool> open{false};
        monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) { open = true; });
        while (!open)
            std::this_thread::yield();
    }

    std::atomic<bool> stop{false};
    std::thread writer;
    if (contended)
        writer = std::thread([&] {
            for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                monitor->setShortcuts(dictation, i % 2 ? std::optional(quick) : std::nullopt,
                                      TriggerMode::hold);
                monitor->setQuickShortcut(i % 2 ? std::nullopt : std::optional(quick));
                monitor->setAssistantShortcut(DictationShortcut{
                    std::uint16_t(49), std::uint64_t(0x40000) << (i % 2), false, QStringLiteral("a")});
            }
        });

    std::uint16_t code = which == Case::unmatched ? 0 : which == Case::shortcut ? 96 : 36;
    const TapEvent down = keyEvent(TapEvent::Type::keyDown, code);
    const TapEvent up = keyEvent(TapEvent::Type::keyUp, code);
    std::vector<std::int64_t> samples;
    samples.reserve(1 << 20);
    std::int64_t n = 0;
    for (auto _ : state) {
        const TapEvent& event = (n++ % 2) ? up : down;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tap->deliverNow(event));
        const auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
        if ((n & 1023) == 0) {
            state.PauseTiming();
            MainQueue::instance().drain();
            tap->clearDelivered();
            monitor->setMainBeat(uptimeSeconds());
            state.ResumeTiming();
        }
    }
    stop = true;
    if (writer.joinable())
        writer.join();
    monitor->uninstall();
    while (MainQueue::instance().drain()) {
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["p50_ns"] = double(samples[samples.size() / 2]);
        state.counters["p99_ns"] = double(samples[samples.size() * 99 / 100]);
    }
}

} // namespace zv::detail_hotkey_bench

static void BM_TapCallback(benchmark::State& state) {
    using zv::detail_hotkey_bench::Case;
    zv::detail_hotkey_bench::run(state, Case(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_TapCallback)
    ->ArgNames({"case", "contended"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(200000)
    ->Unit(benchmark::kNanosecond);
