// Where the agent panel, its edge grabber and its popup menu go, in y-up points.

#include "views/agentpanel/AgentPanelWindowGeometry.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"
#include "views/agentpanel/AgentUmbruchLayout.h"

#include <limits>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentPanelGeometryTest {
const QRectF kScreen(0, 0, 1440, 900);
} // namespace detail_AgentPanelGeometryTest

using detail_AgentPanelGeometryTest::kScreen;

TEST(AgentPanelGeometry, HeightIsClampedBetweenMinimumAndSeventyPercent) {
    struct Case {
        double content;
        double height;
    };
    for (const Case& c : {Case{40, 96}, Case{300, 300}, Case{2000, 630}}) {
        AgentPanelLage in;
        in.screens = {kScreen};
        in.currentScreen = kScreen;
        in.contentHeight = c.content;
        const auto r = agentPanelRahmen(in);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->frame.height(), c.height) << c.content;
        // Default place: top right with a 24-pt margin.
        EXPECT_DOUBLE_EQ(r->frame.left(), 1440 - 400 - 24);
        EXPECT_DOUBLE_EQ(r->topLeft.y(), 900 - 24);
    }
}

TEST(AgentPanelGeometry, ListHeightFollowsTheScreenUnderThePointer) {
    EXPECT_DOUBLE_EQ(agentPanelListenHoehe(QRectF(0, 0, 1440, 900)), 510);
    EXPECT_DOUBLE_EQ(agentPanelListenHoehe(QRectF(0, 0, 1440, 400)), 220);
    EXPECT_DOUBLE_EQ(agentPanelListenHoehe(std::nullopt), 510);
}

TEST(AgentPanelGeometry, FirstShowStepsLeftOfTheAnswerPanelButKeepsTheMargin) {
    AgentPanelLage in;
    in.screens = {kScreen};
    in.currentScreen = kScreen;
    // The answer panel at the default spot (right and top edges within 2 pt of the margin).
    in.otherPanels = {QRectF(1440 - 24 - 420 + 1, 500, 420, 900 - 24 - 500 - 1)};
    auto r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->frame.left(), 1440 - 24 - 420 + 1 - 12 - 400);

    // On a narrow screen it never comes closer than 24 pt to the left edge.
    const QRectF narrow(0, 0, 700, 900);
    in.screens = {narrow};
    in.currentScreen = narrow;
    in.otherPanels = {QRectF(700 - 24 - 420, 400, 420, 900 - 24 - 400)};
    r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->frame.left(), 24);

    // Not on a fresh placement: the place the presenter last gave it.
    in.ersteLage = false;
    in.letzteEigeneEcke = QPointF(100, 876);
    r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->frame.left(), 100);
}

TEST(AgentPanelGeometry, SavedCornerKeepsThePanelInsideItsScreen) {
    AgentPanelLage in;
    in.screens = {kScreen, QRectF(1440, 0, 1000, 800)};
    in.currentScreen = kScreen;
    in.contentHeight = 200;
    // Less than 400 pt from the right edge of its screen: pulled left, no margin.
    in.savedTopLeft = QPointF(1300, 600);
    auto r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frame, QRectF(1040, 400, 400, 200));
    // Less than the panel's height above the bottom: pushed up until its bottom meets the edge.
    in.savedTopLeft = QPointF(100, 50);
    r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frame, QRectF(100, 0, 400, 200));
    // On the second screen.
    in.savedTopLeft = QPointF(1500, 700);
    r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frame, QRectF(1500, 500, 400, 200));
    // On no screen any more: the default place on the current screen.
    in.savedTopLeft = QPointF(5000, 700);
    r = agentPanelRahmen(in);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->frame.left(), 1440 - 424);
    // No screen at all: no placement.
    in.screens = {};
    in.currentScreen.reset();
    EXPECT_FALSE(agentPanelRahmen(in));
}

TEST(AgentPanelGeometry, OnlyMovesOfTwelvePointsAreRemembered) {
    const QPointF eigen(100, 800);
    EXPECT_FALSE(agentPanelBewegungMerken(QPointF(105, 800), eigen));
    EXPECT_FALSE(agentPanelBewegungMerken(QPointF(100, 811), eigen));
    EXPECT_TRUE(agentPanelBewegungMerken(QPointF(112, 800), eigen));
    EXPECT_TRUE(agentPanelBewegungMerken(QPointF(100, 788), eigen));
    EXPECT_TRUE(agentPanelBewegungMerken(QPointF(100, 800), std::nullopt));
}

TEST(AgentEdgeGrabberGeometry, SideFollowsTheSavedCornerElseTheRightEdgeUnderThePointer) {
    // Saved corner x 100: the panel's centre lies in the left half, the tab on the left edge.
    auto lage = agentGreiferLage(QPointF(100, 800), {kScreen}, kScreen);
    ASSERT_TRUE(lage);
    EXPECT_EQ(lage->seite, AgentGreiferSeite::links);
    EXPECT_DOUBLE_EQ(agentGreiferRahmen(*lage, 0.5).left(), 0);
    // No saved corner: right edge of the screen under the pointer.
    lage = agentGreiferLage(std::nullopt, {kScreen}, kScreen);
    ASSERT_TRUE(lage);
    EXPECT_EQ(lage->seite, AgentGreiferSeite::rechts);
    // Fresh start on a 900-pt-high visible frame.
    EXPECT_EQ(agentGreiferRahmen(*lage, 0.5), QRectF(1440 - 36, 394, 36, 112));
    // The saved corner's display is gone: right edge under the pointer.
    lage = agentGreiferLage(QPointF(-1200, 800), {kScreen}, kScreen);
    ASSERT_TRUE(lage);
    EXPECT_EQ(lage->seite, AgentGreiferSeite::rechts);
    EXPECT_FALSE(agentGreiferLage(std::nullopt, {}, std::nullopt));
}

