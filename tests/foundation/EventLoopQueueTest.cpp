#include "foundation/EventLoopQueue.h"
#include "foundation/MainQueue.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace zv {

TEST(EventLoopQueue, HostsQObjectsWhoseEventsRunOnItsThreadAndEndWithIt) {
    auto q = EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.stream-io"));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    QString threadName;
    std::atomic<bool> notified{false};
    std::atomic<bool> notifiedOnQueue{false};
    std::atomic<QThread*> destroyedOn{nullptr};
    std::optional<int> hopped;
    EventLoopQueue* queue = q.get();
    q->post([&, queue] {
        char name[32] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        threadName = QString::fromUtf8(name);
        // A socket notifier needs the thread's own event loop.
        auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, queue->context());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [&, queue] {
            char byte = 0;
            [[maybe_unused]] const auto n = ::read(fds[0], &byte, 1);
            notifiedOnQueue = queue->isCurrent() && QThread::currentThread() == queue->thread();
            notified = true;
        });
        QObject::connect(notifier, &QObject::destroyed, [&] { destroyedOn = QThread::currentThread(); });
        // A bounded wait on the main thread parks the queue; settle() knows it.
        hopped = MainQueue::instance().hop<int>(1s, [] { return 3; });
    });
    test::scheduler().settle();
    EXPECT_EQ(threadName, QStringLiteral("stream-io"));
    EXPECT_EQ(hopped, 3);
    EXPECT_FALSE(q->isCurrent());

    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return notified.load(); }));
    EXPECT_TRUE(notifiedOnQueue);

    QThread* thread = q->thread();
    q.reset(); // the thread ends; objects parented to its context die on it first
    EXPECT_EQ(destroyedOn.load(), thread);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace zv
