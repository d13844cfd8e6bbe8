// The agent panel in the real application on a private X desktop (Xvfb and a window manager), fed
// by the built companion through the app's agent socket: a permission request is allowed with a
// click, a question is answered by typing, a finished turn is expanded, a session is muted and a
// request snoozed; the panel is minimised to the edge tab, the tab dragged and clicked to reopen
// it, and the voice-mode switch flipped. The panel, the tab and the popup menu are grabbed to PNG
// in their states, light and dark, under the build folder (agentpanel-grabs/).

#include "../../agentcli/CompanionFixture.h"
#include "../AgentPanelFixture.h"

#include "agent/AgentHoerrunde.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "components/SchwebePanel.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "models/Language.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/agentpanel/AgentEdgeGrabber.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace zv::test {

using namespace std::chrono_literals;

namespace detail_AgentPanelDesktopTest {

using Json = nlohmann::json;

class AgentPanelDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ZV_REQUIRE_DESKTOP();
        // The agent socket lives in the app's folder: keep its path short.
        qputenv("ZV_HOME", QFile::encodeName(makeShortSocketDir()));
        if (sprache) {
            // What choosing the interface language and restarting leaves in the defaults.
            UserDefaults defaults(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
            UILanguage::choose(defaults, *sprache);
            defaults.flush();
        }
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        scheduler().settle();
        ASSERT_TRUE(app->agentPanel());
        AgentLoopManager& loop = app->agentLoop();
        app->userDefaults().setBool(QStringLiteral("settings.agentModusAktiv"), true);
        loop.integrations().claude().setStatus(AgentIntegrationStatus::installiert());
        loop.empfaengerStarten();
        ASSERT_TRUE(loop.eingangAktiv());
        ASSERT_TRUE(loop.store().persistence());
        // The companion beside the socket and token, as the app installs it.
        companion = QFile::encodeName(loop.store().persistence()->directory).toStdString() + "/zelvan-agent";
        std::filesystem::copy_file(builtCompanion(), companion,
                                   std::filesystem::copy_options::overwrite_existing);
        ::chmod(companion.c_str(), 0700);
        grabs = QDir(binaryDir()).filePath(QStringLiteral("agentpanel-grabs"));
        QDir().mkpath(grabs);
    }
    void TearDown() override {
        if (app)
            app->stop();
    }

    AgentLoopManager& loop() { return app->agentLoop(); }
    AgentPanelPresenter& presenter() { return *app->agentPanel(); }
    QQuickWindow* panel() { return presenter().panel(); }

    bool until(const std::function<bool()>& condition) {
        return scheduler().pumpUntil([&] {
            scheduler().settle();
            return condition();
        });
    }
    // Lets the windows' own animations end (they run on the windows' clocks).
    void rest(std::chrono::milliseconds dauer = 400ms) {
        const auto deadline = std::chrono::steady_clock::now() + dauer;
        scheduler().pumpUntil([&] { return std::chrono::steady_clock::now() > deadline; }, dauer + 1s);
    }
    // The presenter's fades run on virtual time.
    void fadesEnd() {
        scheduler().advance(400ms);
        rest(150ms);
    }

