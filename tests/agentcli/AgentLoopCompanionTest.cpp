// The built companion's MCP question against the agent loop's real socket: the question waits
// in the inbox until the user answers, and the answer reaches the agent as the tool's result.

#include "CompanionFixture.h"

#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "foundation/UserDefaults.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "support/AgentLoopFakes.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentLoopCompanionTest {
using Json = nlohmann::json;
using namespace std::chrono_literals;

// The agent loop on the companion's folder, agent mode on and Claude Code installed.
class CompanionWithAgentLoop : public ::testing::Test {
protected:
    // Builds the loop with the settings as they stand, reads the inbox and starts its receiver.
    AgentLoopManager& startLoop() {
        defaults.setBool(QStringLiteral("settings.agentModusAktiv"), true);
        AgentLoopManager::Config config;
        config.store = std::make_unique<AgentInboxStore>(AgentInboxPersistence{dir},
                                                         AgentCapabilityMatrix::claudeCode(), &defaults);
        AgentIntegrations::Config integrations;
        integrations.home = makeTempDir(QStringLiteral("home"));
        integrations.verzeichnis = dir;
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), telemetrie);
        config.defaults = &defaults;
        loop = std::make_unique<AgentLoopManager>(std::move(config), telemetrie, diktatWeiche, panelWeiche,
                                                  fileWatcher);
        loop->integrations().claude().setStatus(AgentIntegrationStatus::installiert());
        loop->inboxLaden(); // as agent mode's start reads the inbox before it receives
        loop->empfaengerStarten();
        return *loop;
    }

    CompanionFolder folder;
    const QString dir = QString::fromStdString(folder.path());
    UserDefaults defaults{makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults")};
    test::TelemetrieSammler telemetrie;
    test::AgentDiktatWeiche diktatWeiche;
    test::AgentPanelWeiche panelWeiche;
    sim::SimFileWatcher fileWatcher;
    std::unique_ptr<AgentLoopManager> loop;
};

TEST_F(CompanionWithAgentLoop, McpQuestionIsAnsweredFromTheInbox) {
    AgentLoopManager& manager = startLoop();
    ASSERT_TRUE(manager.eingangAktiv());

    Child child(folder.companion(), {"mcp"}, {{"CLAUDE_CODE_SESSION_ID", "sess-9"}});
    child.write(Json{{"jsonrpc", "2.0"},
                     {"id", 1},
                     {"method", "tools/call"},
                     {"params",
                      {{"name", "zelvan_request_user_input"},
                       {"arguments",
                        {{"question", "Welche Datenbank?"},
                         {"choices", Json::array({{{"id", "pg"}, {"label", "Postgres"}}})}}}}}}
                    .dump() +
                "\n");
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !test::waitingQuestions(manager).isEmpty(); }, 10s));
    const AgentInboxItem card = manager.store().items().front();
    EXPECT_EQ(card.eventKind, AgentEventKind::question);
    EXPECT_EQ(card.sessionId, QStringLiteral("sess-9"));
    EXPECT_EQ(card.essence, QStringLiteral("Welche Datenbank?"));

    std::optional<bool> delivered;
    ASSERT_TRUE(manager.delivery().antwortSenden(card.id, QStringLiteral("Postgres bitte"),
                                                 QStringLiteral("pg"), [&](bool ok) { delivered = ok; }));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return delivered.has_value();
    }));
    EXPECT_EQ(delivered, true);
    const auto line = child.readLine(10s);
    ASSERT_TRUE(line.has_value()) << child.err();
    const Json response = Json::parse(*line, nullptr, false);
    EXPECT_EQ(response["id"], 1);
    const Json result =
        Json::parse(response["result"]["content"][0]["text"].get<std::string>(), nullptr, false);
    EXPECT_EQ(result["status"], "answered");
    EXPECT_EQ(result["answer"], "Postgres bitte");
    child.closeInput();
    EXPECT_EQ(child.wait(10s), 0);
    manager.empfangBeenden();
}

TEST_F(CompanionWithAgentLoop, AtShutdownAWaitingPermissionEndsAndIsStoredCancelled) {
    defaults.setBool(QStringLiteral("settings.agentFreisprechen"), true);
    AgentLoopManager& manager = startLoop();
    ASSERT_TRUE(manager.eingangAktiv());

    Child child(folder.companion(), {"permission"}, {},
                R"({"tool_name":"Bash","tool_input":{"command":"git status"},"cwd":"/w","session_id":"s7"})");
    child.closeInput();
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] {
            scheduler().settle();
            return !test::waitingQuestions(manager).isEmpty();
        },
        10s))
        << child.err();
    const QUuid id = test::waitingQuestions(manager).first()->itemId();
    EXPECT_EQ(manager.store().element(id)->eventKind, AgentEventKind::permission);

    // Termination: the companion hears the app closed and decides nothing; the file is final.
    manager.herunterfahren();
    EXPECT_EQ(child.wait(10s), 0);
    EXPECT_EQ(child.out(), "");
    const AgentInboxLoad stored = AgentInboxPersistence{dir}.load();
    ASSERT_EQ(stored.items.size(), 1);
    EXPECT_EQ(stored.items[0].id, id);
    EXPECT_EQ(stored.items[0].requestState, AgentRequestState::cancelled);
}

} // namespace detail_AgentLoopCompanionTest
} // namespace zv::test