TEST(AgentEdgeGrabberGeometry, DraggingStopsAtTheEdgesOfTheVisibleFrame) {
    const auto anteil = agentGreiferZugAnteil(kScreen, 5000, 0.5);
    ASSERT_TRUE(anteil);
    EXPECT_DOUBLE_EQ(*anteil, 1 - 56.0 / 900);
    const QRectF oben = agentGreiferRahmen({AgentGreiferSeite::rechts, kScreen}, *anteil);
    EXPECT_DOUBLE_EQ(oben.bottom(), 900); // the tab's top (y up) at the frame's top
    EXPECT_DOUBLE_EQ(*agentGreiferZugAnteil(kScreen, -5000, 0.5), 56.0 / 900);
    EXPECT_DOUBLE_EQ(*agentGreiferZugAnteil(kScreen, 90, 0.5), 0.6);
    EXPECT_FALSE(agentGreiferZugAnteil(QRectF(0, 0, 800, 112), 10, 0.5));
}

TEST(AgentPopupMenuGeometry, MenuStaysFourPointsInsideTheWorkingArea) {
    struct Case {
        QPointF pointer;
        QRectF expected;
    };
    const QRectF area(0, 0, 1440, 875); // below a 25-pt top bar
    const double h = 100;
    for (const Case& c : {
             Case{QPointF(500, 600), QRectF(492, 496, 300, h)},
             // Close to the bottom: above the pointer.
             Case{QPointF(500, 50), QRectF(492, 54, 300, h)},
             // Close to the bottom of a very low area: still 4 below its top.
             Case{QPointF(500, 840), QRectF(492, 736, 300, h)},
             // Right edge: the menu's right edge 4 inside.
             Case{QPointF(1430, 600), QRectF(1440 - 304, 496, 300, h)},
             // Left edge: 4 inside.
             Case{QPointF(2, 600), QRectF(4, 496, 300, h)},
         }) {
        EXPECT_EQ(agentMenueRahmen(c.pointer, area, h), c.expected) << c.pointer.x() << "," << c.pointer.y();
    }
    // Close to the bottom with little room above: the top stays 4 below the top of the area.
    const QRectF low(0, 0, 1440, 150);
    const QRectF r = agentMenueRahmen(QPointF(500, 60), low, 200);
    EXPECT_DOUBLE_EQ(r.bottom(), 150 - 4);
    // No screen at all: 1440 × 900 at the origin.
    EXPECT_EQ(agentMenueRahmen(QPointF(1439, 500), std::nullopt, h), QRectF(1136, 396, 300, h));
}

TEST(AgentPopupMenuGeometry, RowsBetweenAHeaderAndTheNextSpacerAreSubRows) {
    const QList<AgentMenueEintrag> eintraege{
        AgentMenueEintrag::zeile(QStringLiteral("vorher"), false, std::nullopt, {}),
        AgentMenueEintrag::abschnitt(QStringLiteral("Vorlesen")),
        AgentMenueEintrag::zeile(QStringLiteral("Kurz"), true, std::nullopt, {}),
        AgentMenueEintrag::zeile(QStringLiteral("Ausführlich"), false, std::nullopt, {}),
        AgentMenueEintrag::trenner(),
        AgentMenueEintrag::zeile(QStringLiteral("danach"), false, std::nullopt, {}),
    };
    EXPECT_EQ(agentMenueUnterzeilen(eintraege), (QList<bool>{false, false, true, true, false, false}));
    EXPECT_DOUBLE_EQ(agentMenueHoehe(eintraege), 4 + 5 * 30 + 8 + 4);
}

// The choices' rows: a row breaks where the next choice would cross the width; a choice wider
// than the width stands alone and overhangs; an open width keeps them in one row.
TEST(AgentUmbruchLayout, RowsBreakAtTheWidthAndTheFirstOfARowNeverMoves) {
    const double frei = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<QSizeF> antworten;
        std::optional<double> breite;
        QSizeF groesse;
        std::vector<QPointF> corners;
    };
    const Case cases[] = {
        {"three of 100 in 250",
         {{100, 30}, {100, 30}, {100, 30}},
         250,
         {250, 30 + 8 + 30},
         {{0, 0}, {108, 0}, {0, 38}}},
        {"a row as high as its highest",
         {{100, 20}, {100, 44}, {100, 30}},
         250,
         {250, 44 + 8 + 30},
         {{0, 0}, {108, 0}, {0, 52}}},
        {"wider than the width: alone, not shrunk",
         {{80, 30}, {400, 30}, {80, 30}},
         250,
         {250, 30 + 8 + 30 + 8 + 30},
         {{0, 0}, {0, 38}, {0, 76}}},
        {"open width: one row, the last gap left out",
         {{100, 30}, {60, 20}},
         std::nullopt,
         {168, 30},
         {{0, 0}, {108, 0}}},
        {"no choices", {}, 250, {250, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentWrapSize(c.antworten, c.breite, 8), c.groesse);
        EXPECT_EQ(agentWrapPlacement(c.antworten, QRectF(0, 0, c.breite.value_or(frei), 0), 8), c.corners);
    }
}

} // namespace zv::test
