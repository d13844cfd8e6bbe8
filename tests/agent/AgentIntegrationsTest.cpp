#include "agent/AgentIntegrations.h"
#include "FakeAgentTool.h"
#include "support/AgentLoopFakes.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zv::test {

// Setting up runs the three integrations in order and stops once agent mode went off; three
// missing programs are one telemetry event without a tool.
TEST(AgentIntegrations, SetUpStopsWhenSwitchedOffAndReportsThreeMissingProgramsOnce) {
    const QString home = makeTempDir();
    const QString dir = makeTempDir() + QStringLiteral("/agent");
    QDir().mkpath(dir);
    // Grok Build was set up once, but none of the tools is there.
    writeBytes(dir + QStringLiteral("/grok-integration.json"), R"({"aktiviert":true})");

    test::TelemetrieSammler telemetrie;
    AgentIntegrations::Config c;
    c.home = home;
    c.verzeichnis = dir;
    c.helferQuelle = builtCompanionPath();
    AgentIntegrations integrations(c, telemetrie);
    EXPECT_EQ(integrations.grok().status(), AgentIntegrationStatus::installiert());
    const auto einrichten = [&](std::function<bool()> stillOn) {
        TaskScope scope;
        scope.start(integrations.einrichten(std::move(stillOn)));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return scope.runningCount() == 0; }));
    };

    // Switched off during Claude Code's check: Grok Build is not looked at.
    einrichten([] { return false; });
    EXPECT_EQ(integrations.grok().status(), AgentIntegrationStatus::installiert());

    einrichten([] { return true; });
    EXPECT_FALSE(integrations.anyInstalled());
    EXPECT_EQ(integrations.claude().status().kind, AgentIntegrationStatus::Kind::fehler);
    EXPECT_EQ(integrations.codex().status().kind, AgentIntegrationStatus::Kind::fehler);
    EXPECT_EQ(integrations.grok().status(), AgentIntegrationStatus::fehler(QStringLiteral(
                                                "Grok Build wurde auf diesem Computer nicht gefunden.")));
    integrations.integrationsBefundMelden();
    ASSERT_EQ(telemetrie.events.size(), 1u);
    const auto* failed = std::get_if<TelemetryEvent::AgentSetupFailed>(&telemetrie.events[0].payload);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->tool, std::nullopt);
    EXPECT_EQ(failed->why, TelemetryEvent::AgentSetupReason::cliMissing);
}

} // namespace zv::test
