#include "foundation/DispatchQueue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace std::chrono_literals;

namespace zv {

TEST(DispatchQueue, RunsJobsSeriallyInOrder) {
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.serial"));
    std::vector<int> order;
    std::atomic<int> concurrent{0}, maxConcurrent{0};
    for (int i = 0; i < 200; ++i)
        q->async([&, i] {
            const int now = ++concurrent;
            maxConcurrent = std::max(maxConcurrent.load(), now);
            order.push_back(i);
            --concurrent;
        });
    q->sync([] {});
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxConcurrent, 1);
}

TEST(DispatchQueue, SyncReturnsTheResultAndRefusesASyncOntoItself) {
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.sync"));
    EXPECT_EQ(q->sync([] { return 7; }), 7);
    std::optional<std::optional<int>> inner;
    q->sync([&] { inner = q->sync([] { return 1; }); });
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, std::nullopt);
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("Queue"), QStringLiteral("sync auf die eigene Warteschlange")));
}

TEST(DispatchQueue, ThreadIsNamedAfterTheLastLabelComponentCutTo15Characters) {
    struct Case {
        QString label;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("at.qelto.zelvan.zodi.diag-io"), QStringLiteral("diag-io")},
        {QStringLiteral("at.qelto.zelvan.zodi.audio-control-avf"), QStringLiteral("audio-control-a")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DispatchQueue::threadNameFor(c.label), c.expected);
        auto q = DispatchQueue::create(c.label);
        const auto name = q->sync([] {
            char buffer[32] = {};
            ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
            return QString::fromUtf8(buffer);
        });
        EXPECT_EQ(name, c.expected);
    }
}

TEST(DispatchQueue, AsyncAfterRunsOnVirtualTime) {
    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.later"));
    std::atomic<int> ran{0};
    q->asyncAfter(2s, [&] { ++ran; });
    test::scheduler().advance(1999ms);
    EXPECT_EQ(ran, 0);
    test::scheduler().advance(1ms);
    EXPECT_EQ(ran, 1);
}

} // namespace zv
