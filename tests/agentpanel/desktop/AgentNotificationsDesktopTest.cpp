// Finished turns on the private desktop: the built companion sends a Stop over the app's agent
// socket, and the real desktop notifications reach a notification service of the test's own on the
// private bus only when the user asked for them, under the session's own name; the card's
// "Anhören", clicked twice in the panel window, reads the short spoken version once and replays it.

#include "../../platform_notifications/FreedesktopNotificationsTest.h"

#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentSocketServer.h"
#include "agent/AgentVorleser.h"
#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "platform/notifications/linux/FreedesktopNotifications.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopState.h"
#include "support/ChildProcess.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/agentpanel/AgentPanelPresenter.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {

namespace detail_AgentNotificationsDesktopTest {

using namespace std::chrono_literals;

class AgentNotificationsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ZV_REQUIRE_DESKTOP();
        qputenv("ZV_HOME", QFile::encodeName(makeShortSocketDir()));
        QDBusConnection bus = serviceBus();
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QString::fromLatin1(FreedesktopNotifications::kService)));
        serviceUp = true;

        Application::Options options;
        options.service = ServiceConfig::fromSetting(server.baseURL());
        // The desktop's own notifications; everything else simulated.
        options.platform =
            PlatformResolver::all(PlatformChoice::Sim).with("NOTIFICATIONS", PlatformChoice::Real);
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
        const auto account = decodeAuthResponse(R"({"token":"tok-A","user":{"id":7,"organisation_id":1,)"
                                                R"("email":"a@b.c","display_name":"A","role":"member"}})");
        ASSERT_TRUE(account);
        app->session().persistSession(*account);
        ASSERT_TRUE(until([&] { return app->session().session().has_value(); }));

        AgentLoopManager& loop = app->agentLoop();
        loop.integrations().grok().setStatus(AgentIntegrationStatus::installiert());
        app->userDefaults().setBool(QStringLiteral("settings.agentModusAktiv"), true);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return loop.eingangAktiv(); }, 30s));
        companion = QFileInfo(test::stateOf(loop.receiver()).server->socketPath()).absolutePath() +
                    QStringLiteral("/zelvan-agent");
        ASSERT_TRUE(QFile::copy(binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent"), companion));
    }
    void TearDown() override {
        if (app)
            app->stop();
        scheduler().settle();
        if (serviceUp) {
            serviceBus().unregisterService(QString::fromLatin1(FreedesktopNotifications::kService));
            serviceBus().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        }
    }
    static QDBusConnection serviceBus() {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zv-test-notices"));
    }

    bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        return scheduler().pumpUntil(
            [&] {
                scheduler().settle();
                return condition();
            },
            limit);
    }
    void rest(std::chrono::milliseconds dauer) {
        const auto deadline = std::chrono::steady_clock::now() + dauer;
        scheduler().pumpUntil([&] { return std::chrono::steady_clock::now() > deadline; }, dauer + 1s);
    }

    // A Claude Code session with its own name, and its finished turn sent by the companion.
    AgentInboxItem stop(const QString& session, const QString& name) {
        const QString record =
            QDir::homePath() + QStringLiteral("/.claude/sessions/") + session + QStringLiteral(".json");
        QDir().mkpath(QFileInfo(record).absolutePath());
        QFile file(record);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject{{QStringLiteral("sessionId"), session}, {QStringLiteral("name"), name}})
                .toJson(QJsonDocument::Compact));
        file.close();
        QProcess process;
        endWithTest(process);
        process.start(companion, {QStringLiteral("stop")});
        EXPECT_TRUE(process.waitForStarted(10000));
        process.write(QByteArray::fromStdString(nlohmann::json{
            {"hook_event_name", "Stop"},
            {"session_id", session.toStdString()},
            {"cwd", "/home/jana/webshop"},
            {"last_assistant_message",
             "Ich habe in drei Dateien die Zeitzonen korrigiert, die fehlenden Fixtures ergänzt "
             "und den langsamen Test aufgeteilt. Alle 214 Tests laufen wieder grün."}}
                                                    .dump()));
        process.closeWriteChannel();
        EXPECT_TRUE(scheduler().pumpUntil([&] { return process.state() == QProcess::NotRunning; }, 30s));
        std::optional<AgentInboxItem> card;
        EXPECT_TRUE(until([&] {
            for (const AgentInboxItem& i : app->agentInbox().items())
                if (i.sessionId == session)
                    card = i;
            return card.has_value();
        }));
        rest(300ms); // a notification would be on the bus by now
        return card.value_or(AgentInboxItem{});
    }

    static QQuickItem* find(QQuickItem* root, const char* property, const QString& value) {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->property(property).toString() == value)
            return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = find(child, property, value))
                return found;
        return nullptr;
    }
    void click(QQuickWindow* window, QQuickItem* item) {
        ASSERT_TRUE(item);
        const auto centre = [item] {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        };
        for (int i = 0; i < 100; ++i) {
            const QPointF before = centre();
            rest(50ms);
            if (centre() == before)
                break;
        }
        sendClick(window, centre());
        scheduler().settle();
    }
    qsizetype speakRequests() {
        server.roundTrip();
        qsizetype n = 0;
        for (const HttpRequest& r : server.requests())
            n += r.path == QLatin1String("/stream/speak");
        return n;
    }

    FakeNotificationService service;
    bool serviceUp = false;
    ServiceFixture server;
    std::unique_ptr<Application> app;
    QString companion;
};

} // namespace detail_AgentNotificationsDesktopTest

