// Foundation rules that need a process of their own: what happens before the application
// object exists, the shutdown of every queue, and counting allocations and frees on a thread
// (this program replaces operator new and delete).

#include "foundation/DispatchQueue.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/SnapshotMailbox.h"
#include "foundation/SpscHandoff.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace zv::detail_ProcessTest {
thread_local bool countingAllocations = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t frees = 0;

void* allocate(std::size_t size) {
    if (countingAllocations)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void release(void* p) {
    if (countingAllocations && p)
        ++frees;
    std::free(p);
}

std::mutex mutex;
std::vector<int> ran; // jobs of the main queue, in the order they ran
void record(int job) {
    std::lock_guard lock(mutex);
    ran.push_back(job);
}
std::vector<int> ranSoFar() {
    std::lock_guard lock(mutex);
    return ran;
}
} // namespace zv::detail_ProcessTest

void* operator new(std::size_t size) {
    return zv::detail_ProcessTest::allocate(size);
}
void* operator new[](std::size_t size) {
    return zv::detail_ProcessTest::allocate(size);
}
void operator delete(void* p) noexcept {
    zv::detail_ProcessTest::release(p);
}
void operator delete[](void* p) noexcept {
    zv::detail_ProcessTest::release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    zv::detail_ProcessTest::release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    zv::detail_ProcessTest::release(p);
}

