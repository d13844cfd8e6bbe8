// The edge grabber's mouse rules and what it shows and says.

#include "views/agentpanel/AgentEdgeGrabber.h"

#include "AgentPanelFixture.h"

#include "foundation/UserDefaults.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentEdgeGrabberTest {

struct Spur {
    int klicks = 0;
    int sprachKlicks = 0;
    std::vector<bool> hover;
    std::vector<bool> sprachHover;
    std::vector<AgentGreiferZug> zuege;
    AgentKeinePegel pegel;
};

std::unique_ptr<AgentEdgeGrabber> greifer(Spur& spur) {
    auto g = std::make_unique<AgentEdgeGrabber>(AgentEdgeGrabber::Quellen{}, spur.pegel,
                                                AgentGreiferSeite::rechts);
    QObject::connect(g.get(), &AgentEdgeGrabber::klick, [&spur] { ++spur.klicks; });
    QObject::connect(g.get(), &AgentEdgeGrabber::sprachKlick, [&spur] { ++spur.sprachKlicks; });
    QObject::connect(g.get(), &AgentEdgeGrabber::hoverGemeldet, [&spur](bool v) { spur.hover.push_back(v); });
    QObject::connect(g.get(), &AgentEdgeGrabber::sprachHoverGemeldet,
                     [&spur](bool v) { spur.sprachHover.push_back(v); });
    QObject::connect(g.get(), &AgentEdgeGrabber::zug,
                     [&spur](const AgentGreiferZug& z) { spur.zuege.push_back(z); });
    return g;
}

} // namespace detail_AgentEdgeGrabberTest

using detail_AgentEdgeGrabberTest::greifer;
using detail_AgentEdgeGrabberTest::Spur;

TEST(AgentEdgeGrabber, ClicksAndDragsAreToldApartByThreeVerticalPoints) {
    struct Case {
        const char* name;
        double druckVonOben;
        double losVonOben;
        double bildschirmDy; // Qt's screen y moves by this much (down positive)
        int klicks;
        int sprachKlicks;
        bool zug;
    };
    for (const Case& c : {
             Case{"2 pt is a click", 60, 62, 2, 1, 0, false},
             Case{"3 pt starts a drag", 60, 63, 3, 0, 0, true},
             Case{"press and release in the voice zone", 10, 30, 0, 0, 1, false},
             Case{"press in the zone, release below it", 10, 50, 0, 1, 0, false},
             Case{"press below, release in the zone", 50, 20, 0, 1, 0, false},
             Case{"release outside the tab", 60, 130, 0, 0, 0, false},
         }) {
        Spur spur;
        auto g = greifer(spur);
        g->druecken(18, c.druckVonOben, 500);
        // Horizontal movement never counts.
        g->ziehen(500 + c.bildschirmDy);
        g->loslassen(c.losVonOben > 112 ? 18 : 30, c.losVonOben);
        EXPECT_EQ(spur.klicks, c.klicks) << c.name;
        EXPECT_EQ(spur.sprachKlicks, c.sprachKlicks) << c.name;
        EXPECT_EQ(!spur.zuege.empty(), c.zug) << c.name;
    }
}

TEST(AgentEdgeGrabber, DragReportsItsPhasesWithYUpDistances) {
    Spur spur;
    auto g = greifer(spur);
    g->betreten(18, 60);
    g->druecken(18, 60, 500);
    g->ziehen(490); // up by 10
    g->ziehen(480);
    // While dragging, entering and leaving say nothing.
    g->verlassen();
    g->loslassen(18, 300);
    ASSERT_EQ(spur.zuege.size(), 4u);
    EXPECT_EQ(spur.zuege[0].phase, AgentGreiferZug::Phase::beginn);
    EXPECT_EQ(spur.zuege[1], (AgentGreiferZug{AgentGreiferZug::Phase::weiter, 10}));
    EXPECT_EQ(spur.zuege[2], (AgentGreiferZug{AgentGreiferZug::Phase::weiter, 20}));
    EXPECT_EQ(spur.zuege[3].phase, AgentGreiferZug::Phase::ende);
    // Ended outside the tab: hover off.
    EXPECT_EQ(spur.hover, (std::vector<bool>{true, false}));
    EXPECT_EQ(spur.klicks, 0);
}

