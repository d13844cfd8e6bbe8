#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"

#include "foundation/MainQueue.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_CompatibilityGateTest {
double nowSeconds() {
    return toSeconds(test::scheduler().clock().uptime());
}
} // namespace detail_CompatibilityGateTest

TEST(CompatibilityGateTest, BlocksOn426OverHttpAndReportsTelemetryOnce) {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client(server.routerURL(), &gate);
    QStringList telemetry;
    QObject::connect(
        &gate, &AppCompatibilityGate::hardBlockReceived, &gate,
        [&](const QString& own, const QString& min) { telemetry << own + QLatin1Char('/') + min; },
        Qt::DirectConnection);

    server.on("usage", test::HttpReply::json(426, R"({"success":false,"min_version":"2.0"})"));
    auto r = test::awaitCall<APIResult<RawResponse>>(
        [&](auto done) { client.perform({.resource = QStringLiteral("usage")}, done); });
    ASSERT_TRUE(r); // a 426 goes back to the caller like any other answer
    EXPECT_EQ(r->status, 426);
    test::scheduler().settle();
    EXPECT_TRUE(gate.isBlocked());
    EXPECT_EQ(gate.requiredVersion(), QStringLiteral("2.0"));

    gate.observe(QStringLiteral("usage"), 426, {}, detail_CompatibilityGateTest::nowSeconds());
    test::scheduler().settle();
    EXPECT_TRUE(gate.isBlocked());
    EXPECT_EQ(gate.requiredVersion(), std::nullopt);
    EXPECT_EQ(telemetry, QStringList{QStringLiteral("0.0.0/2.0")});

    AppCompatibilityGate fresh;
    QStringList other;
    QObject::connect(
        &fresh, &AppCompatibilityGate::hardBlockReceived, &fresh,
        [&](const QString&, const QString& min) { other << min; }, Qt::DirectConnection);
    fresh.observe(QStringLiteral("usage"), 426, {}, 0);
    EXPECT_EQ(other, QStringList{QStringLiteral("unknown")});
}

TEST(CompatibilityGateTest, UnblockRules) {
    using detail_CompatibilityGateTest::nowSeconds;
    AppCompatibilityGate gate;
    const QByteArray own = R"({"success":true})";
    const double before = nowSeconds();
    test::scheduler().advance(std::chrono::seconds(1));
    gate.observe(QStringLiteral("usage"), 426, {}, before);
    test::scheduler().settle();
    ASSERT_TRUE(gate.isBlocked());

    // A request sent before the block arrived proves nothing.
    gate.observe(QStringLiteral("usage"), 200, own, before);
    test::scheduler().advance(std::chrono::seconds(1));
    const double after = nowSeconds();
    gate.observe(QStringLiteral("stream"), 200, own, after);
    gate.observe(QStringLiteral("update_policy"), 200, own, after);
    gate.observe(QStringLiteral("usage"), 200, R"({"ok":true})", after);
    gate.observe(QStringLiteral("usage"), 500, own, after);
    test::scheduler().settle();
    EXPECT_TRUE(gate.isBlocked());

    gate.observe(QStringLiteral("messages"), 404, R"({"success":false,"error":"x"})", after);
    test::scheduler().settle();
    EXPECT_FALSE(gate.isBlocked());
}

TEST(CompatibilityGateTest, PolicyIgnoresWhenOpen) {
    CompatibilityBlockPolicy policy;
    EXPECT_EQ(policy.apply({QStringLiteral("usage"), 1, 2, 200, true, {}}),
              CompatibilityBlockPolicy::Outcome::Ignored);
    EXPECT_EQ(policy.apply({QStringLiteral("usage"), 1, 2, 426, false, {}}),
              CompatibilityBlockPolicy::Outcome::NewlyBlocked);
    EXPECT_EQ(policy.apply({QStringLiteral("usage"), 1, 1.5, 426, false, {}}),
              CompatibilityBlockPolicy::Outcome::StillBlocked);
    EXPECT_EQ(policy.lastBlockReceivedAt, 2); // never moves backwards
}

TEST(CompatibilityGateTest, RecheckRunsEvery300SecondsWhileBlocked) {
    AppCompatibilityGate gate;
    int runs = 0;
    QObject::connect(&gate, &AppCompatibilityGate::recheckDue, [&] { ++runs; });
    gate.observe(QStringLiteral("usage"), 426, {}, 0);
    test::scheduler().settle();
    test::scheduler().advance(std::chrono::seconds(299));
    EXPECT_EQ(runs, 0);
    test::scheduler().advance(std::chrono::seconds(1));
    EXPECT_EQ(runs, 1);
    gate.observe(QStringLiteral("usage"), 426, {}, 0); // renewing starts no second loop
    test::scheduler().settle();
    test::scheduler().advance(std::chrono::seconds(300));
    EXPECT_EQ(runs, 2);
    gate.observe(QStringLiteral("usage"), 200, R"({"success":true})",
                 detail_CompatibilityGateTest::nowSeconds() + 1);
    test::scheduler().settle();
    ASSERT_FALSE(gate.isBlocked());
    test::scheduler().advance(std::chrono::seconds(900));
    EXPECT_EQ(runs, 2);
}

} // namespace zv
