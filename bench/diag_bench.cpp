// Caller-side cost of the diagnostic log and of recording telemetry. Both must only build a short
// text and hand it to a queue: formatting the stamp, file and database work run elsewhere.

#include "diagnostics/StoreFailureReport.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetryRoute.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace zv::detail_diag_bench {

QString folder() {
    // tmpfs where there is one, so that draining the queues after a run stays quick.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/zvbench-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/zvbench-XXXXXX"));
    return dir.path();
}

// The events go to the benchmark's own buffer; nothing is sent.
class BenchRoute final : public zv::TelemetryRoute {
public:
    explicit BenchRoute(std::shared_ptr<zv::TelemetryBuffer> buffer) : buffer_(std::move(buffer)) {}
    std::shared_ptr<zv::TelemetryBuffer> buffer() const override { return buffer_; }
    void scheduleIdleFlush() override {}
    bool dictationActive() const override { return false; }

private:
    std::shared_ptr<zv::TelemetryBuffer> buffer_;
};

// The benchmark's buffer starts fresh: an earlier failure to store is nothing it reports.
struct NoStoreFailureReport final : zv::StoreFailureReport {
    void reportEarlierStoreFailure() override {}
};

zv::ZVDiag& diag() {
    // The unified-log copy goes to stderr here; keep the figures readable.
    QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.Diag.info=false"));
    static auto buffer = [] {
        zv::TelemetryBuffer::Config c;
        c.path = folder() + QStringLiteral("/dq.sqlite");
        c.defaults = std::make_shared<zv::UserDefaults>(folder() + QStringLiteral("/defaults"));
        static NoStoreFailureReport selfFailures;
        return zv::TelemetryBuffer::create(std::move(c), selfFailures);
    }();
    static BenchRoute route(buffer);
    static zv::ZVDiag instance(zv::ZVDiag::Config{folder(), zv::ZVDiag::kDefaultMaxFileBytes}, route);
    return instance;
}

void BM_DiagLogThreeFields(benchmark::State& state) {
    const zv::DiagFields fields{{QStringLiteral("transport"), QStringLiteral("usb")},
                                {QStringLiteral("rate"), QStringLiteral("48000")},
                                {QStringLiteral("ch"), QStringLiteral("1")}};
    for (auto _ : state)
        diag().log(zv::DiagCategory::audio, QStringLiteral("start"), fields);
    diag().waitForIo();
}

void BM_DiagLogNoFields(benchmark::State& state) {
    for (auto _ : state)
        diag().log(zv::DiagCategory::app, QStringLiteral("tick"));
    diag().waitForIo();
}

void BM_TelemetryRecordWithEnvelope(benchmark::State& state) {
    using E = zv::TelemetryEvent;
    const zv::TelemetryEnvelope envelope = zv::TelemetryEnvelope::current();
    const E event =
        E::DevicePressRejected{E::DeviceClass::foot, E::DeviceAction::start, E::DeviceRejection::busy, 3};
    for (auto _ : state)
        diag().record(event, envelope);
    diag().waitForIo();
}

void BM_TelemetryRecordCurrentEnvelope(benchmark::State& state) {
    for (auto _ : state)
        diag().record(zv::TelemetryEvent::MicDenied{});
    diag().waitForIo();
}

void BM_TelemetryCount(benchmark::State& state) {
    for (auto _ : state)
        diag().count(zv::TelemetryCounter::appStart);
}

} // namespace zv::detail_diag_bench

BENCHMARK(zv::detail_diag_bench::BM_DiagLogThreeFields)->Iterations(100000);
BENCHMARK(zv::detail_diag_bench::BM_DiagLogNoFields)->Iterations(100000);
BENCHMARK(zv::detail_diag_bench::BM_TelemetryRecordWithEnvelope)->Iterations(20000);
BENCHMARK(zv::detail_diag_bench::BM_TelemetryRecordCurrentEnvelope)->Iterations(20000);
BENCHMARK(zv::detail_diag_bench::BM_TelemetryCount)->Iterations(20000);

namespace zv::detail_diag_bench {

// The part of a log call that builds the text, without the hand-over.
void BM_DiagLineBody(benchmark::State& state) {
    const zv::DiagFields fields{{QStringLiteral("transport"), QStringLiteral("usb")},
                                {QStringLiteral("rate"), QStringLiteral("48000")},
                                {QStringLiteral("ch"), QStringLiteral("1")}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            zv::ZVDiag::lineBody(zv::DiagCategory::audio, QStringLiteral("start"), fields));
}

} // namespace zv::detail_diag_bench

BENCHMARK(zv::detail_diag_bench::BM_DiagLineBody);

namespace zv::detail_diag_bench {

void BM_WallNow(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::Scheduler::current().wallNow());
}

} // namespace zv::detail_diag_bench

BENCHMARK(zv::detail_diag_bench::BM_WallNow);

namespace zv::detail_diag_bench {

// The same call with the file work taken away: what remains is the hand-over itself.
void BM_DiagLogWithoutFiles(benchmark::State& state) {
    static zv::ZVDiag quiet(zv::ZVDiag::Config{QString(), zv::ZVDiag::kDefaultMaxFileBytes},
                            zv::noTelemetryRoute());
    for (auto _ : state)
        quiet.log(zv::DiagCategory::app, QStringLiteral("tick"));
    quiet.waitForIo();
}

} // namespace zv::detail_diag_bench

BENCHMARK(zv::detail_diag_bench::BM_DiagLogWithoutFiles)->Iterations(100000);

namespace zv::detail_diag_bench {

// Building an event's field dictionary, the largest part of a record call that stays on the caller.
void BM_TelemetryEventFields(benchmark::State& state) {
    using E = zv::TelemetryEvent;
    const E event =
        E::DevicePressRejected{E::DeviceClass::foot, E::DeviceAction::start, E::DeviceRejection::busy, 3};
    for (auto _ : state)
        benchmark::DoNotOptimize(event.fields());
}

} // namespace zv::detail_diag_bench

BENCHMARK(zv::detail_diag_bench::BM_TelemetryEventFields);
