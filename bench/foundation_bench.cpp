// Hot paths of the foundation: handing a job to a queue, the main queue under a flood, the
// real-time audio hand-off, and reading typed defaults.

#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/SpscHandoff.h"
#include "foundation/UserDefaults.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

static void BM_DispatchQueuePost(benchmark::State& state) {
    auto queue = zv::DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.bench"));
    std::atomic<int> counter{0};
    for (auto _ : state)
        queue->post([&counter] { counter.fetch_add(1, std::memory_order_relaxed); });
    queue->sync([] {});
    benchmark::DoNotOptimize(counter.load());
}
BENCHMARK(BM_DispatchQueuePost);

// A precise 10 ms Qt timer on the main thread that records its longest gap between ticks.
// `onTick` sees the tick count after each tick.
struct TimerGapProbe {
    using Clock = std::chrono::steady_clock;
    static constexpr auto kPeriod = std::chrono::milliseconds(10);

    explicit TimerGapProbe(std::function<void(int)> onTick = {}) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(kPeriod);
        QObject::connect(&timer, &QTimer::timeout, [this, onTick = std::move(onTick)] {
            const auto now = Clock::now();
            longestGap = std::max(longestGap, now - lastTick);
            lastTick = now;
            ++ticks;
            if (onTick)
                onTick(ticks);
        });
        timer.start();
        lastTick = Clock::now();
    }
    double gapPerPeriod() const {
        return std::chrono::duration<double>(longestGap) / std::chrono::duration<double>(kPeriod);
    }

    QTimer timer;
    Clock::time_point lastTick;
    Clock::duration longestGap{};
    int ticks = 0;
};

// Another thread posts 10^6 jobs to the main queue as fast as it can while a 10 ms Qt timer
// runs on the main thread. Reports post-to-run latency and the timer's longest gap against its
// period (must stay under 2).
static void BM_MainQueueFlood(benchmark::State& state) {
    using Clock = TimerGapProbe::Clock;
    constexpr int kJobs = 1'000'000;
    auto& main = zv::MainQueue::instance();
    double worstGapPerPeriod = 0;
    for (auto _ : state) {
        std::vector<std::int64_t> latencyNs(kJobs);
        int done = 0;
        QEventLoop loop;
        TimerGapProbe probe;
        std::thread producer([&] {
            for (int i = 0; i < kJobs; ++i) {
                const auto posted = Clock::now();
                main.post([&, i, posted] {
                    latencyNs[i] =
                        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - posted).count();
                    if (++done == kJobs)
                        loop.quit();
                });
            }
        });
        loop.exec();
        producer.join();
        probe.timer.stop();
        std::sort(latencyNs.begin(), latencyNs.end());
        state.counters["latency_p50_us"] = double(latencyNs[kJobs / 2]) / 1e3;
        state.counters["latency_p99_us"] = double(latencyNs[kJobs * 99 / 100]) / 1e3;
        state.counters["latency_max_us"] = double(latencyNs.back()) / 1e3;
        state.counters["timer_ticks"] = probe.ticks;
        worstGapPerPeriod = std::max(worstGapPerPeriod, probe.gapPerPeriod());
    }
    // The worst of all iterations: the claim is about every flood, not an average one.
    state.counters["timer_gap_per_period"] = worstGapPerPeriod;
}
BENCHMARK(BM_MainQueueFlood)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same 10 ms timer for half a second with no flood: what the machine itself adds to a gap.
static void BM_QtTimerAlone(benchmark::State& state) {
    double worstGapPerPeriod = 0;
    for (auto _ : state) {
        QEventLoop loop;
        TimerGapProbe probe([&loop](int ticks) {
            if (ticks == 50)
                loop.quit();
        });
        loop.exec();
        worstGapPerPeriod = std::max(worstGapPerPeriod, probe.gapPerPeriod());
    }
    state.counters["timer_gap_per_period"] = worstGapPerPeriod;
}
BENCHMARK(BM_QtTimerAlone)->Iterations(3)->Unit(benchmark::kMillisecond);

// One 20 ms block of audio through the hand-off: push on the producer side, pop on the
// consumer side. 320 int16 samples = 16 kHz mono; 960 floats = 48 kHz mono.
template <class T, std::size_t N> static void BM_HandoffBlock(benchmark::State& state) {
    zv::SpscHandoff<T> handoff(N * 50); // one second
    std::array<T, N> in{};
    std::array<T, N> out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(handoff.push(std::span<const T>(in)));
        benchmark::DoNotOptimize(handoff.pop(std::span<T>(out)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(N));
}
BENCHMARK_TEMPLATE(BM_HandoffBlock, std::int16_t, 320);
BENCHMARK_TEMPLATE(BM_HandoffBlock, float, 960);

static void BM_UserDefaultsTypedRead(benchmark::State& state) {
    zv::UserDefaults defaults(zv::ApplicationPaths().defaultsFile(QStringLiteral("bench")));
    for (int i = 0; i < 200; ++i)
        defaults.setInteger(QStringLiteral("settings.key%1").arg(i), i);
    const QString key = QStringLiteral("settings.key150");
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.integerValue(key));
}
BENCHMARK(BM_UserDefaultsTypedRead);