TEST(AgentEdgeGrabber, TextsFollowTheStateItReads) {
    AgentGreiferAnzeige a;
    a.status = AgentGreiferStatus::wartet;
    a.wartend = 150;
    EXPECT_EQ(agentGreiferZaehler(150), QStringLiteral("99+"));
    EXPECT_EQ(agentGreiferZaehler(99), QStringLiteral("99"));
    EXPECT_EQ(agentGreiferBeschriftung(a), QStringLiteral("Agent-Panel, 150 warten"));
    EXPECT_EQ(agentGreiferTooltip(a, false), QStringLiteral("150 warten – Panel öffnen"));
    a.wartend = 1;
    EXPECT_EQ(agentGreiferBeschriftung(a), QStringLiteral("Agent-Panel, 1 wartet"));
    EXPECT_EQ(agentGreiferTooltip(a, false), QStringLiteral("1 wartet – Panel öffnen"));
    a.wartend = 150;
    EXPECT_EQ(agentGreiferTooltip(a, true), QStringLiteral("Sprachmodus starten"));
    a.sprachmodus = true;
    EXPECT_EQ(agentGreiferSprachAktion(a), QStringLiteral("Pausieren – Meldungen werden gesammelt"));
    a.pausiert = true;
    EXPECT_EQ(agentGreiferSprachAktion(a), QStringLiteral("Fortsetzen – Gesammeltes vorlesen"));
    a = {};
    EXPECT_EQ(agentGreiferBeschriftung(a), QStringLiteral("Agent-Panel öffnen"));
    EXPECT_EQ(agentGreiferTooltip(a, false), QStringLiteral("Agent-Panel öffnen"));
    for (auto [status, text] : {std::pair{AgentGreiferStatus::entwurf, "Agent-Panel, ein Entwurf wartet"},
                                std::pair{AgentGreiferStatus::liestVor, "Agent-Panel, liest vor"},
                                std::pair{AgentGreiferStatus::hoertZu, "Agent-Panel, hört zu"}}) {
        a.status = status;
        EXPECT_EQ(agentGreiferBeschriftung(a), QString::fromUtf8(text));
    }
}

TEST(AgentEdgeGrabber, CountdownCountsDownToTheThinkTimesEnd) {
    const WallTime now = scheduler().clock().wall();
    using namespace std::chrono_literals;
    EXPECT_EQ(agentGreiferCountdown(now, now + 42s), QStringLiteral("0:42"));
    EXPECT_EQ(agentGreiferCountdown(now, now + 41500ms), QStringLiteral("0:42"));
    EXPECT_EQ(agentGreiferCountdown(now, now + 3723s), QStringLiteral("1:02:03"));
    EXPECT_FALSE(agentGreiferCountdown(now, now - 1s));
    EXPECT_FALSE(agentGreiferCountdown(now, std::nullopt));
}

using AgentEdgeGrabberLoopTest = AgentPanelFixture;

TEST_F(AgentEdgeGrabberLoopTest, ShowsTheThinkTimeCountdownWhileARoundListens) {
    using namespace std::chrono_literals;
    AgentKeinePegel pegel;
    AgentEdgeGrabber g({manager.get(), &defaults}, pegel, AgentGreiferSeite::rechts);
    const auto frage = add(AgentEventKind::question, u"s1");
    test::setRound(*manager, AgentHoerrunde::Zustand::hoert(frage.id));
    manager->hoerrundeLauf().bedenkzeitGemeldet(frage.id, 42s);
    EXPECT_EQ(g.statusName(), QStringLiteral("hoertZu"));
    EXPECT_EQ(g.countdown(), QStringLiteral("0:42"));
    EXPECT_TRUE(g.zaehler().isEmpty()) << "the countdown stands alone in the status area";
    scheduler().advance(1s);
    g.aktualisieren();
    EXPECT_EQ(g.countdown(), QStringLiteral("0:41"));
    // The round's think time ends: no countdown, the waiting count comes back.
    manager->hoerrundeLauf().bedenkzeitGemeldet(frage.id, std::nullopt);
    EXPECT_TRUE(g.countdown().isEmpty());
    EXPECT_FALSE(g.zaehler().isEmpty());
}

} // namespace zv::test
