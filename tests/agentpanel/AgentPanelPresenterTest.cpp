// The agent panel's presenter as the application object builds it, offscreen: showing, closing,
// minimising to the grabber and back, the fades and their races, the voice action, drags of the
// grabber and moves of the panel, the height reports, and a long card list.

#include "views/agentpanel/AgentPanelPresenter.h"

#include "AgentPanelFixture.h"

#include "agent/AgentHoerrunde.h"
#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "components/Env.h"
#include "components/SchwebePanel.h"
#include "foundation/UserDefaults.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "stores/SettingsKeys.h"
#include "support/AgentLoopState.h"
#include "support/AssistiveTechnology.h"
#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zv::test {

using namespace std::chrono_literals;

class AgentPanelPresenterTest : public ::testing::Test {
protected:
    AgentPanelPresenterTest() {
        Application::Options options;
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
    }
    ~AgentPanelPresenterTest() override { EnvRoot::instance().setReduceMotion(false); }

    AgentPanelPresenter& presenter() { return *app->agentPanel(); }
    UserDefaults& defaults() { return app->userDefaults(); }
    AgentInboxStore& inbox() { return app->agentLoop().store(); }
    bool minimiert() { return defaults().boolValue(QStringLiteral("agent.panelMinimiert")).value_or(false); }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The height the panel's content view asks for: the panel is at least 96 high.
    static int contentHeight(const QQuickWindow* panel) {
        const auto* view = panel->findChild<QQuickItem*>(QStringLiteral("AgentPanelView"));
        return view ? std::max(96, qRound(view->implicitHeight())) : 96;
    }
    void fadesEnd() {
        scheduler().advance(300ms);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<Application> app;
};

TEST_F(AgentPanelPresenterTest, OpensAtTheTopRightAndClosesPausingAgentMode) {
    ASSERT_TRUE(app->agentPanel());
    presenter().oeffnen();
    QQuickWindow* panel = presenter().panel();
    ASSERT_TRUE(panel);
    fadesEnd();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->opacity(), 1);
    EXPECT_TRUE(presenter().panelSichtbar());
    EXPECT_TRUE(presenter().anzeige().sichtbar());
    EXPECT_EQ(presenter().focus().tick(), 1);
    EXPECT_TRUE(presenter().focus().warVerborgen());
    EXPECT_FALSE(minimiert());
    EXPECT_EQ(panel->width(), 400);
    ASSERT_TRUE(panel->findChild<QQuickItem*>(QStringLiteral("AgentPanelView")));
    EXPECT_EQ(panel->height(), contentHeight(panel));
    EXPECT_EQ(panel->x() + panel->width(), available().right() + 1 - 24);
    EXPECT_EQ(panel->y(), available().top() + 24);

    // Opened again with an item: the same panel brings the item into view.
    const QUuid item = QUuid::createUuid();
    presenter().oeffnen(item);
    EXPECT_EQ(presenter().focus().tick(), 2);
    EXPECT_EQ(presenter().focus().itemID(), item);
    EXPECT_FALSE(presenter().focus().warVerborgen());

    // Esc: closed, agent mode paused as closed from the panel, no grabber.
    int generation = presenter().anzeigeGeneration();
    presenter().schliessen();
    EXPECT_FALSE(presenter().panelSichtbar());
    EXPECT_FALSE(presenter().anzeige().sichtbar());
    EXPECT_EQ(presenter().anzeigeGeneration(), generation + 1);
    EXPECT_TRUE(inbox().pausiert());
    EXPECT_TRUE(inbox().pauseAusgeblendet());
    EXPECT_FALSE(presenter().greifer());
    fadesEnd();
    EXPECT_FALSE(panel->isVisible());

    // Opening ends the pause that closing began.
    presenter().oeffnen();
    EXPECT_FALSE(inbox().pausiert());
    EXPECT_FALSE(inbox().pauseAusgeblendet());
}

