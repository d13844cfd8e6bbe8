// Hot paths of the foundation: handing a job to a queue and reading typed defaults.

#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"

#include <benchmark/benchmark.h>

static void BM_DispatchQueuePost(benchmark::State& state) {
    auto queue = zv::DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.bench"));
    std::atomic<int> counter{0};
    for (auto _ : state)
        queue->post([&counter] { counter.fetch_add(1, std::memory_order_relaxed); });
    queue->sync([] {});
    benchmark::DoNotOptimize(counter.load());
}
BENCHMARK(BM_DispatchQueuePost);

static void BM_UserDefaultsTypedRead(benchmark::State& state) {
    zv::UserDefaults defaults(zv::ApplicationPaths().defaultsFile(QStringLiteral("bench")));
    for (int i = 0; i < 200; ++i)
        defaults.setInteger(QStringLiteral("settings.key%1").arg(i), i);
    const QString key = QStringLiteral("settings.key150");
    for (auto _ : state)
        benchmark::DoNotOptimize(defaults.integerValue(key));
}
BENCHMARK(BM_UserDefaultsTypedRead);
