#include "foundation/Task.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv {

namespace detail_TaskTest {
struct Poller {
    TaskScope scope;
    std::vector<QString> steps;
    std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.task-test"));

    Task run(int rounds) {
        for (int i = 0; i < rounds; ++i) {
            if (!co_await zv::sleep(1s)) {
                steps.push_back(QStringLiteral("cancelled"));
                co_return;
            }
            const int value = co_await zv::onQueue(queue, [i] { return i * 10; });
            steps.push_back(QString::number(value));
        }
        steps.push_back(QStringLiteral("done"));
    }
};
} // namespace detail_TaskTest

TEST(Task, SleepsOnVirtualTimeAndResumesOnTheMainThreadWithQueueResults) {
    detail_TaskTest::Poller p;
    p.scope.start(p.run(2));
    EXPECT_TRUE(p.steps.empty());
    test::scheduler().advance(1s);
    EXPECT_EQ(p.steps, std::vector<QString>{QStringLiteral("0")});
    test::scheduler().advance(1s);
    EXPECT_EQ(p.steps,
              (std::vector<QString>{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("done")}));
    EXPECT_EQ(p.scope.runningCount(), 0u);
}

TEST(Task, CancelMakesThePendingSleepAnswerFalse) {
    detail_TaskTest::Poller p;
    p.scope.start(p.run(3));
    test::scheduler().advance(500ms);
    p.scope.cancel();
    test::scheduler().settle();
    EXPECT_EQ(p.steps, std::vector<QString>{QStringLiteral("cancelled")});
    EXPECT_EQ(p.scope.runningCount(), 0u);
}

TEST(Task, DestroyingTheScopeFreesFramesWithoutResumingThem) {
    std::vector<QString> steps;
    {
        auto p = std::make_unique<detail_TaskTest::Poller>();
        p->scope.start(p->run(3));
        p.reset(); // frame freed while suspended in sleep
    }
    test::scheduler().advance(10s); // the timer fires into nothing
    SUCCEED();
}

} // namespace zv
