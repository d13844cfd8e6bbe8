// Agent mode as the application wires it: the built companion sends hook events over the real
// socket to the loop manager the application builds, and what reaches the desktop's notifications,
// the cards, the reader-aloud, the Codex delivery and the microphone pause is checked there.

#include "agent/AgentInboxStore.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentSocketServer.h"
#include "agent/AgentVorleser.h"
#include "agent/CodexIntegrationInstaller.h"
#include "agent/GrokIntegrationInstaller.h"
#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "notices/NativeNotificationEscalator.h"
#include "platform/audio/sim/SimSoundServer.h"
#include "platform/notifications/sim/SimNotifications.h"
#include "platform/process/sim/SimProcessSpawner.h"
#include "stores/SessionStore.h"
#include "support/AgentLoopState.h"
#include "support/ChildProcess.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentKartenAktionen.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentPanelViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::test {

namespace detail_AgentLoopWiringTest {

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray pcm(int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((i % 2) ? 0x1f : 0x40));
    return out;
}

} // namespace detail_AgentLoopWiringTest

class AgentLoopWiring : public ::testing::Test {
protected:
    void SetUp() override {
        Application::Options options;
        options.service = ServiceConfig::fromSetting(server.baseURL());
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
        centre = dynamic_cast<sim::SimNotifications*>(app->platform().notifications.get());
        spawner = dynamic_cast<sim::SimProcessSpawner*>(app->platform().spawner.get());
        ASSERT_NE(centre, nullptr);
        ASSERT_NE(spawner, nullptr);
        home = QDir::homePath();
    }
    void TearDown() override {
        if (app)
            app->stop();
        scheduler().settle();
    }

    AgentLoopManager& loop() { return app->agentLoop(); }
    UserDefaults& defaults() { return app->userDefaults(); }

