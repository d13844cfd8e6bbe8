// The final insertion's main-thread cost up to the paste: the composer reads the caret's
// neighbourhood once, fits the text to it and hands it to the inserter. Measured against a bare
// round trip to the field layer's snapshot queue in the same run, on a simulated field that
// answers at once. Reports p50/p95 of both and the ratio of the medians (goal: at most 5).

#include "../tests/support/ControllerSeamFakes.h"
#include "../tests/support/ControllerState.h"
#include "../tests/support/FakePasteTargets.h"
#include "../tests/support/PipelineCollaboratorSet.h"
#include "controller/DictationPipeline.h"
#include "diagnostics/TelemetryRoute.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/SharedInstance.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "platform/pasteboard/sim/SimPasteboard.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace zv::detail_composer_bench {

using WallClock = std::chrono::steady_clock;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace zv::detail_composer_bench

static void BM_ComposeInsertionUpToInserter(benchmark::State& state) {
    using namespace zv;
    using namespace zv::detail_composer_bench;
    const QString folder = QDir::home().filePath(QStringLiteral("diag"));
    ZVDiag diag(ZVDiag::Config{folder, ZVDiag::kDefaultMaxFileBytes}, noTelemetryRoute());
    SharedInstance<ZVDiag>::Scope installed(&diag);

    auto desktop = std::make_shared<sim::SimDesktop>(1);
    FieldTextAccessor fx(desktop, desktop, desktop);
    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    const auto field =
        desktop->addTextField(desktop->addWindow(100), QStringLiteral("Hallo Welt, wir sehen uns"));
    desktop->focus(field);

    auto board = std::make_shared<sim::SimPasteboard>();
    auto keys = std::make_shared<KeySynth>(std::make_shared<sim::SimKeyEvents>(),
                                           std::make_shared<sim::SimKeyboardLayout>());
    // The inserter's first question marks the moment the text reaches it; the answer ends the
    // insert there, so only the composer's share is measured.
    WallClock::time_point reached;
    test::FakePasteTargets targets;
    targets.secure = [&reached] {
        reached = WallClock::now();
        return true;
    };
    auto inserter =
        TextInserter::create(board, std::make_shared<PasteboardSync>(keys), QStringLiteral("bench"), targets);

    test::SeamFakes fakes; // the controller's peers, each as if absent
    test::PipelineCollaboratorSet rig{
        {.fields = &fx, .inserter = inserter, .keySynth = keys, .pasteboard = board}};
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    test::admissionWrites(test::runs(c)).record().cleanupZodiMarkers = true;
    test::resultsWrites(test::runs(c)).outcome().rawResult = QStringLiteral("und dann morgen");

    const DictationResult result; // no session: nothing to end
    std::vector<double> compose, roundTrip;
    for (auto _ : state) {
        const auto t0 = WallClock::now();
        auto answer = fx.snapshotRead<int>(std::chrono::milliseconds(250), [] { return 1; });
        const auto t1 = WallClock::now();
        benchmark::DoNotOptimize(answer);
        test::delivery(c).composeInsertion(result, QStringLiteral("Und dann morgen."), std::nullopt, false,
                                           std::nullopt, false);
        roundTrip.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        compose.push_back(std::chrono::duration<double, std::micro>(reached - t1).count());
    }
    const double composeP50 = percentile(compose, 0.5);
    const double tripP50 = percentile(roundTrip, 0.5);
    state.counters["compose_p50_us"] = composeP50;
    state.counters["compose_p95_us"] = percentile(compose, 0.95);
    state.counters["snapshot_p50_us"] = tripP50;
    state.counters["snapshot_p95_us"] = percentile(roundTrip, 0.95);
    state.counters["ratio_p50"] = tripP50 > 0 ? composeP50 / tripP50 : 0;
    diag.waitForIo();
}
BENCHMARK(BM_ComposeInsertionUpToInserter)->Iterations(3000)->Unit(benchmark::kMicrosecond);
