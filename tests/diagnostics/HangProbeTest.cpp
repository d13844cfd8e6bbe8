#include "diagnostics/HangProbe.h"

#include "foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zv {

namespace detail_HangProbeTest {

struct ProbeFixture : ::testing::Test {
    QString dir = test::makeTempDir(QStringLiteral("probe"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(dir + QStringLiteral("/defaults"));
    QString path = dir + QStringLiteral("/HangProbe.log");
    HangProbe probe{HangProbe::Config{defaults, path}};

    void busy(std::chrono::milliseconds d) {
        probe.afterWaiting();
        test::scheduler().advance(d);
        probe.beforeWaiting();
    }
    QString log() {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

} // namespace detail_HangProbeTest

using detail_HangProbeTest::ProbeFixture;

TEST_F(ProbeFixture, BusyStretchesFillCumulativeBuckets) {
    using std::chrono::milliseconds;
    for (int ms : {16, 33, 120, 10})
        busy(milliseconds(ms));
    const HangProbe::Stats s = probe.stats();
    EXPECT_EQ(s.frameCount, 4);
    EXPECT_EQ(s.maxBusyNs, 120000000u);
    EXPECT_EQ(s.sumBusyNs, 179000000u);
    EXPECT_EQ((std::array{s.over16, s.over33, s.over50, s.over100}),
              (std::array<std::int64_t, 4>{3, 2, 1, 1}));
    probe.beforeWaiting(); // idle: nothing measured
    EXPECT_EQ(probe.stats().frameCount, 4);
}

TEST_F(ProbeFixture, FollowsTheKeyAndWritesSummariesOnlyWhenSomethingWasSlow) {
    EXPECT_FALSE(probe.startIfEnabled());
    test::scheduler().advance(std::chrono::seconds(2));
    EXPECT_FALSE(QFile::exists(path));

    defaults->setBool(QLatin1String(HangProbe::kEnabledKey), true);
    ASSERT_TRUE(probe.startIfEnabled());
    test::scheduler().settle();
    EXPECT_TRUE(probe.enabled());
    EXPECT_TRUE(log().startsWith(
        QStringLiteral("\n=== HangProbe SCHARF 2026-01-01 01:00:02.000 – Release, Debugger=")));

    busy(std::chrono::milliseconds(40));
    test::scheduler().advance(std::chrono::milliseconds(3100));
    EXPECT_TRUE(
        log().contains(QStringLiteral("] Frames=1 maxBusy=40ms avg=40ms  >16=1 >33=1 >50=0 >100=0\n")));

    busy(std::chrono::milliseconds(5)); // quiet interval: consumed, not written
    const QString before = log();
    test::scheduler().advance(std::chrono::milliseconds(3100));
    EXPECT_EQ(log(), before);

    defaults->setBool(QLatin1String(HangProbe::kEnabledKey), false);
    test::scheduler().advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(probe.enabled());
    EXPECT_TRUE(log().endsWith(QStringLiteral("] Frames=0 maxBusy=0ms avg=0ms  >16=0 >33=0 >50=0 >100=0\n"
                                              "=== HangProbe aus 2026-01-01 01:00:08.400 ===\n")))
        << log().toStdString();
}

} // namespace zv