    // No agent tool is set up here: the integrations named count as installed, and the switch goes on.
    void switchOn(bool codex = false) {
        loop().integrations().grok().setStatus(AgentIntegrationStatus::installiert());
        if (codex)
            loop().integrations().codex().setStatus(AgentIntegrationStatus::installiert());
        defaults().setBool(QStringLiteral("settings.agentModusAktiv"), true);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return loop().eingangAktiv(); }, std::chrono::seconds(30)));
        const QString folder =
            QFileInfo(test::stateOf(loop().receiver()).server->socketPath()).absolutePath();
        companion = folder + QStringLiteral("/zelvan-agent");
        if (!QFile::exists(companion)) {
            ASSERT_TRUE(
                QFile::copy(binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent"), companion));
        }
    }

    // Runs the companion as the agent's hook would and waits for the session's card.
    AgentInboxItem hook(const QStringList& arguments, const nlohmann::json& event) {
        const QString session = QString::fromStdString(event["session_id"].get<std::string>());
        QProcess process;
        endWithTest(process);
        process.start(companion, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        process.write(QByteArray::fromStdString(event.dump()));
        process.closeWriteChannel();
        EXPECT_TRUE(scheduler().pumpUntil([&] { return process.state() == QProcess::NotRunning; },
                                          std::chrono::seconds(30)));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const auto card = [&]() -> std::optional<AgentInboxItem> {
            for (const AgentInboxItem& item : app->agentInbox().items())
                if (item.sessionId == session)
                    return item;
            return std::nullopt;
        };
        EXPECT_TRUE(scheduler().pumpUntil([&] { return card().has_value(); }, std::chrono::seconds(30)))
            << session.toStdString();
        scheduler().settle();
        return card().value_or(AgentInboxItem{});
    }

    static nlohmann::json stop(const char* session, const char* message) {
        return {{"hook_event_name", "Stop"},
                {"session_id", session},
                {"cwd", "/home/dev/shop"},
                {"last_assistant_message", message}};
    }

    // A Claude Code session record with the session's own name.
    void claudeSession(const QString& session, const QString& name) {
        detail_AgentLoopWiringTest::writeFile(
            home + QStringLiteral("/.claude/sessions/") + session + QStringLiteral(".json"),
            QJsonDocument(QJsonObject{{QStringLiteral("sessionId"), session}, {QStringLiteral("name"), name}})
                .toJson(QJsonDocument::Compact));
    }

    ServiceFixture server;
    std::unique_ptr<Application> app;
    sim::SimNotifications* centre = nullptr;
    sim::SimProcessSpawner* spawner = nullptr;
    QString home;
    QString companion;
};

// The desktop hears of a finished turn only when the user asked for it, and then under the name
// the agent gave the session; removing the integration takes the notifications of its items back.
TEST_F(AgentLoopWiring, NotificationsFollowTheSettingCarryTheSessionNameAndLeaveWithTheIntegration) {
    EXPECT_EQ(centre->authorizationRequests, 0);
    switchOn();
    // Switching agent mode on asks for permission to post, once.
    EXPECT_EQ(centre->authorizationRequests, 1);

    claudeSession(QStringLiteral("sess-1"), QStringLiteral("Shop-Refactoring"));
    const AgentInboxItem quiet =
        hook({QStringLiteral("stop")}, stop("sess-1", "Ich habe die Tests repariert."));
    EXPECT_EQ(quiet.titel, QStringLiteral("Shop-Refactoring")) << "the card shows the session's own name";
    EXPECT_TRUE(centre->added.empty()) << "finished turns are not posted while the setting is off";

    defaults().setBool(QStringLiteral("settings.agentFertigMitteilungen"), true);
    claudeSession(QStringLiteral("sess-2"), QStringLiteral("Rechnungslauf"));
    const AgentInboxItem posted =
        hook({QStringLiteral("stop")}, stop("sess-2", "Die Rechnungen sind erstellt."));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !centre->added.empty(); }));
    scheduler().settle();
    ASSERT_EQ(centre->added.size(), 1U);
    const NotificationRequest& request = centre->added.front();
    EXPECT_EQ(request.title, QStringLiteral("Fertig · Claude Code"));
    EXPECT_EQ(request.subtitle, QStringLiteral("Rechnungslauf"));
    EXPECT_EQ(request.identifier, NativeNotificationEscalator::identifier(posted.id));
    ASSERT_TRUE(centre->isDelivered(request.identifier));

    // An event the loop does not know is kept as a card and never posted.
    const AgentInboxItem unknown = hook({QStringLiteral("hook")}, {{"hook_event_name", "Rueckblick"},
                                                                   {"session_id", "sess-4"},
                                                                   {"cwd", "/home/dev/shop"},
                                                                   {"message", "Zusammenfassung erstellt."}});
    EXPECT_EQ(unknown.eventKind, AgentEventKind::unknown);
    EXPECT_EQ(centre->added.size(), 1U);

    // The settings page's removal: the switch goes off, then the integrations are removed.
    defaults().setBool(QStringLiteral("settings.agentModusAktiv"), false);
    bool removed = false;
    QObject::connect(&loop(), &AgentLoopManager::integrationEntfernt, &loop(), [&] { removed = true; });
    const auto entfernen = [&] { loop().integrationEntfernen(); };
    if (test::stateOf(loop()).umschaltungLaeuft)
        QObject::connect(&loop(), &AgentLoopManager::umschaltungenFertig, &loop(), entfernen,
                         Qt::SingleShotConnection);
    else
        entfernen();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return removed; }, std::chrono::seconds(30)));
    EXPECT_TRUE(app->agentInbox().items().isEmpty());
    EXPECT_FALSE(centre->isDelivered(request.identifier)) << "the wiped item's notification is withdrawn";
}

