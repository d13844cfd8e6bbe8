// The return-hold window on its own, against the real hotkey monitor on a scripted tap: which
// window opens, and for which reason it closes with released or dropped presses.

#include "../hotkeys/HotkeyFixture.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"

#include "controller/ReturnHoldWindow.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"

namespace zv {

namespace detail_ReturnHoldWindowTest {

using P = DictationSession::Phase;

class Fixture : public test::HotkeyFixture, public DeliveryProgress {
public:
    void SetUp() override {
        HotkeyFixture::SetUp();
        install(TriggerMode::hold);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        desktop->focus(desktop->addTextField(desktop->addWindow(100), QString()));
        fakes.panels.on.ownPanelIsKey = [this] { return panelKey; };
        fakes.keyMonitor.on.armReturnHold = [this](std::int64_t gen, std::int32_t pid, double limit) {
            arms.push_back({gen, pid, limit - now()});
            monitor->beginReturnHold(gen, pid, limit);
        };
        fakes.keyMonitor.on.endReturnHold = [this](std::int64_t gen, const QString& reason, bool release) {
            monitor->performOnTapThread(
                [m = monitor, gen, reason, release](GlobalHotkeyMonitor::TapRun& run) {
                    m->endReturnHold(run, gen, reason, release);
                });
        };
        fakes.keyMonitor.on.writeMainBeat = [this](double uptime) {
            ++beats;
            if (!stalled)
                monitor->setMainBeat(uptime);
        };
        test::LogCapture::instance().clear();
    }
    void TearDown() override {
        c.close(QStringLiteral("teardown"), false);
        HotkeyFixture::TearDown();
    }
    using HotkeyFixture::wait;
    bool deliveryInProgress() const override { return delivering; }
    bool pasteGraceOpen() const override { return false; }
    void pressReturn() {
        TapEvent e;
        e.type = TapEvent::Type::keyDown;
        e.keyCode = test::key::returnKey;
        e.sourcePid = 100;
        send(e);
        up(test::key::returnKey);
    }
    // The monitor's line for the window's end: "released delivered", "dropped own_panel", …
    static QString ending() {
        for (const auto& line : test::LogCapture::instance().lines()) {
            const QString& m = line.message;
            for (const char* kind : {"return_released", "return_dropped"}) {
                const qsizetype at = m.indexOf(QString::fromLatin1(kind));
                const qsizetype reason = m.indexOf(QStringLiteral("reason="));
                if (at >= 0 && reason >= 0)
                    return QString::fromLatin1(kind).mid(7) + u' ' + m.mid(reason + 7).section(u' ', 0, 0);
            }
        }
        return {};
    }

