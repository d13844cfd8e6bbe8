#include "rescue/NetworkRecoveryMonitor.h"

#include "foundation/DispatchQueue.h"
#include "platform/network/sim/SimNetworkPath.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace zv {

namespace detail_NetworkRecoveryMonitorTest {

using namespace std::chrono_literals;

struct Fixture : ::testing::Test {
    sim::SimNetworkPathMonitor path{std::nullopt};
    NetworkRecoveryMonitor monitor{path};
    std::shared_ptr<std::vector<bool>> reports = std::make_shared<std::vector<bool>>();
    std::shared_ptr<bool> offMain = std::make_shared<bool>(false);

    void SetUp() override {
        QObject::connect(&monitor, &NetworkRecoveryMonitor::availabilityChanged,
                         [r = reports, off = offMain](bool online) {
                             r->push_back(online);
                             *off =
                                 *off || QThread::currentThread() != QCoreApplication::instance()->thread();
                         });
        monitor.start();
    }
    void update(bool usable) {
        path.update(usable);
        test::scheduler().settle();
    }
};

} // namespace detail_NetworkRecoveryMonitorTest

using NetworkRecoveryMonitorTest = detail_NetworkRecoveryMonitorTest::Fixture;
using Reports = std::vector<bool>;

TEST_F(NetworkRecoveryMonitorTest, OnlineAtOnceOfflineOnlyAfterTwoSeconds) {
    using namespace std::chrono_literals;
    update(true);
    EXPECT_EQ(*reports, Reports{true});
    update(true);
    update(false);
    update(false); // a second unusable update schedules nothing more
    test::scheduler().advance(1999ms);
    EXPECT_EQ(*reports, Reports{true});
    test::scheduler().advance(1ms);
    EXPECT_EQ(*reports, (Reports{true, false}));
    update(false);
    test::scheduler().advance(10s);
    EXPECT_EQ(*reports, (Reports{true, false}));
    update(true);
    EXPECT_EQ(*reports, (Reports{true, false, true}));
    EXPECT_FALSE(*offMain);
}

TEST_F(NetworkRecoveryMonitorTest, ShortDropsReportNothingButTheReturn) {
    using namespace std::chrono_literals;
    update(true);
    update(false);
    test::scheduler().advance(1500ms);
    update(true); // back within 2 s: no offline, and the return is reported again
    test::scheduler().advance(5s);
    EXPECT_EQ(*reports, (Reports{true, true}));
}

TEST_F(NetworkRecoveryMonitorTest, FirstUpdateUnusableReportsOfflineLater) {
    using namespace std::chrono_literals;
    update(false);
    test::scheduler().advance(2s);
    EXPECT_EQ(*reports, Reports{false});
    monitor.start();
    EXPECT_EQ(path.startCount(), 1);
}

TEST(NetworkRecoveryMonitorScript, ScriptedPathOnVirtualTime) {
    using namespace std::chrono_literals;
    // The simulated path starts usable, drops at 10 s and is back at 11 s, drops for good at 20 s.
    sim::SimNetworkPathMonitor path;
    NetworkRecoveryMonitor monitor(path);
    auto reports = std::make_shared<Reports>();
    QObject::connect(&monitor, &NetworkRecoveryMonitor::availabilityChanged,
                     [reports](bool online) { reports->push_back(online); });
    monitor.start();
    path.script({{10s, false}, {11s, true}, {20s, false}});
    test::scheduler().settle();
    EXPECT_EQ(*reports, Reports{true});
    test::scheduler().advance(21s);
    EXPECT_EQ(*reports, (Reports{true, true}));
    test::scheduler().advance(1s);
    EXPECT_EQ(*reports, (Reports{true, true, false}));
}

} // namespace zv