// Codex and Grok Build cards take the names their agents keep; a Codex whose program has no queue
// for its threads takes no reply into the running session, so nothing is queued through it.
TEST_F(AgentLoopWiring, CodexAndGrokCardsTakeTheirSessionNamesAndAQueuelessCodexGetsNoReplies) {
    const QString codexProgram = QStringLiteral("/usr/local/bin/codex");
    struct CodexWithoutQueue final : sim::SimProgram {
        sim::SimProcessRun run(const ProcessLaunch& launch) override {
            sim::SimProcessRun run;
            if (launch.arguments.value(0) == QLatin1String("queue")) {
                run.output = {"error: unrecognized subcommand 'queue'\n"};
                run.exitStatus = 2;
            }
            return run;
        }
    };
    spawner->install(codexProgram, std::make_shared<CodexWithoutQueue>());
    const QString thread = QStringLiteral("019a0000-0000-7000-8000-0000000000c1");
    detail_AgentLoopWiringTest::writeFile(
        home + QStringLiteral("/.codex/session_index.jsonl"),
        QStringLiteral(R"({"id":"%1","thread_name":"Migration der Datenbank"})"
                       "\n")
            .arg(thread)
            .toUtf8());
    detail_AgentLoopWiringTest::writeFile(
        home + QStringLiteral("/.grok/sessions/project-a/grok-s1/summary.json"),
        R"({"generated_title":"Release vorbereiten"})");

    switchOn(true);
    const auto probed = [&] {
        const auto runs = spawner->launches();
        return std::any_of(runs.begin(), runs.end(), [&](const sim::SimProcessLaunch& l) {
            return l.launch.program == codexProgram &&
                   l.launch.arguments == QStringList{QStringLiteral("queue"), QStringLiteral("--help")};
        });
    };
    ASSERT_TRUE(scheduler().pumpUntil(probed, std::chrono::seconds(30)))
        << "agent mode asks Codex whether it can queue";
    scheduler().settle();

    const AgentInboxItem codex = hook({QStringLiteral("stop"), QStringLiteral("codex")},
                                      {{"hook_event_name", "Stop"},
                                       {"session_id", thread.toStdString()},
                                       {"cwd", "/home/dev/shop"},
                                       {"last_assistant_message", "Die Migration ist fertig."}});
    EXPECT_EQ(codex.titel, QStringLiteral("Migration der Datenbank"));
    EXPECT_EQ(codex.replyCapability, AgentReplyCapability::clipboard);
    std::optional<bool> delivered;
    loop().delivery().nachrichtSenden(codex.id, QStringLiteral("Bitte noch die Tests."), false, false,
                                      [&](bool ok) { delivered = ok; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return delivered.has_value(); }));
    EXPECT_FALSE(*delivered);
    for (const sim::SimProcessLaunch& l : spawner->launches())
        EXPECT_FALSE(l.launch.arguments.value(1).startsWith(QLatin1String("--thread=")))
            << "nothing goes through `codex queue`";

    const AgentInboxItem grok = hook({QStringLiteral("stop"), QStringLiteral("grok")},
                                     {{"hook_event_name", "Stop"},
                                      {"session_id", "grok-s1"},
                                      {"cwd", "/home/dev/shop"},
                                      {"last_assistant_message", "Release-Notizen stehen."}});
    EXPECT_EQ(grok.titel, QStringLiteral("Release vorbereiten"));
}