    struct Arm {
        std::int64_t generation;
        std::int32_t pid;
        double seconds;
    };
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>(1);
    FieldTextAccessor fx{desktop, desktop, desktop};
    // Declared before the window: they outlive it.
    test::PipelineCollaboratorSet rig{{.fields = &fx}};
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    test::SeamFakes fakes;
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    zv::ReturnHoldWindow c{context, runs, *this};
    bool delivering = true;
    bool panelKey = false;
    bool stalled = false;
    int beats = 0;
    std::vector<Arm> arms;
};

// In this namespace the suite's name is the fixture's.
using ReturnHoldWindow = Fixture;

TEST_F(ReturnHoldWindow, EveryCloseReasonReleasesOrDropsAsItShould) {
    struct Case {
        const char* name;
        std::function<void(ReturnHoldWindow&)> act;
        const char* ending;
    };
    const Case cases[] = {
        {"delivered", [](ReturnHoldWindow& f) { f.delivering = false; }, "released delivered"},
        {"deadline", [](ReturnHoldWindow&) {}, "released deadline"},
        {"own panel at a tick", [](ReturnHoldWindow& f) { f.panelKey = true; }, "dropped own_panel"},
        {"own panel observed", [](ReturnHoldWindow& f) { f.c.ownPanelBecameKey(); }, "dropped own_panel"},
        {"failed delivery", [](ReturnHoldWindow& f) { f.c.closeAfterFailedDelivery(std::nullopt); },
         "dropped not_delivered"},
        {"rescue",
         [](ReturnHoldWindow& f) {
             f.session->setPhase(P::rescuing);
             f.c.updateForPhase(P::rescuing);
             EXPECT_TRUE(f.c.isOpen()) << "rescuing itself keeps the window";
             f.c.updateForPhase(P::idle);
         },
         "dropped not_delivered"},
        {"next dictation",
         [](ReturnHoldWindow& f) {
             f.session->setPhase(P::connecting);
             f.c.updateForPhase(P::connecting);
             EXPECT_FALSE(test::stateOf(f.c).used) << "the new dictation may open its own window";
         },
         "released next_dictation"},
        {"stale heartbeat",
         [](ReturnHoldWindow& f) {
             f.stalled = true;
             f.wait(0.3);
             f.delivering = false;
         },
         "dropped target_unverified_delivered"},
    };
    std::int64_t generation = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::LogCapture::instance().clear();
        delivering = true;
        panelKey = false;
        stalled = false;
        test::stateOf(c).used = false;
        session->setPhase(P::finalizing);
        c.updateForPhase(P::finalizing);
        ASSERT_TRUE(c.isOpen());
        EXPECT_EQ(test::stateOf(c).generation, ++generation);
        pressReturn();
        wait(0.2);
        k.act(*this);
        wait(10);
        EXPECT_FALSE(c.isOpen());
        EXPECT_EQ(ending(), QString::fromLatin1(k.ending));
        const int beatsAfterClose = beats;
        wait(1);
        EXPECT_EQ(beats, beatsAfterClose) << "the poll ends with the window";
    }
    ASSERT_EQ(arms.size(), std::size(cases));
    EXPECT_EQ(arms[0].pid, 100);
    EXPECT_DOUBLE_EQ(arms[0].seconds, 10.0) << "an attached stream: 10 s, the monitor's limit the same";
}

TEST_F(ReturnHoldWindow, OpensOncePerDictationAndNotWhereNoForeignReturnIsWaiting) {
    struct Case {
        const char* name;
        std::function<void(ReturnHoldWindow&)> setup;
    };
    const Case refused[] = {
        {"answer panel output",
         [](ReturnHoldWindow& f) {
             test::admissionWrites(f.runs).setOutputMode(DictationOutputMode::panelLive);
         }},
        {"own panel has the keyboard", [](ReturnHoldWindow& f) { f.panelKey = true; }},
        {"no frontmost application", [](ReturnHoldWindow& f) { f.desktop->setFrontmost(std::nullopt); }},
        {"web anchor in a browser behind",
         [](ReturnHoldWindow& f) {
             test::admissionWrites(f.runs).setAnchorTransport(AnchorTransport::web);
             test::admissionWrites(f.runs).setAnchorPID(300);
         }},
        {"agent capture",
         [](ReturnHoldWindow& f) { test::agentCaptureWrites(f.runs).setAgentCapture(true); }},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        k.setup(*this);
        c.updateForPhase(P::finalizing);
        EXPECT_FALSE(c.isOpen());
        EXPECT_TRUE(test::stateOf(c).used || runs.current().agentCapture()) << "the dictation had its chance";
        test::admissionWrites(runs).setOutputMode(DictationOutputMode::standard);
        test::admissionWrites(runs).setAnchorTransport(AnchorTransport::unavailable);
        test::agentCaptureWrites(runs).setAgentCapture(false);
        panelKey = false;
        desktop->setFrontmost(100);
        // The next dictation starts with a fresh chance.
        c.updateForPhase(P::recording);
        EXPECT_FALSE(test::stateOf(c).used);
    }
    EXPECT_EQ(test::stateOf(c).generation, 0);
}

TEST_F(ReturnHoldWindow, ASecondDictationClosesTheFirstWindowBeforeOpeningItsOwn) {
    session->setPhase(P::finalizing);
    c.updateForPhase(P::finalizing);
    c.updateForPhase(P::finalizing);
    EXPECT_EQ(test::stateOf(c).generation, 1) << "one window per dictation";
    session->setPhase(P::recording);
    c.updateForPhase(P::recording);
    EXPECT_FALSE(c.isOpen());
    session->setPhase(P::finalizing);
    c.updateForPhase(P::finalizing);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(test::stateOf(c).generation, 2);
    // Closing twice is harmless and still stops the watchers.
    c.close(QStringLiteral("delivered"), true);
    c.close(QStringLiteral("delivered"), true);
    const int before = beats;
    wait(1);
    EXPECT_EQ(beats, before);
}

} // namespace detail_ReturnHoldWindowTest

} // namespace zv
