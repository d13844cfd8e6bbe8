// One dictation's segments pasted live into a real application's field on the private desktop:
// the real text inserter on the X clipboard, Control+V through XTest, the field read back over
// the accessibility bus.

#include "../InserterLivePaste.h"
#include "delivery/DirectDictationCoordinator.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/events/KeyEvents.h"
#include "platform/inputstate/InputState.h"
#include "platform/keyboardlayout/KeyboardLayout.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/workspace/Workspace.h"
#include "support/CoordinatorFakes.h"
#include "support/FakePasteTargets.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const fieldWindow;
} // namespace zv::paths

namespace zv::test {

using namespace Qt::StringLiterals;

TEST(LiveDesktop, SegmentsArePastedLiveIntoARealFieldAndReadBack) {
    ZV_REQUIRE_DESKTOP();
    auto ax = makeAccessibility(PlatformChoice::Real);
    auto workspace = makeWorkspace(PlatformChoice::Real);
    auto input = makeInputState(PlatformChoice::Real, ax);
    auto events = makeKeyEvents(PlatformChoice::Real);
    auto keys = std::make_shared<KeySynth>(events, makeKeyboardLayout(PlatformChoice::Real));
    auto board = makePasteboard(PlatformChoice::Real);
    FieldTextAccessor fx(ax, workspace, input);

    QProcess window;
    window.setProgram(QString::fromUtf8(paths::fieldWindow));
    window.setArguments({u"Brief"_s, u"Liebe Anna,"_s});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    window.setProcessEnvironment(env);
    window.start();
    auto stop = qScopeGuard([&] {
        window.kill();
        scheduler().pumpUntil([&] { return window.state() == QProcess::NotRunning; });
    });
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        auto front = workspace->frontmostApplication();
        auto focused = fx.focusedElement();
        return front && front->pid == window.processId() && focused && fx.value(*focused) == u"Liebe Anna,"_s;
    })) << "the window's field never had the focus";

    test::FakePasteTargets targets;
    targets.letThrough([&] {
        auto front = workspace->frontmostApplication();
        return front ? std::optional(TargetApplication{front->pid}) : std::nullopt;
    });
    auto inserter = TextInserter::create(board, std::make_shared<PasteboardSync>(keys),
                                         u"at.qelto.zelvan.zodi"_s, targets);

    live::Setup setup;
    setup.targetBinding = captureInsertionTarget(fx, std::nullopt);
    ASSERT_TRUE(setup.targetBinding);
    setup.sessionMainLanguage = u"de"_s;
    auto coordinator =
        DirectDictationCoordinator::create(&fx, keys, test::unavailablePeers, std::move(setup));
    auto& pastes = fakeOf<FakeDeliveryPaste>(*coordinator);
    pastes.on.paste = livePasteThrough(inserter);
    pastes.on.settled = [inserter] { return inserter->isPasteboardSettled(); };
    std::vector<LiveDeliverySummary> ends;
    coordinator->whenComplete([&](const LiveDeliverySummary& end) { ends.push_back(end); });

    // The window fetches the promise in real time; virtual time moves the coordinator's own
    // waits (settle poll, deadlines) once the real side has come to rest.
    auto deliver = [&](const QString& segment, std::optional<std::int64_t> index) {
        EXPECT_EQ(coordinator->submitSegment(segment, index, false), EpochTakeover::Inserted);
        for (int i = 0; i < 200 && !coordinator->isIdle(); ++i) {
            scheduler().pumpUntil([&] { return !coordinator->isBusy(); }, std::chrono::milliseconds(50));
            scheduler().advance(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(coordinator->isIdle()) << segment.toStdString();
    };
    deliver(u"danke"_s, 0);
    deliver(u"für alles"_s, 1);
    deliver(u"."_s, 2);

    const auto focused = fx.focusedElement();
    ASSERT_TRUE(focused);
    EXPECT_EQ(fx.value(*focused), u"Liebe Anna, danke für alles."_s);
    const auto summary = coordinator->finish(false);
    EXPECT_FALSE(summary.hasUnconfirmedDelivery) << "the blocks read back from the field";
    EXPECT_EQ(summary.endReason, live::EndReason::normal);
    EXPECT_TRUE(summary.collected.isEmpty());
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0].outcome, live::DeliveryOutcome::completed);
    EXPECT_EQ(ends[0].diagS4.size(), 3U) << "three blocks went out";
    EXPECT_EQ(ends[0].detail.proof, TelemetryEvent::DeliveryProof::fetched);
}

} // namespace zv::test