    // Every visible item below `root` whose `property` reads `value`, outermost first.
    static QList<QQuickItem*> alleIn(QQuickItem* root, const char* property, const QString& value) {
        QList<QQuickItem*> found;
        if (!root)
            return found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->property(property).toString() == value) {
                found.push_back(item);
                return;
            }
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(root);
        return found;
    }
    static QList<QQuickItem*> alle(QQuickWindow* window, const char* property, const QString& value) {
        return window ? alleIn(window->contentItem(), property, value) : QList<QQuickItem*>();
    }
    // The card of a session, brought into view the way a notice does it: the panel is asked to
    // show the session's item, and the list scrolls the card to its centre.
    QQuickItem* karte(const QString& session) {
        const std::optional<AgentInboxItem> i = item(session);
        if (!i)
            return nullptr;
        presenter().oeffnen(i->id);
        scheduler().settle();
        rest(350ms);
        const QList<QQuickItem*> found = alle(panel(), "karteId", QStringLiteral("claude_code#") + session);
        return found.size() == 1 ? found.front() : nullptr;
    }
    static QQuickItem* einsIn(QQuickItem* root, const char* property, const QString& value) {
        const QList<QQuickItem*> found = alleIn(root, property, value);
        return found.size() == 1 ? found.front() : nullptr;
    }
    static QQuickItem* eins(QQuickWindow* window, const char* property, const QString& value) {
        const QList<QQuickItem*> found = alle(window, property, value);
        return found.size() == 1 ? found.front() : nullptr;
    }
    static QQuickItem* benannt(QQuickWindow* window, const QString& name) {
        return eins(window, "objectName", name);
    }
    void klick(QQuickWindow* window, QQuickItem* item) {
        ASSERT_TRUE(item);
        // The list may still be scrolling a card into place: click once the item stands still.
        const auto mitte = [item] {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        };
        for (int i = 0; i < 100; ++i) {
            const QPointF vorher = mitte();
            rest(50ms);
            if (mitte() == vorher)
                break;
        }
        sendClick(window, mitte());
        scheduler().settle();
        rest(100ms);
    }
    void tippen(QQuickWindow* window, const QString& text) {
        for (const QChar c : text)
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(window, &event);
            }
        scheduler().settle();
    }

    void grab(QQuickWindow* window, const QString& name) {
        ASSERT_TRUE(window);
        for (const QString& modus : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app->userDefaults().setString(SettingsKey::appearanceMode, modus);
            rest(250ms);
            const QImage image = window->grabWindow();
            ASSERT_FALSE(image.isNull());
            const QString file = QStringLiteral("%1/%2-%3.png").arg(grabs, name, modus);
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
        app->userDefaults().setString(SettingsKey::appearanceMode, QStringLiteral("system"));
    }

    // The open item of a session, once the companion's request has reached the inbox.
    std::optional<AgentInboxItem> item(const QString& session) {
        for (const AgentInboxItem& i : loop().store().items())
            if (i.sessionId == session)
                return i;
        return std::nullopt;
    }

    // The interface language the app starts in (none: the system's).
    std::optional<AppUILanguage> sprache;
    std::unique_ptr<Application> app;
    std::string companion;
    QString grabs;
};

// The same, started in German and in English.
class AgentPanelDesktopInLanguage : public AgentPanelDesktop,
                                    public ::testing::WithParamInterface<AppUILanguage> {
protected:
    void SetUp() override {
        sprache = GetParam();
        AgentPanelDesktop::SetUp();
    }
    QString kurz() const {
        return GetParam() == AppUILanguage::en ? QStringLiteral("en") : QStringLiteral("de");
    }
};

std::string permissionInput(const std::string& session, const std::string& command) {
    return Json{{"tool_name", "Bash"},
                {"tool_input", {{"command", command}}},
                {"cwd", "/home/jana/webshop"},
                {"session_id", session}}
        .dump();
}

} // namespace detail_AgentPanelDesktopTest

using detail_AgentPanelDesktopTest::AgentPanelDesktop;
using detail_AgentPanelDesktopTest::AgentPanelDesktopInLanguage;
using detail_AgentPanelDesktopTest::Json;
using detail_AgentPanelDesktopTest::permissionInput;