using detail_AgentNotificationsDesktopTest::AgentNotificationsDesktop;

TEST_F(AgentNotificationsDesktop, AFinishedTurnIsPostedOnlyWhenAskedForAndListenedToOnce) {
    // "Mitteilung, wenn ein Agent fertig ist" is off: a Stop posts nothing.
    EXPECT_FALSE(app->settings().agentFertigMitteilungen());
    stop(QStringLiteral("s-leise"), QStringLiteral("Zeitzonen"));
    EXPECT_TRUE(service.notes.empty());

    // On: one notification, under the session's own name.
    app->settings().setAgentFertigMitteilungen(true);
    const AgentInboxItem item = stop(QStringLiteral("s-laut"), QStringLiteral("Webshop-Tests"));
    ASSERT_TRUE(until([&] { return !service.notes.empty(); }));
    ASSERT_EQ(service.notes.size(), 1U);
    EXPECT_EQ(service.notes.front().summary, QStringLiteral("Fertig · Claude Code"));
    EXPECT_EQ(service.notes.front().body, QStringLiteral("Webshop-Tests\nDetails im Panel"));

    // The card's "Anhören", clicked twice in the panel: one short version, one reading, one replay.
    server.on("llm",
              HttpReply::json(
                  200, R"({"success":true,"text":"Alle Tests laufen wieder, die Zeitzonen stimmen."})"));
    QByteArray pcm;
    for (int i = 0; i < 9600; ++i)
        pcm.append(char((i % 2) ? 0x1f : 0x40));
    server.service().setPathDefault(QStringLiteral("/stream/speak"), {.chunks = {pcm}});
    app->agentPanel()->oeffnen(item.id);
    ASSERT_TRUE(until([&] { return app->agentPanel()->panelSichtbar(); }));
    rest(400ms);
    QQuickWindow* panel = app->agentPanel()->panel();
    ASSERT_TRUE(panel);
    QQuickItem* card = find(panel->contentItem(), "karteId", QStringLiteral("claude_code#s-laut"));
    ASSERT_TRUE(card);
    for (int tap = 1; tap <= 2; ++tap) {
        click(panel, find(card, "hilfe", QStringLiteral("Anhören")));
        ASSERT_TRUE(until([&] { return app->vorleser().liest(); })) << "tap " << tap;
        for (int i = 0; i < 300 && app->vorleser().liest(); ++i) {
            scheduler().pumpUntil([&] { return !app->vorleser().liest(); }, 20ms);
            scheduler().advance(100ms);
        }
        EXPECT_FALSE(app->vorleser().liest());
        EXPECT_EQ(server.count("llm"), 1) << "tap " << tap;
        EXPECT_EQ(speakRequests(), 1) << "tap " << tap;
        if (tap == 1) {
            // What was heard: the session's name and the short version.
            const std::optional<QString> heard = app->vorleser().gehoerterText(item.id);
            ASSERT_TRUE(heard);
            EXPECT_TRUE(heard->contains(QStringLiteral("Webshop-Tests"))) << heard->toStdString();
            EXPECT_TRUE(heard->contains(QStringLiteral("Alle Tests laufen wieder, die Zeitzonen stimmen.")))
                << heard->toStdString();
        }
    }
}

} // namespace zv::test
