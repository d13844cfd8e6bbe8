#include "platform/network/NetworkPath.h"

#include "foundation/DispatchQueue.h"
#include "platform/network/qt/QtNetworkPath.h"
#include "platform/network/sim/SimNetworkPath.h"
#include "support/TestEnvironment.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace zv {

namespace detail_NetworkPathTest {

struct Updates : NetworkPathListener {
    explicit Updates(const std::shared_ptr<DispatchQueue>& queue) : queue(queue) {}
    std::weak_ptr<DispatchQueue> queue;
    std::mutex mutex;
    std::vector<bool> values;
    bool onQueue = true;
    void pathChanged(bool usable) override {
        std::lock_guard lock(mutex);
        values.push_back(usable);
        auto q = queue.lock();
        onQueue = onQueue && q && q->isCurrent();
    }
    std::vector<bool> snapshot() {
        std::lock_guard lock(mutex);
        return values;
    }
};

} // namespace detail_NetworkPathTest

using namespace std::chrono_literals;

TEST(SimNetworkPath, ScriptedUpdatesArriveOnTheQueueInVirtualTime) {
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.net-test"));
    auto updates = std::make_shared<detail_NetworkPathTest::Updates>(queue);
    sim::SimNetworkPathMonitor path(false);
    path.update(true); // before start: nobody listens
    path.start(queue, updates);
    path.script({{3s, true}, {5s, false}});
    test::scheduler().settle();
    EXPECT_EQ(updates->snapshot(), std::vector<bool>{false});
    test::scheduler().advance(3s);
    EXPECT_EQ(updates->snapshot(), (std::vector<bool>{false, true}));
    test::scheduler().advance(2s);
    EXPECT_EQ(updates->snapshot(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(updates->onQueue);
}

TEST(QtNetworkPath, ReportsTheCurrentPathWhereABackendLoads) {
    if (QtNetworkPathMonitor::loadBackend().isEmpty()) {
        if (qgetenv("CI") == "true")
            FAIL() << "no network information backend could be loaded although CI=true";
        GTEST_SKIP() << "no Qt network information backend loads here";
    }
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.net-test"));
    auto updates = std::make_shared<detail_NetworkPathTest::Updates>(queue);
    QtNetworkPathMonitor path;
    path.start(queue, updates);
    test::scheduler().settle();
    // The backend may not know the state yet (then nothing is reported); whatever arrived came
    // through the queue.
    EXPECT_LE(updates->snapshot().size(), 1u);
    EXPECT_TRUE(updates->onQueue);
}

} // namespace zv