TEST_F(AgentPanelPresenterTest, ADesktopSwitchBringsAPanelThatStaysOnItsDesktopAlongOnlyWhileListening) {
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
    ASSERT_TRUE(desktop);
    AgentInboxItem item = detail_AgentPanelFixture::element(AgentEventKind::question, u"s1");
    item.essence = QStringLiteral("Weiter?");
    inbox().einfuegenOderErsetzen(item);
    presenter().oeffnen();
    auto* panel = qobject_cast<SchwebePanel*>(presenter().panel());
    ASSERT_TRUE(panel);
    fadesEnd();
    EXPECT_TRUE(panel->allDesktops()) << "without the setting the panel joins every desktop";
    defaults().setBool(SettingsKey::agentPanelFolgtSpaces, false);
    EXPECT_FALSE(panel->allDesktops()) << "the shown panel follows the setting at once";
    int gezeigt = 0;
    QObject zaehlerDauer; // the count ends with the test, before the panel goes with the app
    QObject::connect(panel, &QWindow::visibleChanged, &zaehlerDauer,
                     [&](bool visible) { gezeigt += visible ? 1 : 0; });

    // The window manager keeps the panel on the first desktop while the user looks at the second.
    desktop->placeWindow(panel->winId(), 0);
    desktop->setCurrentDesktop(1);
    EXPECT_EQ(gezeigt, 0) << "not listening: the panel stays where it is";
    test::setRound(app->agentLoop(), AgentHoerrunde::Zustand::hoert(item.id));
    fadesEnd();
    gezeigt = 0;
    desktop->setCurrentDesktop(0);
    EXPECT_EQ(gezeigt, 0) << "listening, and on the desktop the user sees: left as it is";
    desktop->setCurrentDesktop(2);
    EXPECT_EQ(gezeigt, 1) << "listening: mapped again onto the current desktop";
    EXPECT_TRUE(panel->isVisible());
    test::setRound(app->agentLoop(), AgentHoerrunde::Zustand::ruhe());
}

TEST_F(AgentPanelPresenterTest, MinimisesToTheGrabberWhoseClickReopensThePanel) {
    presenter().oeffnen();
    fadesEnd();
    presenter().minimieren();
    EXPECT_TRUE(minimiert());
    ASSERT_TRUE(presenter().greifer());
    fadesEnd();
    EXPECT_FALSE(presenter().panel()->isVisible());
    QQuickWindow* tab = presenter().greifer();
    EXPECT_TRUE(tab->isVisible());
    EXPECT_DOUBLE_EQ(tab->opacity(), 1);
    // On the right edge, in the middle of the screen.
    EXPECT_EQ(tab->geometry().right(), available().right());
    EXPECT_EQ(tab->width(), 36);
    EXPECT_EQ(tab->height(), 112);
    EXPECT_NEAR(tab->y() + 56, available().center().y(), 1.5);
    // Minimising keeps agent mode running.
    EXPECT_FALSE(inbox().pausiert());

    // A click on the tab opens the panel on the next turn.
    presenter().greiferBedienung()->druecken(18, 60, 400);
    presenter().greiferBedienung()->loslassen(18, 60);
    EXPECT_FALSE(presenter().panelSichtbar());
    scheduler().settle();
    EXPECT_TRUE(presenter().panelSichtbar());
    EXPECT_FALSE(presenter().greifer());
    EXPECT_FALSE(minimiert());
}

// Where no compositing manager draws translucent windows, the tab at the screen edge shows its
// surface only: rounded towards the screen's centre, square at the edge, no black corners.
TEST_F(AgentPanelPresenterTest, WithoutACompositingManagerTheGrabberShowsOnlyItsTab) {
    struct Reset {
        ~Reset() { SchwebePanel::setCompositingOverride(std::nullopt); }
    } reset;
    SchwebePanel::setCompositingOverride(false);
    presenter().oeffnen();
    fadesEnd();
    presenter().minimieren();
    ASSERT_TRUE(presenter().greifer());
    fadesEnd();
    QQuickWindow* tab = presenter().greifer();
    tab->grabWindow();
    const QRegion mask = tab->mask();
    EXPECT_FALSE(mask.contains(QPoint(1, 1))) << "the rounded corner towards the screen's centre";
    EXPECT_FALSE(mask.contains(QPoint(1, tab->height() - 2)));
    EXPECT_TRUE(mask.contains(QPoint(tab->width() - 1, 0))) << "the square corner at the edge";
    EXPECT_TRUE(mask.contains(QPoint(tab->width() / 2, tab->height() / 2)));
}

