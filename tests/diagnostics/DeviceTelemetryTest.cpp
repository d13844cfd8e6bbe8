#include "diagnostics/DeviceTelemetry.h"

#include "agent/AgentSocketStartError.h"
#include "fields/FieldNavigationOutcome.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "support/TelemetrySinkFake.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DeviceTelemetryTest {

using E = TelemetryEvent;

struct Sent {
    E::DeviceRejection why;
    std::int64_t presses;
    std::chrono::seconds at;
    bool operator==(const Sent&) const = default;
};

} // namespace detail_DeviceTelemetryTest

using detail_DeviceTelemetryTest::E;
using detail_DeviceTelemetryTest::Sent;

TEST(DeviceTelemetryTest, RefusedPressesAreFoldedPerKindAndWindow) {
    const auto start = test::scheduler().uptime();
    std::vector<Sent> sent;
    test::TelemetrySinkFake sink;
    sink.onRecord = [&](const TelemetryEvent& e) {
        const auto& p = std::get<E::DevicePressRejected>(e.payload);
        sent.push_back(
            {p.why, p.presses,
             std::chrono::duration_cast<std::chrono::seconds>(test::scheduler().uptime() - start)});
    };
    auto telemetry = DeviceTelemetry::create(sink);
    auto press = [&](E::DeviceRejection why) {
        telemetry->recordRejectedPress(E::DeviceClass::foot, E::DeviceAction::start, why);
    };
    press(E::DeviceRejection::busy);
    test::scheduler().advance(std::chrono::seconds(4));
    press(E::DeviceRejection::busy);
    press(E::DeviceRejection::offline);
    press(E::DeviceRejection::busy);
    test::scheduler().advance(std::chrono::seconds(7)); // 11 s
    press(E::DeviceRejection::busy);
    test::scheduler().advance(std::chrono::seconds(20));
    using W = E::DeviceRejection;
    EXPECT_EQ(sent, (std::vector<Sent>{{W::busy, 3, std::chrono::seconds(10)},
                                       {W::offline, 1, std::chrono::seconds(14)},
                                       {W::busy, 1, std::chrono::seconds(21)}}));
}

TEST(DeviceTelemetryTest, CountersToolsAndListenerFailures) {
    EXPECT_EQ(fieldNavCounter(FieldNavigationOutcome::ok), TelemetryCounter::fieldNavOk);
    EXPECT_EQ(fieldNavCounter(FieldNavigationOutcome::interrupted), TelemetryCounter::fieldNavInterrupted);
    EXPECT_EQ(fieldNavCounter(FieldNavigationOutcome::keyHeld), TelemetryCounter::fieldNavKeyHeld);
    EXPECT_EQ(agentToolFromName(QStringLiteral("claude_code")), E::AgentTool::claude);
    EXPECT_EQ(agentToolFromName(QStringLiteral("Claude_Code")), std::nullopt);
    EXPECT_EQ(agentToolFromName(std::nullopt), std::nullopt);
    EXPECT_EQ(agentListenerFailure(AgentSocketStartError::Case::socketPathTooLong),
              E::AgentListenerFailure::pathTooLong);
    EXPECT_EQ(agentListenerFailure(AgentSocketStartError::Case::unsafeSocketPath),
              E::AgentListenerFailure::unsafePath);
    EXPECT_EQ(agentListenerFailure(AgentSocketStartError::Case::alreadyRunning),
              E::AgentListenerFailure::other);
    EXPECT_EQ(agentListenerFailure(std::nullopt), E::AgentListenerFailure::other);
}

TEST(DeviceTelemetryTest, AgentRejectionsAreReportedOncePerToolAndReason) {
    std::set<QString> memory;
    std::mutex lock;
    int recorded = 0;
    test::TelemetrySinkFake sink;
    sink.onRecord = [&](const TelemetryEvent&) { ++recorded; };
    auto report = [&](std::optional<E::AgentTool> tool) {
        return reportAgentEventRejectedOnce(tool, E::AgentEventRejection::malformed, sink, memory, lock);
    };
    EXPECT_TRUE(report(E::AgentTool::codex));
    EXPECT_FALSE(report(E::AgentTool::codex));
    EXPECT_TRUE(report(std::nullopt));
    EXPECT_EQ(recorded, 2);
    EXPECT_EQ(memory, (std::set<QString>{QStringLiteral("codex|malformed"), QStringLiteral("-|malformed")}));
}

} // namespace zv
