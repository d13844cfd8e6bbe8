// The controller's side of the Return hold, against the real hotkey monitor on a scripted tap:
// which window opens, and for which reason it closes with released or dropped presses.

#include "../hotkeys/HotkeyFixture.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"

#include "controller/DictationController.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"

namespace zv {

namespace detail_ReturnHoldWindowTest {

using P = DictationSession::Phase;

class Fixture : public test::HotkeyFixture {
public:
    void SetUp() override {
        HotkeyFixture::SetUp();
        fakes.install(c);
        install(TriggerMode::hold);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        desktop->focus(desktop->addTextField(desktop->addWindow(100), QString()));
        test::links(c).fieldAccess = &fx;
        test::links(c).session = session;
        c.isDeliveryInProgress = [this] { return delivering; };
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
        c.closeReturnHold(QStringLiteral("teardown"), false);
        HotkeyFixture::TearDown();
    }
    using HotkeyFixture::wait;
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
    std::shared_ptr<DictationSession> session = DictationSession::create({});
    test::SeamFakes fakes; // declared before the controller: it outlives it
    DictationController c;
    bool delivering = true;
    bool panelKey = false;
    bool stalled = false;
    int beats = 0;
    std::vector<Arm> arms;
};

} // namespace detail_ReturnHoldWindowTest

using ReturnHoldWindow = detail_ReturnHoldWindowTest::Fixture;
using detail_ReturnHoldWindowTest::P;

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
        {"failed delivery", [](ReturnHoldWindow& f) { f.c.closeReturnHoldAfterFailedDelivery(std::nullopt); },
         "dropped not_delivered"},
        {"rescue",
         [](ReturnHoldWindow& f) {
             f.session->setPhase(P::rescuing);
             f.c.updateReturnHoldForPhase(P::rescuing);
             EXPECT_TRUE(f.c.returnHoldOpen) << "rescuing itself keeps the window";
             f.c.updateReturnHoldForPhase(P::idle);
         },
         "dropped not_delivered"},
        {"next dictation",
         [](ReturnHoldWindow& f) {
             f.session->setPhase(P::connecting);
             f.c.updateReturnHoldForPhase(P::connecting);
             EXPECT_FALSE(f.c.returnHoldUsed) << "the new dictation may open its own window";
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
        c.returnHoldUsed = false;
        session->setPhase(P::finalizing);
        c.updateReturnHoldForPhase(P::finalizing);
        ASSERT_TRUE(c.returnHoldOpen);
        EXPECT_EQ(c.returnHoldGeneration, ++generation);
        pressReturn();
        wait(0.2);
        k.act(*this);
        wait(10);
        EXPECT_FALSE(c.returnHoldOpen);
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
         [](ReturnHoldWindow& f) { test::current(f.c).outputMode = DictationOutputMode::panelLive; }},
        {"own panel has the keyboard", [](ReturnHoldWindow& f) { f.panelKey = true; }},
        {"no frontmost application", [](ReturnHoldWindow& f) { f.desktop->setFrontmost(std::nullopt); }},
        {"web anchor in a browser behind",
         [](ReturnHoldWindow& f) {
             test::current(f.c).anchorTransport = AnchorTransport::web;
             test::current(f.c).anchorPID = 300;
         }},
        {"agent capture", [](ReturnHoldWindow& f) { test::current(f.c).agentCapture = true; }},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.name);
        k.setup(*this);
        c.updateReturnHoldForPhase(P::finalizing);
        EXPECT_FALSE(c.returnHoldOpen);
        EXPECT_TRUE(c.returnHoldUsed || test::current(c).agentCapture) << "the dictation had its chance";
        test::current(c).outputMode = DictationOutputMode::standard;
        test::current(c).anchorTransport = AnchorTransport::unavailable;
        test::current(c).agentCapture = false;
        panelKey = false;
        desktop->setFrontmost(100);
        // The next dictation starts with a fresh chance.
        c.updateReturnHoldForPhase(P::recording);
        EXPECT_FALSE(c.returnHoldUsed);
    }
    EXPECT_EQ(c.returnHoldGeneration, 0);
}

TEST_F(ReturnHoldWindow, ASecondDictationClosesTheFirstWindowBeforeOpeningItsOwn) {
    session->setPhase(P::finalizing);
    c.updateReturnHoldForPhase(P::finalizing);
    c.updateReturnHoldForPhase(P::finalizing);
    EXPECT_EQ(c.returnHoldGeneration, 1) << "one window per dictation";
    session->setPhase(P::recording);
    c.updateReturnHoldForPhase(P::recording);
    EXPECT_FALSE(c.returnHoldOpen);
    session->setPhase(P::finalizing);
    c.updateReturnHoldForPhase(P::finalizing);
    EXPECT_TRUE(c.returnHoldOpen);
    EXPECT_EQ(c.returnHoldGeneration, 2);
    // Closing twice is harmless and still stops the watchers.
    c.closeReturnHold(QStringLiteral("delivered"), true);
    c.closeReturnHold(QStringLiteral("delivered"), true);
    const int before = beats;
    wait(1);
    EXPECT_EQ(beats, before);
}

} // namespace zv