TEST_F(AgentPanelPresenterTest, AShowDuringAFadeOutLeavesThePanelVisible) {
    presenter().oeffnen();
    fadesEnd();
    QQuickWindow* panel = presenter().panel();
    presenter().minimieren();
    scheduler().advance(40ms); // half-way through the fade-out
    EXPECT_TRUE(panel->isVisible());
    EXPECT_LT(panel->opacity(), 1);
    presenter().oeffnen();
    fadesEnd();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->opacity(), 1);
}

TEST_F(AgentPanelPresenterTest, WithReducedMotionShowsAndHidesAtOnce) {
    EnvRoot::instance().setReduceMotion(true);
    presenter().oeffnen();
    QQuickWindow* panel = presenter().panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->opacity(), 1);
    presenter().minimieren();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(presenter().greifer());
    EXPECT_TRUE(presenter().greifer()->isVisible());
    EXPECT_EQ(presenter().greifer()->width(), 36);
}

TEST_F(AgentPanelPresenterTest, IntakeShowsAndRemovesTheGrabberUnlessClosedFromThePanel) {
    presenter().eingangGeaendert(true);
    ASSERT_TRUE(presenter().greifer());
    EXPECT_TRUE(minimiert());
    presenter().eingangGeaendert(false);
    EXPECT_FALSE(presenter().greifer());

    presenter().oeffnen();
    presenter().schliessen();
    presenter().eingangGeaendert(true);
    EXPECT_FALSE(presenter().greifer());
}

TEST_F(AgentPanelPresenterTest, GrabberDragIsStoredAtItsEnd) {
    presenter().eingangGeaendert(true);
    const double h = available().height();
    presenter().greiferZug({AgentGreiferZug::Phase::beginn, 0});
    EXPECT_TRUE(presenter().greiferBedienung()->zieht());
    presenter().greiferZug({AgentGreiferZug::Phase::weiter, 100000});
    EXPECT_EQ(presenter().greifer()->y(), available().top());
    EXPECT_FALSE(defaults().doubleValue(QStringLiteral("agent.greiferHoehe")));
    presenter().greiferZug({AgentGreiferZug::Phase::ende, 0});
    EXPECT_FALSE(presenter().greiferBedienung()->zieht());
    const auto stored = defaults().doubleValue(QStringLiteral("agent.greiferHoehe"));
    ASSERT_TRUE(stored);
    EXPECT_NEAR(*stored, 1 - 56 / h, 1e-9);
}

TEST_F(AgentPanelPresenterTest, VoiceActionSwitchesOnThenPausesThenResumes) {
    presenter().sprachmodusUmschalten();
    EXPECT_TRUE(defaults().boolValue(SettingsKey::agentFreisprechen).value_or(false));
    EXPECT_FALSE(inbox().pausiert());
    presenter().sprachmodusUmschalten();
    EXPECT_TRUE(inbox().pausiert());
    EXPECT_FALSE(inbox().pauseAusgeblendet());
    presenter().sprachmodusUmschalten();
    EXPECT_FALSE(inbox().pausiert());
}

// Assistive technology finds the tab's two actions: opening the panel, and the voice action
// under the name of what it does now.
TEST_F(AgentPanelPresenterTest, AssistiveTechnologyReachesTheTabsVoiceActionByItsName) {
    AssistiveTechnologyOn screenReader;
    presenter().oeffnen();
    fadesEnd();
    presenter().minimieren();
    fadesEnd();
    QQuickWindow* tab = presenter().greifer();
    ASSERT_TRUE(tab);
    const auto button = [&](const QString& name) -> QAccessibleInterface* {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(tab);
        if (!window)
            return nullptr;
        const std::function<QAccessibleInterface*(QAccessibleInterface*)> find =
            [&](QAccessibleInterface* node) -> QAccessibleInterface* {
            if (node->role() == QAccessible::Button && node->text(QAccessible::Name) == name)
                return node;
            for (int i = 0; i < node->childCount(); ++i)
                if (QAccessibleInterface* found = node->child(i) ? find(node->child(i)) : nullptr)
                    return found;
            return nullptr;
        };
        return find(window);
    };
    ASSERT_TRUE(button(QStringLiteral("Agent-Panel öffnen")));
    QAccessibleInterface* sprache = button(QStringLiteral("Sprachmodus starten"));
    ASSERT_TRUE(sprache);
    ASSERT_TRUE(sprache->actionInterface());
    sprache->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    scheduler().settle();
    EXPECT_TRUE(defaults().boolValue(SettingsKey::agentFreisprechen).value_or(false));
    EXPECT_TRUE(button(QStringLiteral("Pausieren – Meldungen werden gesammelt")))
        << "the action is named after what it does now";
    EXPECT_FALSE(presenter().panelSichtbar()) << "the voice action opens nothing";
}

