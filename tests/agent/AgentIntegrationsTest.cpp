#include "agent/AgentIntegrations.h"
#include "FakeAgentTool.h"
#include "platform/process/sim/SimProcessSpawner.h"
#include "support/AgentLoopFakes.h"

#include <QDir>

#include <gtest/gtest.h>

namespace zv::test {

// The start-up check runs the three integrations in order; failures reach telemetry with the tool.
TEST(AgentIntegrations, StartCheckReportsEachFailedIntegrationOnce) {
    const QString home = makeTempDir();
    const QString dir = makeTempDir() + QStringLiteral("/agent");
    QDir().mkpath(dir);
    // Each integration was switched on, but none of the tools is there any more.
    writeBytes(dir + QStringLiteral("/integration.json"), R"({"aktiviert":true,"payloadVersion":8})");
    writeBytes(dir + QStringLiteral("/codex-integration.json"), R"({"aktiviert":true})");
    writeBytes(dir + QStringLiteral("/grok-integration.json"), R"({"aktiviert":true})");

    test::TelemetrieSammler telemetrie;
    std::vector<TelemetryEvent>& gemeldet = telemetrie.events;
    AgentIntegrations::Config c;
    c.home = home;
    c.verzeichnis = dir;
    c.helferQuelle = builtCompanionPath();
    c.spawner = std::make_shared<sim::SimProcessSpawner>();
    AgentIntegrations integrations(c, telemetrie);
    EXPECT_EQ(integrations.claude().status(), AgentIntegrationStatus::installiert());

    integrations.startAbgleichStarten();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !integrations.laeuft(); }));
    EXPECT_FALSE(integrations.laeuft());

    ASSERT_EQ(gemeldet.size(), 3u);
    const TelemetryEvent::AgentTool tools[] = {
        TelemetryEvent::AgentTool::claude, TelemetryEvent::AgentTool::codex, TelemetryEvent::AgentTool::grok};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* failed = std::get_if<TelemetryEvent::AgentSetupFailed>(&gemeldet[i].payload);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->tool, tools[i]);
        EXPECT_EQ(failed->why, TelemetryEvent::AgentSetupReason::cliMissing);
    }
    EXPECT_EQ(integrations.grok().status(), AgentIntegrationStatus::fehler(QStringLiteral(
                                                "Grok Build wurde auf diesem Computer nicht gefunden.")));
}

} // namespace zv::test