TEST_F(AgentPanelDesktop, TheCompanionsRequestsAreAnsweredFromThePanel) {
    presenter().oeffnen();
    ASSERT_TRUE(panel());
    fadesEnd();
    ASSERT_TRUE(until([&] { return panel()->isExposed(); }));
    EXPECT_TRUE(benannt(panel(), QStringLiteral("AgentLeer")));
    grab(panel(), QStringLiteral("panel-leer"));
    // This desktop has no compositing manager: the panel is cut to its rounded pane, so its clear
    // corners do not show black.
    auto* schwebend = qobject_cast<SchwebePanel*>(panel());
    ASSERT_TRUE(schwebend);
    EXPECT_FALSE(schwebend->composited());
    EXPECT_FALSE(schwebend->mask().isEmpty());
    EXPECT_FALSE(schwebend->mask().contains(QPoint(1, 1))) << "a rounded corner";
    EXPECT_TRUE(schwebend->mask().contains(QPoint(panel()->width() / 2, panel()->height() / 2)));

    // A permission request (the companion asks only in voice mode): the card, then "Erlauben"
    // answers the waiting companion.
    app->settings().setAgentFreisprechen(true);
    Child erlauben(companion, {"permission"}, {}, permissionInput("s-web", "npm test"));
    erlauben.closeInput();
    ASSERT_TRUE(until([&] { return item(QStringLiteral("s-web")).has_value(); })) << erlauben.err();
    ASSERT_TRUE(until([&] { return eins(panel(), "text", QStringLiteral("Erlauben")); }));
    EXPECT_TRUE(eins(panel(), "text", QStringLiteral("Freigabe nötig")));
    grab(panel(), QStringLiteral("panel-freigabe"));
    klick(panel(), eins(panel(), "text", QStringLiteral("Erlauben")));
    ASSERT_TRUE(
        until([&] { return item(QStringLiteral("s-web"))->requestState == AgentRequestState::answered; }));
    rest(200ms);
    EXPECT_EQ(erlauben.wait(10s), 0);
    const Json allow = Json::parse(erlauben.out(), nullptr, false);
    EXPECT_EQ(allow["hookSpecificOutput"]["decision"]["behavior"], "allow") << erlauben.out();
    ASSERT_TRUE(until([&] { return eins(panel(), "text", QStringLiteral("Erlaubt")); }));

    // A question with choices over the companion's tool server, answered by typing.
    Child frage(companion, {"mcp"}, {{"CLAUDE_CODE_SESSION_ID", "s-api"}});
    frage.write(Json{{"jsonrpc", "2.0"},
                     {"id", 1},
                     {"method", "tools/call"},
                     {"params",
                      {{"name", "zelvan_request_user_input"},
                       {"arguments",
                        {{"question", "Welche Datenbank soll ich für die Tests nehmen?"},
                         {"choices", Json::array({{{"id", "pg"}, {"label", "PostgreSQL"}},
                                                  {{"id", "lite"}, {"label", "SQLite"}}})}}}}}}
                    .dump() +
                "\n");
    ASSERT_TRUE(until([&] { return item(QStringLiteral("s-api")).has_value(); })) << frage.err();
    ASSERT_TRUE(until([&] { return eins(panel(), "label", QStringLiteral("SQLite")); }));
    grab(panel(), QStringLiteral("panel-frage"));
    klick(panel(), einsIn(karte(QStringLiteral("s-api")), "text", QStringLiteral("Antworten")));
    ASSERT_EQ(app->agentPanelView()->antwortFuer(), item(QStringLiteral("s-api"))->id);
    QQuickItem* feld = benannt(panel(), QStringLiteral("antwortFeld"));
    ASSERT_TRUE(feld);
    klick(panel(), feld);
    EXPECT_TRUE(feld->hasActiveFocus()) << "a click into the editor gives it the keyboard";
    tippen(panel(), QStringLiteral("Nimm SQLite im Speicher."));
    EXPECT_EQ(app->agentPanelView()->antwortText(), QStringLiteral("Nimm SQLite im Speicher."));
    grab(panel(), QStringLiteral("panel-editor"));
    klick(panel(), eins(panel(), "text", QStringLiteral("Senden")));
    ASSERT_TRUE(
        until([&] { return item(QStringLiteral("s-api"))->requestState == AgentRequestState::answered; }));
    rest(200ms);
    const auto antwort = frage.readLine(10s);
    ASSERT_TRUE(antwort.has_value()) << frage.err();
    const Json response = Json::parse(*antwort, nullptr, false);
    const Json result =
        Json::parse(response["result"]["content"][0]["text"].get<std::string>(), nullptr, false);
    EXPECT_EQ(result["status"], "answered");
    EXPECT_EQ(result["answer"], "Nimm SQLite im Speicher.");
    frage.closeInput();
    EXPECT_EQ(frage.wait(10s), 0);

    // A finished turn with a long message: capped, then expanded.
    const std::string lang =
        "Ich habe die Migration geschrieben und alle Tests laufen grün. Dabei ist mir aufgefallen, dass die "
        "alte Tabelle noch von zwei Diensten gelesen wird.\nSoll ich die beiden Dienste gleich mit umstellen "
        "oder erst einen eigenen Zweig dafür anlegen?\nDie Umstellung würde etwa eine Stunde dauern.\nDanach "
        "wären die alten Spalten frei.";
    Child fertig(companion, {"hook"}, {},
                 Json{{"hook_event_name", "Stop"},
                      {"session_id", "s-mig"},
                      {"cwd", "/home/jana/migration"},
                      {"last_assistant_message", lang}}
                     .dump());
    fertig.closeInput();
    EXPECT_EQ(fertig.wait(10s), 0);
    ASSERT_TRUE(until([&] { return item(QStringLiteral("s-mig")).has_value(); }));
    ASSERT_TRUE(
        until([&] { return einsIn(karte(QStringLiteral("s-mig")), "text", QStringLiteral("Mehr")); }));
    // A click that lands while the new card is still being laid out opens nothing: click "Mehr" again as long
    // as it shows and the card is closed, as a user would.
    const auto migId = item(QStringLiteral("s-mig"))->id;
    EXPECT_TRUE(until([&] {
        if (app->agentPanelView()->aufgeklappt().contains(migId))
            return true;
        if (QQuickItem* mehr = einsIn(karte(QStringLiteral("s-mig")), "text", QStringLiteral("Mehr")))
            klick(panel(), mehr);
        return false;
    }));
    EXPECT_TRUE(eins(panel(), "text", QStringLiteral("Weniger")));
    grab(panel(), QStringLiteral("panel-aufgeklappt"));

    // Muting the finished session.
    const AgentInboxItem migration = *item(QStringLiteral("s-mig"));
    klick(panel(), einsIn(karte(QStringLiteral("s-mig")), "hilfe", QStringLiteral("Session stummschalten")));
    EXPECT_TRUE(loop().store().sessionStummAktiv(migration.sessionKey(), loop().store().now()));
    EXPECT_TRUE(einsIn(karte(QStringLiteral("s-mig")), "hilfe", QStringLiteral("Stummschaltung aufheben")));

    // A second request, snoozed for fifteen minutes, then denied.
    Child spaeter(companion, {"permission"}, {}, permissionInput("s-ops", "rm -rf build"));
    spaeter.closeInput();
    ASSERT_TRUE(until([&] { return item(QStringLiteral("s-ops")).has_value(); })) << spaeter.err();
    ASSERT_TRUE(until(
        [&] { return einsIn(karte(QStringLiteral("s-ops")), "hilfe", QStringLiteral("Später (15 Min.)")); }));
    klick(panel(), einsIn(karte(QStringLiteral("s-ops")), "hilfe", QStringLiteral("Später (15 Min.)")));
    const std::optional<AgentInboxItem> zurueck = item(QStringLiteral("s-ops"));
    ASSERT_TRUE(zurueck && zurueck->snoozedUntil);
    EXPECT_EQ(*zurueck->snoozedUntil, loop().store().now() + 900s);
    EXPECT_TRUE(einsIn(karte(QStringLiteral("s-ops")), "text", QStringLiteral("Zurückgestellt")));
    klick(panel(), einsIn(karte(QStringLiteral("s-ops")), "text", QStringLiteral("Ablehnen")));
    ASSERT_TRUE(
        until([&] { return item(QStringLiteral("s-ops"))->requestState == AgentRequestState::answered; }));
    rest(200ms);
    EXPECT_EQ(spaeter.wait(10s), 0);
    EXPECT_EQ(Json::parse(spaeter.out(), nullptr, false)["hookSpecificOutput"]["decision"]["behavior"],
              "deny");

    // The project's mute menu opens above the panel.
    klick(panel(), einsIn(karte(QStringLiteral("s-ops")), "objectName", QStringLiteral("AgentProjekt")));
    AgentPopupMenuWindow& menu = *app->agentMenu();
    ASSERT_TRUE(menu.offen());
    ASSERT_TRUE(until([&] { return menu.window()->isExposed(); }));
    grab(menu.window(), QStringLiteral("menue-projekt"));
    menu.schliessen();
}