// "Anhören" on a card reads the service's short spoken version with the session's name, and a
// second tap replays what was heard without asking the service again.
TEST_F(AgentLoopWiring, ListeningToACardTwiceReadsTheShortVersionOnceAndReplaysIt) {
    const auto account = decodeAuthResponse(
        R"({"token":"tok-A","user":{"id":7,"organisation_id":1,"email":"a@b.c","display_name":"A","role":"member"}})");
    ASSERT_TRUE(account);
    app->session().persistSession(*account);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app->session().session().has_value(); }));
    server.on("llm", HttpReply::json(
                         200, R"({"success":true,"text":"Die Tests laufen wieder, alle 214 sind grün."})"));
    server.service().setPathDefault(QStringLiteral("/stream/speak"),
                                    {.chunks = {detail_AgentLoopWiringTest::pcm(9600)}});
    defaults().setString(QStringLiteral("settings.agentVorleseUmfang"), QStringLiteral("kurz"));
    switchOn();
    claudeSession(QStringLiteral("sess-3"), QStringLiteral("Shop-Refactoring"));
    const AgentInboxItem item =
        hook({QStringLiteral("stop")},
             stop("sess-3", "Ich habe in drei Dateien die Zeitzonen korrigiert, die fehlenden Fixtures "
                            "ergänzt und den langsamen Test aufgeteilt. Alle 214 Tests laufen wieder grün."));
    ASSERT_FALSE(item.kurzfassung);

    const auto speakRequests = [&] {
        RequestList all = server.requests();
        return std::count_if(all.begin(), all.end(),
                             [](const HttpRequest& r) { return r.path == QLatin1String("/stream/speak"); });
    };
    const auto listen = [&] {
        app->agentKarten().anhoeren(item.id);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return app->vorleser().liest(); }, std::chrono::seconds(10)));
        for (int i = 0; i < 300 && app->vorleser().liest(); ++i) {
            scheduler().pumpUntil([&] { return !app->vorleser().liest(); }, std::chrono::milliseconds(20));
            scheduler().advance(std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(app->vorleser().liest());
        server.roundTrip();
    };

    listen();
    EXPECT_EQ(server.count("llm"), 1) << "the short spoken version is asked for";
    ASSERT_EQ(speakRequests(), 1);
    RequestList all = server.requests();
    const auto spoken = std::find_if(all.begin(), all.end(), [](const HttpRequest& r) {
        return r.path == QLatin1String("/stream/speak");
    });
    const QString text =
        QJsonDocument::fromJson(spoken->body).object().value(QStringLiteral("text")).toString();
    EXPECT_TRUE(text.contains(QStringLiteral("Die Tests laufen wieder, alle 214 sind grün.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Shop-Refactoring"))) << text.toStdString();
    EXPECT_EQ(app->vorleser().gehoerterText(item.id), text);

    listen();
    EXPECT_EQ(server.count("llm"), 1) << "a second tap replays";
    EXPECT_EQ(speakRequests(), 1);
}

// In hands-free mode the microphone watch runs as soon as agent mode is ready, and the panel's
// pause strip names the program that took the microphone.
TEST_F(AgentLoopWiring, TheMicrophoneWatchArmsWithAgentModeAndThePauseNamesTheProgram) {
    defaults().setBool(QStringLiteral("settings.agentFreisprechen"), true);
    // The panel is open, so going ready writes no default; and an installed Claude Code is asked
    // first, so agent mode gets ready only after its answer.
    ASSERT_NE(app->agentPanel(), nullptr);
    app->agentPanel()->oeffnen(std::nullopt);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app->agentPanel()->panelSichtbar(); }));
    sim::SimProcessRun failing;
    failing.exitStatus = 1;
    spawner->install(QStringLiteral("/usr/local/bin/claude"), failing);
    switchOn();
    EXPECT_TRUE(test::stateOf(loop().pauses()).mikrofonWacheLaeuft);

    auto* sound = dynamic_cast<sim::SimSoundServer*>(app->platform().soundServer.get());
    ASSERT_NE(sound, nullptr);
    sound->putRecordingStream({.index = 31,
                               .device = 1,
                               .pid = 5151,
                               .appName = QStringLiteral("Konferenz"),
                               .binary = QStringLiteral("konferenz")});
    for (int i = 0; i < 5 && !app->agentInbox().pausiert(); ++i)
        scheduler().advance(std::chrono::seconds(1));
    ASSERT_TRUE(app->agentInbox().pausiert());
    ASSERT_NE(app->agentPanelView(), nullptr);
    EXPECT_EQ(app->agentPanelView()->pauseDetail(), QStringLiteral("Konferenz nutzt das Mikrofon"));
}

} // namespace zv::test
