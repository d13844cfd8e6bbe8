// A real accessibility read of another application's text field: its value and its selection,
// over the accessibility bus of a private desktop, against the small Qt window of
// zv-field-window. Goal: p95 at most a tenth of the 0.1 s messaging time-out. Without the
// private desktop the program runs itself once through tests/support/with-desktop.sh; where
// that cannot start, the benchmark reports an error instead of a figure.

#include "platform/accessibility/linux/AtspiAccessibility.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const fieldWindow;
} // namespace zv::paths

namespace zv::detail_field_bench {

std::optional<AXElement> focusedFieldOf(AtspiAccessibility& ax, std::int64_t pid) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents();
        const AXResult f = ax.copyAttribute(ax.systemWide(), QStringLiteral("AXFocusedUIElement"));
        if (f.ok() && f.value.get<AXElement>() &&
            ax.processId(*f.value.get<AXElement>()).value.number() == pid)
            return *f.value.get<AXElement>();
    }
    return std::nullopt;
}

void BM_FieldValueAndSelection(benchmark::State& state) {
    if (qgetenv("ZV_TEST_DESKTOP") != "1") {
        state.SkipWithError("needs the private desktop (tests/support/with-desktop.sh)");
        return;
    }
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    window.setProcessEnvironment(env);
    window.start(QString::fromUtf8(paths::fieldWindow),
                 {QStringLiteral("Bench"), QStringLiteral("Dear Anna, thanks")});
    if (!window.waitForStarted() || !window.waitForReadyRead(10000)) {
        state.SkipWithError("zv-field-window did not start");
        return;
    }
    AtspiAccessibility ax;
    auto field = focusedFieldOf(ax, window.processId());
    if (!field) {
        window.kill();
        window.waitForFinished();
        state.SkipWithError("the window's field never had the focus");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        AXResult value = ax.copyAttribute(*field, QStringLiteral("AXValue"));
        AXResult selection = ax.copyAttribute(*field, QStringLiteral("AXSelectedTextRange"));
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(selection);
        if (!value.ok() || !selection.ok()) {
            state.SkipWithError("the read failed");
            break;
        }
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p95_us"] = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
        state.counters["goal_p95_us"] = 10000;
    }
    window.kill();
    window.waitForFinished();
}
BENCHMARK(BM_FieldValueAndSelection)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace zv::detail_field_bench