// A permission request waits in voice mode while the user pauses and resumes: "Erlauben" and
// "Ablehnen" stay where they are on the screen through the pause, its end and the voice round that
// reads the request and listens; the time left follows each move of the deadline, and a line below
// the buttons says what moved it.
TEST_P(AgentPanelDesktopInLanguage, APermissionsButtonsStayThroughAPauseAndTheRoundAfterIt) {
    const auto text = [](const char* context, const char* source) {
        return QCoreApplication::translate(context, source);
    };
    app->settings().setAgentFreisprechen(true);
    presenter().oeffnen();
    fadesEnd();
    ASSERT_TRUE(until([&] { return panel()->isExposed(); }));
    Child anfrage(companion, {"permission"}, {}, permissionInput("s-web", "npm run deploy"));
    anfrage.closeInput();
    const QString erlauben = text("AgentSessionCard", "Erlauben");
    const QString ablehnen = text("AgentSessionCard", "Ablehnen");
    ASSERT_TRUE(until([&] { return eins(panel(), "titel", erlauben); })) << anfrage.err();
    const QUuid id = item(QStringLiteral("s-web"))->id;
    // Where a button is on the screen.
    const auto ort = [&](const QString& titel) {
        QQuickItem* knopf = eins(panel(), "titel", titel);
        return knopf ? QPointF(panel()->position()) + knopf->mapToScene(QPointF(0, 0)) : QPointF(-1, -1);
    };
    rest();
    const QPointF erlaubenOrt = ort(erlauben);
    const QPointF ablehnenOrt = ort(ablehnen);
    const auto unbewegt = [&](const char* schritt) {
        rest(150ms);
        EXPECT_EQ(ort(erlauben), erlaubenOrt) << schritt;
        EXPECT_EQ(ort(ablehnen), ablehnenOrt) << schritt;
    };
    const auto notiz = [&] {
        QQuickItem* n = benannt(panel(), QStringLiteral("AgentFristNotiz"));
        return n ? n->property("text").toString() : QString();
    };
    const auto rest_ = [&](int minuten) {
        return eins(panel(), "text", text("AgentPanel", "Noch ~%1 Min.").arg(minuten)) != nullptr;
    };
    EXPECT_EQ(notiz(), QString());

    // Paused by hand: the request waits 30 minutes, and the card says the pause gave them.
    loop().pauses().pauseUmschaltenManuell();
    ASSERT_TRUE(until([&] { return !notiz().isEmpty(); }));
    EXPECT_EQ(notiz(), text("AgentPanel", "Frist für die Pause verlängert."));
    EXPECT_TRUE(rest_(30));
    unbewegt("paused");
    grab(panel(), QStringLiteral("freigabe-pause-") + kurz());

    // Resumed: 5 minutes from now, and the card says the end of the pause set them.
    loop().pauses().pauseUmschaltenManuell();
    ASSERT_TRUE(until([&] { return notiz() == text("AgentPanel", "Frist nach der Pause neu gesetzt."); }));
    EXPECT_TRUE(rest_(5));
    unbewegt("pause ended");
    grab(panel(), QStringLiteral("freigabe-nach-pause-") + kurz());

    // The round reads the request, listens for the answer and ends.
    using Zustand = AgentHoerrunde::Zustand;
    for (const Zustand& zustand : {Zustand::liestVor(id), Zustand::hoert(id), Zustand::ruhe()}) {
        test::setRound(loop(), zustand);
        scheduler().settle();
        const bool hoert = zustand.art == Zustand::Art::hoert;
        unbewegt(hoert ? "listening" : "reading or resting");
        EXPECT_EQ(benannt(panel(), QStringLiteral("AgentFreigabeHinweis")) != nullptr, hoert);
        if (hoert)
            grab(panel(), QStringLiteral("freigabe-hoert-") + kurz());
    }
    klick(panel(), eins(panel(), "titel", ablehnen));
    ASSERT_TRUE(
        until([&] { return item(QStringLiteral("s-web"))->requestState == AgentRequestState::answered; }));
    EXPECT_EQ(anfrage.wait(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, AgentPanelDesktopInLanguage,
                         ::testing::Values(AppUILanguage::de, AppUILanguage::en),
                         [](const ::testing::TestParamInfo<AppUILanguage>& info) {
                             return info.param == AppUILanguage::en ? std::string("English")
                                                                    : std::string("German");
                         });

TEST_F(AgentPanelDesktop, MinimisedToTheTabWhichIsDraggedAndReopensThePanel) {
    loop().store().einfuegenOderErsetzen([&] {
        AgentInboxItem i = detail_AgentPanelFixture::element(AgentEventKind::question, u"s1");
        i.cwd = QStringLiteral("/home/jana/api");
        i.essence = QStringLiteral("Soll ich die alte Schnittstelle entfernen oder beibehalten?");
        i.displayName = QStringLiteral("api");
        return i;
    }());
    presenter().oeffnen();
    fadesEnd();
    ASSERT_TRUE(until([&] { return panel()->isExposed(); }));
    const QPoint ort = panel()->position();

    // The voice-mode switch asks once and shows what the setting then says; the panel stays.
    int aenderungen = 0;
    QObject::connect(&app->settings(), &SettingsStore::agentFreisprechenChanged, [&] { ++aenderungen; });
    klick(panel(), benannt(panel(), QStringLiteral("AgentSchalterKnopf")));
    EXPECT_EQ(aenderungen, 1);
    EXPECT_TRUE(app->settings().agentFreisprechen());
    EXPECT_TRUE(benannt(panel(), QStringLiteral("AgentSprachmodus"))->property("an").toBool());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->position(), ort);

    // Reading aloud, listening with the think time counting down, paused.
    const QUuid id = loop().store().items().front().id;
    test::setRound(loop(), AgentHoerrunde::Zustand::liestVor(id));
    grab(panel(), QStringLiteral("panel-liest"));
    loop().hoerrundeLauf().bedenkzeitGemeldet(id, 27s);
    test::setRound(loop(), AgentHoerrunde::Zustand::hoert(id));
    scheduler().settle();
    ASSERT_TRUE(until([&] { return benannt(panel(), QStringLiteral("AgentAufnahmeLabel")); }));
    EXPECT_EQ(benannt(panel(), QStringLiteral("AgentAufnahmeLabel"))->property("text").toString(),
              QStringLiteral("Aufnahme läuft · noch 0:27"));
    grab(panel(), QStringLiteral("panel-hoert"));
    loop().hoerrundeLauf().bedenkzeitGemeldet(id, std::nullopt);
    test::setRound(loop(), AgentHoerrunde::Zustand::ruhe());
    scheduler().settle();
    presenter().oeffnen();
    fadesEnd();
    loop().store().pausieren(AgentPauseGrund::manuell, false);
    scheduler().settle();
    ASSERT_TRUE(until([&] { return benannt(panel(), QStringLiteral("AgentStreifenFortsetzen")); }));
    grab(panel(), QStringLiteral("panel-pausiert"));
    klick(panel(), benannt(panel(), QStringLiteral("AgentStreifenFortsetzen")));
    EXPECT_FALSE(loop().store().pausiert());

    // Minimised: the tab on the screen's edge.
    klick(panel(), benannt(panel(), QStringLiteral("AgentEinklappen")));
    fadesEnd();
    EXPECT_FALSE(panel()->isVisible());
    QQuickWindow* tab = presenter().greifer();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(until([&] { return tab->isExposed(); }));
    grab(tab, QStringLiteral("greifer"));

    // Dragged 120 points up along the edge; the height is remembered at the release.
    QQuickItem* flaeche = benannt(tab, QStringLiteral("AgentGrabberSurface"));
    ASSERT_TRUE(flaeche);
    const int vorher = tab->y();
    // The pointer's place on the screen; the tab moves under it while it is dragged.
    const auto maus = [&](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
        const QPointF p = global - QPointF(tab->position());
        QMouseEvent event(type, p, p, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(tab, &event);
        scheduler().settle();
    };
    const QPointF start =
        QPointF(tab->position()) + flaeche->mapToScene(QPointF(flaeche->width() / 2, flaeche->height() / 2));
    maus(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int schritt = 1; schritt <= 6; ++schritt)
        maus(QEvent::MouseMove, start - QPointF(0, 20 * schritt), Qt::LeftButton);
    maus(QEvent::MouseButtonRelease, start - QPointF(0, 120), Qt::NoButton);
    EXPECT_NEAR(tab->y(), vorher - 120, 2);
    EXPECT_TRUE(app->userDefaults().doubleValue(QStringLiteral("agent.greiferHoehe")).has_value());
    EXPECT_FALSE(presenter().panelSichtbar()) << "a drag is no click";

    // A click on the tab opens the panel again.
    const QPointF mitte =
        QPointF(tab->position()) + flaeche->mapToScene(QPointF(flaeche->width() / 2, flaeche->height() / 2));
    maus(QEvent::MouseButtonPress, mitte, Qt::LeftButton);
    maus(QEvent::MouseButtonRelease, mitte, Qt::NoButton);
    ASSERT_TRUE(until([&] { return presenter().panelSichtbar(); }));
    fadesEnd();
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(presenter().greifer());
}

} // namespace zv::test
