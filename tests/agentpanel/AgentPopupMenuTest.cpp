// The agent panel's popup menu: where it opens, what choosing a row does, and what closes it.

#include "support/MenueAktionFakes.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"

#include "AgentPanelFixture.h"

#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "components/ScreenGeometry.h"
#include "platform/inputstate/InputState.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentKartenAktionen.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

using namespace std::chrono_literals;

namespace detail_AgentPopupMenuTest {

class FakeScreens final : public ScreenSource {
public:
    ScreenLayout stand;
    ScreenLayout layout() const override { return stand; }
    double primaryTop() const override { return 0; }
    double primaryHeight() const override { return 900; }
};

// Mouse presses counted by the test.
struct FakeInput final : InputState {
    std::uint32_t& klicks;
    explicit FakeInput(std::uint32_t& k) : klicks(k) {}
    std::uint64_t keyDownCount() override { return 0; }
    std::uint32_t mouseDownCount() override { return klicks; }
    std::uint32_t modifierFlags() override { return 0; }
    bool isSecureEventInputEnabled() override { return false; }
};

struct Fixture {
    FakeScreens screens;
    std::uint32_t klicks = 0;
    std::shared_ptr<FakeInput> eingaben = std::make_shared<FakeInput>(klicks);
    std::unique_ptr<AgentPopupMenuWindow> menu;
    Fixture() {
        screens.stand.screens = {
            ScreenInfo{QStringLiteral("a"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
        screens.stand.mainIndex = 0;
        screens.stand.mouse = QPointF(500, 600);
        AgentPopupMenuWindow::Deps deps;
        deps.screens = &screens;
        deps.eingaben = eingaben;
        menu = std::make_unique<AgentPopupMenuWindow>(std::move(deps));
    }
};

} // namespace detail_AgentPopupMenuTest

using detail_AgentPopupMenuTest::Fixture;

TEST(AgentPopupMenu, ChoosingARowClosesTheMenuFirstThenRunsItsAction) {
    Fixture f;
    bool offenBeimAusfuehren = true;
    int gewaehlt = 0;
    f.menu->zeigen({AgentMenueEintrag::abschnitt(QStringLiteral("Vorlesen")),
                    AgentMenueEintrag::zeile(QStringLiteral("Kurz"), true, std::nullopt, testAktion([&] {
                                                 offenBeimAusfuehren = f.menu->offen();
                                                 ++gewaehlt;
                                             })),
                    AgentMenueEintrag::trenner()});
    EXPECT_TRUE(f.menu->offen());
    EXPECT_EQ(f.menu->rahmen(), QRectF(492, 600 - 4 - (4 + 30 + 30 + 8 + 4), 300, 76));
    const QVariantList zeilen = f.menu->zeilen();
    ASSERT_EQ(zeilen.size(), 3);
    EXPECT_EQ(zeilen[1].toMap().value(QStringLiteral("unterzeile")).toBool(), true);
    // Headers and spacers do nothing.
    f.menu->waehlen(0);
    f.menu->waehlen(2);
    EXPECT_TRUE(f.menu->offen());
    f.menu->waehlen(1);
    EXPECT_EQ(gewaehlt, 1);
    EXPECT_FALSE(offenBeimAusfuehren);
    // The closed menu keeps none of the callers' actions.
    EXPECT_TRUE(f.menu->eintraege().isEmpty());
    EXPECT_TRUE(f.menu->zeilen().isEmpty());
}

TEST(AgentPopupMenu, ANewMenuReplacesTheOpenOne) {
    Fixture f;
    f.menu->zeigen({AgentMenueEintrag::zeile(QStringLiteral("alt"), false, std::nullopt, {})});
    f.menu->zeigen({AgentMenueEintrag::zeile(QStringLiteral("neu"), false, std::nullopt, {}),
                    AgentMenueEintrag::zeile(QStringLiteral("zwei"), false, std::nullopt, {})});
    ASSERT_EQ(f.menu->zeilen().size(), 2);
    EXPECT_EQ(f.menu->zeilen()[0].toMap().value(QStringLiteral("titel")).toString(), QStringLiteral("neu"));
}

TEST(AgentPopupMenu, APressOutsideTheMenuClosesItOneInsideDoesNot) {
    Fixture f;
    f.menu->zeigen({AgentMenueEintrag::zeile(QStringLiteral("Kurz"), false, std::nullopt, {})});
    // Inside the menu.
    f.screens.stand.mouse = f.menu->rahmen().center();
    ++f.klicks;
    scheduler().advance(100ms);
    EXPECT_TRUE(f.menu->offen());
    // Elsewhere on the desktop.
    f.screens.stand.mouse = QPointF(100, 100);
    scheduler().advance(100ms);
    EXPECT_TRUE(f.menu->offen()); // no press yet
    ++f.klicks;
    scheduler().advance(100ms);
    EXPECT_FALSE(f.menu->offen());
    // Closing ends the watch: nothing is left running.
    ++f.klicks;
    scheduler().advance(100ms);
    EXPECT_FALSE(f.menu->offen());
}

TEST(AgentPopupMenu, TheApplicationsMenuWindowOpensAboveThePanelAndClosesWithIt) {
    Application::Options options;
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    Application app(std::move(options));
    scheduler().settle();
    ASSERT_EQ(AgentPopupMenuWindow::shared(), app.agentMenu());
    ASSERT_TRUE(app.agentPanel());
    app.agentPanel()->oeffnen();
    AgentPopupMenuWindow& menu = *app.agentMenu();
    menu.zeigen(
        {AgentMenueEintrag::abschnitt(QStringLiteral("Vorlesen")),
         AgentMenueEintrag::zeile(QStringLiteral("Kurz"), true, QStringLiteral("Nur das Wichtigste"), {})},
        app.agentPanel()->panel());
    ASSERT_TRUE(menu.window());
    EXPECT_TRUE(menu.window()->isVisible());
    EXPECT_EQ(menu.window()->width(), 300);
    EXPECT_EQ(menu.window()->height(), 4 + 30 + 30 + 4);
    EXPECT_EQ(menu.window()->property("ebene").toInt(), 27);
    QCoreApplication::processEvents();
    // Hiding the panel closes the menu.
    app.agentPanel()->minimieren();
    EXPECT_FALSE(menu.offen());
    EXPECT_FALSE(menu.window()->isVisible());
}

} // namespace zv::test

namespace zv::test {

TEST(AgentPopupMenu, ACardsProjectOpensItsMuteEntryAboveThePanel) {
    Application::Options options;
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    Application app(std::move(options));
    scheduler().settle();
    ASSERT_TRUE(app.agentPanel());
    app.agentPanel()->oeffnen();
    AgentInboxItem item = detail_AgentPanelFixture::element(AgentEventKind::question, u"s1");
    item.cwd = QStringLiteral("/home/jana/webshop");
    item.essence = QStringLiteral("Weiter?");
    app.agentLoop().store().einfuegenOderErsetzen(item);
    const QString key = *AgentInboxStore::projektSchluessel(item.cwd);

    for (const bool stumm : {false, true}) {
        SCOPED_TRACE(stumm ? "muted" : "not muted");
        app.agentKarten().projektMenue(item.id);
        AgentPopupMenuWindow& menu = *app.agentMenu();
        ASSERT_TRUE(menu.offen());
        EXPECT_EQ(menu.window()->property("ebene").toInt(), 27) << "one level above the panel";
        ASSERT_EQ(menu.zeilen().size(), 1);
        const QVariantMap zeile = menu.zeilen()[0].toMap();
        EXPECT_EQ(zeile.value(QStringLiteral("titel")).toString(), QStringLiteral("Projekt stummschalten"));
        EXPECT_EQ(zeile.value(QStringLiteral("an")).toBool(), stumm);
        menu.waehlen(0);
        EXPECT_FALSE(menu.offen());
        EXPECT_EQ(app.agentLoop().store().stummeProjekte().contains(key), !stumm);
    }
}

} // namespace zv::test