namespace zv {

TEST(MainQueue, PostsMadeBeforeTheApplicationExistsRunOnceItsLoopStarts) {
    using detail_ProcessTest::ranSoFar;
    EXPECT_TRUE(ranSoFar().empty()); // the application exists, but its loop has not run
    MainQueue::instance().post([] {
        detail_ProcessTest::record(3);
        QCoreApplication::quit();
    });
    // A real-time backstop so a lost post fails the test instead of hanging it.
    QTimer::singleShot(std::chrono::seconds(10), [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(ranSoFar(), (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueue, ShutdownAllRunsPendingJobsOfEveryQueueThenRefusesPosts) {
    auto plain = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.plain"));
    auto loop = EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.loop"));
    std::atomic<int> plainRan{0}, loopRan{0};
    std::atomic<QThread*> childDiedOn{nullptr};
    loop->post([&, context = loop->context()] {
        auto* child = new QObject(context);
        QObject::connect(child, &QObject::destroyed, [&] { childDiedOn = QThread::currentThread(); });
    });
    for (int i = 0; i < 100; ++i) {
        plain->post([&] { ++plainRan; });
        loop->post([&] { ++loopRan; });
    }
    DispatchQueue::shutdownAll();
    EXPECT_EQ(plainRan, 100);
    EXPECT_EQ(loopRan, 100);
    EXPECT_TRUE(loop->thread()->isFinished());
    EXPECT_EQ(childDiedOn.load(), loop->thread());
    plain->post([&] { ++plainRan; });
    loop->post([&] { ++loopRan; });
    EXPECT_EQ(plainRan, 100);
    EXPECT_EQ(loopRan, 100);
}

TEST(SpscHandoff, PushAndPopNeitherAllocateNorLoseOrReorderSamples) {
    // 20 ms blocks of 16 kHz mono, through a hand-off of one second, from a producer thread
    // (the audio callback) to a consumer thread.
    constexpr std::size_t kBlock = 320;
    constexpr int kBlocks = 2000;
    SpscHandoff<std::int16_t> handoff(16000);
    std::size_t producerAllocations = 0, consumerAllocations = 0;
    bool inOrder = true;
    std::size_t received = 0;

    std::thread producer([&] {
        std::array<std::int16_t, kBlock> block{};
        std::int16_t next = 0;
        detail_ProcessTest::countingAllocations = true;
        for (int b = 0; b < kBlocks; ++b) {
            for (auto& s : block)
                s = next++;
            std::size_t sent = 0;
            while (sent < kBlock) // a real callback would drop; here the consumer catches up
                sent += handoff.push(std::span<const std::int16_t>(block).subspan(sent));
        }
        detail_ProcessTest::countingAllocations = false;
        producerAllocations = detail_ProcessTest::allocations;
    });
    std::thread consumer([&] {
        std::array<std::int16_t, kBlock> block{};
        std::int16_t expected = 0;
        detail_ProcessTest::countingAllocations = true;
        while (received < kBlock * kBlocks) {
            const std::size_t n = handoff.pop(std::span<std::int16_t>(block));
            for (std::size_t i = 0; i < n; ++i)
                inOrder = inOrder && block[i] == expected++;
            received += n;
            if (n == 0)
                std::this_thread::yield();
        }
        detail_ProcessTest::countingAllocations = false;
        consumerAllocations = detail_ProcessTest::allocations;
    });
    producer.join();
    consumer.join();
    EXPECT_EQ(producerAllocations, 0u);
    EXPECT_EQ(consumerAllocations, 0u);
    EXPECT_EQ(received, kBlock * kBlocks);
    EXPECT_TRUE(inOrder);

    // Full: push takes what fits and says so; single items too.
    SpscHandoff<float> small(4);
    const float six[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(small.push(std::span<const float>(six)), 4u);
    EXPECT_FALSE(small.push(7.0f));
    float out = 0;
    EXPECT_TRUE(small.pop(out));
    EXPECT_EQ(out, 1.0f);
    EXPECT_EQ(small.readAvailable(), 3u);
}

namespace detail_ProcessTest {
// A value that counts its living copies and shows a torn read: both halves always agree.
struct Counted {
    static inline std::atomic<int> living{0};
    std::int64_t first = 0;
    std::array<std::int64_t, 15> rest{};
    explicit Counted(std::int64_t v) : first(v) {
        rest.fill(v);
        ++living;
    }
    Counted(const Counted& other) : first(other.first), rest(other.rest) { ++living; }
    Counted(Counted&& other) noexcept : first(other.first), rest(other.rest) { ++living; }
    ~Counted() { --living; }
    bool whole() const {
        return std::all_of(rest.begin(), rest.end(), [this](std::int64_t v) { return v == first; });
    }
};
} // namespace detail_ProcessTest

// The key tap's reader of the shortcuts: it sees each writer's newest value, whole and in order,
// and never allocates or frees; what it holds stays put until it reads again; nothing published is
// leaked or freed twice.
TEST(SnapshotMailbox, TheReaderSeesNewestWholeValuesWithoutAllocatingOrFreeing) {
    using detail_ProcessTest::Counted;
    {
        SnapshotMailbox<Counted> box(Counted(0));
        EXPECT_EQ(box.held().first, 0);
        EXPECT_EQ(box.read().first, 0);
        box.publish(Counted(1));
        box.publish(Counted(2)); // 1 was never read: it goes at once
        EXPECT_EQ(Counted::living, 2);
        EXPECT_EQ(box.read().first, 2);
        box.publish(Counted(3)); // frees 0, handed back by the read of 2
        EXPECT_EQ(Counted::living, 2);
        EXPECT_EQ(box.held().first, 2); // what the reader took, not the fresh 3
        EXPECT_EQ(box.read().first, 3);
        EXPECT_EQ(box.held().first, 3);
        box.publish(Counted(4)); // frees 2
        EXPECT_EQ(Counted::living, 2);

        constexpr std::int64_t kValues = 200'000;
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (std::int64_t v = 5; v <= kValues; ++v)
                box.publish(Counted(v));
            done = true;
        });
        bool whole = true;
        bool inOrder = true;
        std::int64_t last = 0;
        std::size_t reads = 0;
        std::size_t allocated = 0;
        std::size_t freed = 0;
        std::thread reader([&] {
            detail_ProcessTest::countingAllocations = true;
            for (bool finished = false; !finished;) {
                finished = done; // one more read after the last publish
                const Counted& value = box.read();
                whole = whole && value.whole();
                inOrder = inOrder && value.first >= last;
                last = value.first;
                ++reads;
            }
            detail_ProcessTest::countingAllocations = false;
            allocated = detail_ProcessTest::allocations;
            freed = detail_ProcessTest::frees;
        });
        writer.join();
        reader.join();
        EXPECT_TRUE(whole);
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(last, kValues);
        EXPECT_GT(reads, 0u);
        EXPECT_EQ(allocated, 0u);
        EXPECT_EQ(freed, 0u);
        EXPECT_EQ(Counted::living, 2); // the reader's value, and the one waiting or handed back
    }
    EXPECT_EQ(Counted::living, 0);
}

} // namespace zv

int main(int argc, char** argv) {
    // Posted before the application object exists, from this thread and from another.
    zv::MainQueue::instance().post([] { zv::detail_ProcessTest::record(1); });
    std::thread([] { zv::MainQueue::instance().post([] { zv::detail_ProcessTest::record(2); }); }).join();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    zv::DispatchQueue::shutdownAll();
    return result;
}
