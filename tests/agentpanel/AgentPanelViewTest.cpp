// The agent panel's content as QML, offscreen, on the application's own inbox, loop manager,
// reader and settings: the empty state, the header's conditions, the voice-mode switch and the
// pause strip, with grabs of its states in light and dark.

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "app/Application.h"
#include "components/Env.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/agentpanel/AgentPanelViewModel.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentPanelViewTest {

struct Szene {
    std::unique_ptr<Application> app;
    std::unique_ptr<AgentPanelViewModel> view;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    Szene() {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        AgentPanelViewModel::Umgebung u;
        u.manager = &app->agentLoop();
        u.vorleser = &app->vorleser();
        u.settings = &app->settings();
        u.defaults = &app->userDefaults();
        view = std::make_unique<AgentPanelViewModel>(std::move(u));
        view->setSichtbar(true);
        QQmlComponent component(&app->qmlEngine());
        component.setData("import QtQuick\nimport ZelvanVoice.Components\nimport ZelvanVoice.Views\n"
                          "Window { id: w; required property AgentPanelViewModel view; width: 400; "
                          "height: Math.max(120, panel.implicitHeight); color: \"#808890\"\n"
                          "AgentPanelView { id: panel; view: w.view }\n}\n",
                          QUrl(QStringLiteral("qrc:/test/AgentPanelScene.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady())
            return;
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("view"), QVariant::fromValue(view.get())}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        window->show();
        ruhen();
    }
    ~Szene() {
        root.reset();
        view.reset();
        app.reset();
    }

    void ruhen() {
        for (int i = 0; i < 3; ++i) {
            scheduler().settle();
            QCoreApplication::processEvents();
            window->grabWindow();
        }
    }
    QQuickItem* finde(const char* name) const {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    bool sichtbar(const char* name) const {
        QQuickItem* item = finde(name);
        return item && item->isVisible();
    }
    AgentInboxItem add(AgentEventKind kind, const QString& session, const QString& essenz) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = kind;
        item.sessionId = session;
        item.adapter = QStringLiteral("claude_code");
        item.cwd = QStringLiteral("/home/jana/") + session;
        item.observedAt = scheduler().clock().wall();
        item.essence = essenz;
        if (kind == AgentEventKind::question || kind == AgentEventKind::permission)
            item.requestState = AgentRequestState::open;
        app->agentLoop().store().einfuegenOderErsetzen(item);
        return item;
    }
    void grab(const QString& name) {
        ruhen();
        const QString dir = qEnvironmentVariable("ZV_AGENTPANEL_GRABS", makeTempDir(QStringLiteral("grabs")));
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

} // namespace detail_AgentPanelViewTest

using detail_AgentPanelViewTest::Szene;

TEST(AgentPanelView, AnEmptyInboxShowsTheEmptyStateUnderTheHeader) {
    Szene s;
    ASSERT_TRUE(s.window);
    EXPECT_TRUE(s.sichtbar("AgentLeer"));
    EXPECT_FALSE(s.sichtbar("AgentKartenListe"));
    EXPECT_TRUE(s.sichtbar("AgentSchliessen"));
    EXPECT_FALSE(s.sichtbar("AgentPausieren"));
    EXPECT_FALSE(s.sichtbar("AgentWartend"));

    s.add(AgentEventKind::question, QStringLiteral("s1"), QStringLiteral("Welche Datenbank nehmen wir?"));
    s.ruhen();
    EXPECT_FALSE(s.sichtbar("AgentLeer"));
    EXPECT_TRUE(s.sichtbar("AgentKartenListe"));
    ASSERT_TRUE(s.sichtbar("AgentWartend"));
    EXPECT_EQ(s.finde("AgentWartend")->property("text").toString(), QStringLiteral("1"));
}

TEST(AgentPanelView, TheVoiceModeSwitchAsksOnceAndShowsWhatTheSettingSays) {
    Szene s;
    ASSERT_TRUE(s.window);
    QQuickItem* knopf = s.finde("AgentSchalterKnopf");
    ASSERT_TRUE(knopf);
    int aenderungen = 0;
    QObject::connect(&s.app->settings(), &SettingsStore::agentFreisprechenChanged, [&] { ++aenderungen; });
    sendClick(s.window, knopf->mapToScene(QPointF(knopf->width() / 2, knopf->height() / 2)));
    s.ruhen();
    EXPECT_EQ(aenderungen, 1);
    EXPECT_TRUE(s.app->settings().agentFreisprechen());
    QQuickItem* schalter = s.finde("AgentSprachmodus");
    ASSERT_TRUE(schalter);
    EXPECT_TRUE(schalter->property("an").toBool());
    EXPECT_EQ(schalter->property("wert").toString(), QStringLiteral("An"));
    // Voice mode on: the pause button shows.
    EXPECT_TRUE(s.sichtbar("AgentPausieren"));
}

TEST(AgentPanelView, APausedVoiceModeShowsThePauseStripAndResumes) {
    Szene s;
    ASSERT_TRUE(s.window);
    s.app->settings().setAgentFreisprechen(true);
    s.add(AgentEventKind::turnCompleted, QStringLiteral("s1"),
          QStringLiteral("Fertig: drei Tests repariert."));
    s.app->agentLoop().store().pausieren(AgentPauseGrund::manuell, false);
    s.ruhen();
    EXPECT_FALSE(s.sichtbar("AgentPausieren"));
    QQuickItem* weiter = s.finde("AgentStreifenFortsetzen");
    ASSERT_TRUE(weiter && weiter->isVisible());
    sendClick(s.window, weiter->mapToScene(QPointF(weiter->width() / 2, weiter->height() / 2)));
    s.ruhen();
    EXPECT_FALSE(s.app->agentLoop().store().pausiert());
    EXPECT_TRUE(s.sichtbar("AgentPausieren"));
}

TEST(AgentPanelView, GrabsOfItsStatesInLightAndDark) {
    for (const QString& modus : {QStringLiteral("light"), QStringLiteral("dark")}) {
        Szene s;
        ASSERT_TRUE(s.window);
        s.app->userDefaults().setString(SettingsKey::appearanceMode, modus);
        s.grab(QStringLiteral("agentpanel-leer-") + modus);
        s.app->settings().setAgentFreisprechen(true);
        const auto frage =
            s.add(AgentEventKind::question, QStringLiteral("api"),
                  QStringLiteral("Soll ich die alte Schnittstelle entfernen oder beibehalten?"));
        s.add(AgentEventKind::turnCompleted, QStringLiteral("web"), QStringLiteral("Fertig: Build grün."));
        test::setRound(s.app->agentLoop(), AgentHoerrunde::Zustand::liestVor(frage.id));
        s.grab(QStringLiteral("agentpanel-liest-") + modus);
        test::setRound(s.app->agentLoop(), AgentHoerrunde::Zustand::hoert(frage.id));
        s.grab(QStringLiteral("agentpanel-hoert-") + modus);
        test::setRound(s.app->agentLoop(), AgentHoerrunde::Zustand::ruhe());
        s.app->agentLoop().store().pausieren(AgentPauseGrund::manuell, false);
        s.grab(QStringLiteral("agentpanel-pausiert-") + modus);
        EXPECT_EQ(s.view->farbschema(), modus == u"dark" ? ZVEnv::Dark : ZVEnv::Light);
    }
}

} // namespace zv::test

namespace zv::test {

TEST(AgentPanelControls, GlyphColourPlateAndDotFollowTheirInputs) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlComponent component(&app.qmlEngine());
    component.setData(
        "import QtQuick\nimport ZelvanVoice.Components\nimport ZelvanVoice.Views\n"
        "Window { width: 300; height: 200\n"
        "  Row {\n"
        "    AgentGlasIconKnopf { objectName: 'glas'; symbol: 'zv-x'; stil: AgentGlasIconKnopf.Glas; hilfe: "
        "'Schließen' }\n"
        "    AgentGlasIconKnopf { objectName: 'nacktAktiv'; symbol: 'zv-more'; stil: "
        "AgentGlasIconKnopf.Nackt; "
        "aktiv: true; enabled: false; hilfe: 'Stumm' }\n"
        "    AgentGlasIconKnopf { objectName: 'nackt'; symbol: 'zv-more'; stil: AgentGlasIconKnopf.Nackt; "
        "enabled: false; hilfe: 'Mehr' }\n"
        "    AgentStatusDot { objectName: 'still'; pulsierend: true; ring: true; ZVEnv.reduceMotion: true }\n"
        "    AgentStatusDot { objectName: 'puls'; pulsierend: true; groesse: 12; ZVEnv.reduceMotion: false "
        "}\n"
        "    AgentPille { objectName: 'pille'; titel: 'Erlauben' }\n"
        "  }\n}\n",
        QUrl(QStringLiteral("qrc:/test/Controls.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->show();
    scheduler().settle();
    QCoreApplication::processEvents();
    const auto finde = [&](const char* name) {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    };
    const QColor primaer = finde("glas")->property("vordergrund").value<QColor>();
    // A disabled but active naked button keeps the primary glyph; a disabled inactive one stays
    // secondary; the glass one is always primary.
    EXPECT_EQ(finde("nacktAktiv")->property("vordergrund").value<QColor>(), primaer);
    EXPECT_NE(finde("nackt")->property("vordergrund").value<QColor>(), primaer);
    EXPECT_NEAR(finde("nackt")->opacity(), 0.55 * 0.45, 1e-6);
    EXPECT_FALSE(finde("still")->property("pulst").toBool());
    EXPECT_TRUE(finde("puls")->property("pulst").toBool());
    auto* halo = finde("still")->findChild<QQuickItem*>(QStringLiteral("AgentStatusDotHalo"));
    ASSERT_TRUE(halo);
    EXPECT_TRUE(halo->isVisible());
    EXPECT_NEAR(halo->opacity(), 0.08, 1e-6);
    EXPECT_EQ(finde("puls")->implicitWidth(), 12);
    EXPECT_GT(finde("pille")->implicitWidth(), 0);
}

} // namespace zv::test