TEST_F(AgentPanelPresenterTest, HeightReportsOfOneTurnLeadToOneLayout) {
    presenter().oeffnen();
    QQuickWindow* panel = presenter().panel();
    // Opened at the height its content view reported.
    const int opened = panel->height();
    EXPECT_EQ(opened, contentHeight(panel));
    presenter().hoehenAnpassungPlanen(40);
    presenter().hoehenAnpassungPlanen(300);
    EXPECT_EQ(panel->height(), opened);
    scheduler().settle();
    EXPECT_EQ(panel->height(), 300);
    presenter().hoehenAnpassungPlanen(40);
    scheduler().settle();
    EXPECT_EQ(panel->height(), 96);
}

TEST_F(AgentPanelPresenterTest, OnlyMovesOfTwelvePointsAreRemembered) {
    presenter().oeffnen();
    QQuickWindow* panel = presenter().panel();
    const QPoint start = panel->position();
    panel->setPosition(start + QPoint(-5, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(defaults().arrayValue(QStringLiteral("agentPanel.topLeft")));
    panel->setPosition(start + QPoint(-20, 0));
    QCoreApplication::processEvents();
    const auto stored = defaults().arrayValue(QStringLiteral("agentPanel.topLeft"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2);
    EXPECT_EQ(stored->at(0).toDouble(), start.x() - 20);

    // The next show after a hide starts at the saved corner.
    presenter().schliessen();
    fadesEnd();
    presenter().oeffnen();
    EXPECT_EQ(panel->x(), start.x() - 20);
}

TEST_F(AgentPanelPresenterTest, ALongCardListMakesTheCardsInViewAndScrollsAFocusedCardIntoIt) {
    EnvRoot::instance().setReduceMotion(true);
    for (int i = 0; i < 60; ++i) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = AgentEventKind::turnCompleted;
        item.adapter = QStringLiteral("claude_code");
        item.sessionId = QStringLiteral("s%1").arg(i);
        item.essence = QStringLiteral("Fertig mit Schritt %1.").arg(i);
        item.observedAt = scheduler().clock().wall() - std::chrono::minutes(i);
        inbox().einfuegenOderErsetzen(item);
    }
    presenter().oeffnen();
    QQuickWindow* panel = presenter().panel();
    ASSERT_TRUE(panel);
    const auto ruhen = [&] {
        for (int i = 0; i < 3; ++i) {
            scheduler().settle();
            QCoreApplication::processEvents();
            panel->grabWindow();
        }
    };
    ruhen();
    auto* liste = panel->findChild<QQuickItem*>(QStringLiteral("AgentKartenListe"));
    ASSERT_TRUE(liste);
    ASSERT_LT(liste->height(), liste->property("contentHeight").toDouble());
    // The cards the list holds now (its content item's children).
    const auto karten = [&] {
        QList<QQuickItem*> gemacht;
        auto* inhalt = liste->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* item : inhalt ? inhalt->childItems() : QList<QQuickItem*>())
            if (!item->property("karteId").toString().isEmpty() && item->isVisible())
                gemacht << item;
        return gemacht;
    };
    EXPECT_GT(karten().size(), 0);
    EXPECT_LT(karten().size(), 60);

    // The last card, not made yet, is made and brought into view.
    const SessionKarte letzte = app->agentKartenListe().karten().back();
    app->agentPanelView()->fokusAnfrage(letzte.item.id, false);
    ruhen();
    QQuickItem* karte = nullptr;
    for (QQuickItem* item : karten())
        if (item->property("karteId").toString() == letzte.id)
            karte = item;
    ASSERT_TRUE(karte);
    const QRectF imBild = karte->mapRectToItem(liste, QRectF(0, 0, karte->width(), karte->height()));
    EXPECT_GE(imBild.top(), -0.5);
    EXPECT_LE(imBild.bottom(), liste->height() + 0.5);
}

} // namespace zv::test
