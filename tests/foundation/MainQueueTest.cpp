#include "foundation/MainQueue.h"
#include "foundation/DispatchQueue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

using namespace std::chrono_literals;

namespace zv {

TEST(MainQueue, ADrainRunsTheJobsQueuedBeforeItSoQtTimersInterleaveWithAFlood) {
    auto& main = MainQueue::instance();
    std::vector<int> order;
    main.post([&] {
        order.push_back(1);
        main.post([&] { order.push_back(3); }); // waits for the next batch
    });
    main.post([&] { order.push_back(2); });
    EXPECT_TRUE(main.drain());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(main.drain());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // A flood: every job posts the next, so the queue is never empty until it ends. A zero
    // timer started in the middle must fire before the flood is over.
    constexpr int kFlood = 20000;
    int ran = 0;
    int ranWhenTimerFired = -1;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ranWhenTimerFired = ran;
        timer.stop();
    });
    std::function<void()> step = [&] {
        if (++ran == 100)
            timer.start();
        if (ran < kFlood)
            main.post(step);
    };
    main.post(step);
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return ran == kFlood && ranWhenTimerFired >= 0; }));
    EXPECT_GE(ranWhenTimerFired, 100);
    EXPECT_LT(ranWhenTimerFired, kFlood);
}

TEST(MainQueue, JobsKeepRunningInsideANestedEventLoop) {
    auto& main = MainQueue::instance();
    auto queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.nested"));
    SystemScheduler realTime; // the production timer thread, posting into the nested loop
    std::vector<QString> steps;
    std::optional<int> hopped;
    main.post([&] {
        QEventLoop loop;
        main.post([&] { steps.push_back(QStringLiteral("same thread")); });
        queue->post([&] {
            main.post([&] { steps.push_back(QStringLiteral("other thread")); });
            hopped = main.hop<int>(24h, [&] {
                steps.push_back(QStringLiteral("hop"));
                return 5;
            });
            realTime.after(main, 1ms, [&] {
                steps.push_back(QStringLiteral("timer"));
                loop.quit();
            });
        });
        // A real-time backstop so a broken queue fails the test instead of hanging it.
        QTimer::singleShot(10s, &loop, [&] {
            steps.push_back(QStringLiteral("backstop"));
            loop.quit();
        });
        loop.exec();
        steps.push_back(QStringLiteral("loop ended"));
    });
    main.post([&] { steps.push_back(QStringLiteral("after the job")); });
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return steps.size() >= 6; }));
    // In the order posted: the job queued behind the nested loop's job runs inside that loop.
    EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("after the job"), QStringLiteral("same thread"),
                                           QStringLiteral("other thread"), QStringLiteral("hop"),
                                           QStringLiteral("timer"), QStringLiteral("loop ended")}));
    EXPECT_EQ(hopped, 5);
}

} // namespace zv
