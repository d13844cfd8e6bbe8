#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetryMilestones.h"
#include "diagnostics/ZVDiag.h"

#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "support/BufferTelemetryRoute.h"
#include "support/StoreFailureCounter.h"
#include "support/TelemetryRecorderFake.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace zv {

namespace detail_TelemetryRecordTest {

using E = TelemetryEvent;

struct RecordFixture : ::testing::Test {
    QString dir = test::makeTempDir(QStringLiteral("record"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(dir + QStringLiteral("/defaults"));
    std::shared_ptr<TelemetryBuffer> buffer = makeBuffer();
    std::atomic<int> idleFlushes{0};
    test::BufferTelemetryRoute telemetry{buffer, &idleFlushes};
    ZVDiag diag{makeConfig(), telemetry};

    std::shared_ptr<TelemetryBuffer> makeBuffer() {
        TelemetryBuffer::Config c;
        c.path = dir + QStringLiteral("/dq.sqlite");
        c.defaults = defaults;
        c.appVersion = QStringLiteral("1.0");
        return TelemetryBuffer::create(std::move(c), test::unheardStoreFailures());
    }
    ZVDiag::Config makeConfig() {
        ZVDiag::Config c;
        c.folder = dir;
        return c;
    }
    std::vector<TelemetryBuffer::Row> rows() {
        return buffer->sync([&] { return buffer->fetchEvents(100); }).value();
    }
    QString logText() {
        diag.waitForIo();
        QFile f(dir + QStringLiteral("/diag.log"));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

} // namespace detail_TelemetryRecordTest

using detail_TelemetryRecordTest::E;
using detail_TelemetryRecordTest::RecordFixture;

TEST_F(RecordFixture, RecordWritesReadableLineAndPackedRow) {
    TelemetryEnvelope envelope = TelemetryEnvelope::current();
    envelope.module = QStringLiteral("medical");
    int committed = 0;
    diag.record(E::MicDenied{});
    diag.record(E::HardBlock426{QStringLiteral("1.2"), QStringLiteral("unknown")}, envelope,
                [&] { ++committed; });
    buffer->sync([] {});
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].cat, 3);
    EXPECT_EQ(stored[0].code, 601);
    EXPECT_EQ(stored[0].fields, QString());
    EXPECT_EQ(stored[1].cat, 5);
    EXPECT_EQ(stored[1].fields, QStringLiteral("min=v_invalid;own=v1.2"));
    EXPECT_EQ(stored[1].envelope.module, QStringLiteral("medical"));
    EXPECT_EQ(stored[0].ts, 1767225600000); // the manual clock's 2026-01-01T00:00Z
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(idleFlushes.load(), 2);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("] auth.micDenied\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("] app.hardBlock426 min=_invalid own=1.2\n")));
}

TEST_F(RecordFixture, CountRaisesClientIssuesOnlyForItsSixCounters) {
    diag.count(TelemetryCounter::audioSilentBt);
    diag.count(TelemetryCounter::insertNoTarget);
    diag.count(TelemetryCounter::appStart);
    diag.count(TelemetryCounter::appStart);
    buffer->sync([] {});
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].code, 22);
    EXPECT_EQ(stored[0].fields, QStringLiteral("issue=saudio_silent_bt"));
    test::scheduler().advance(std::chrono::hours(24));
    const auto counters = buffer->sync([&] { return buffer->pendingCounters(); }).value();
    std::map<QString, std::int64_t> n;
    for (const auto& c : counters)
        n[c.name] = c.n;
    EXPECT_EQ(n, (std::map<QString, std::int64_t>{{QStringLiteral("app_start"), 2},
                                                  {QStringLiteral("audio_silent_bt"), 1},
                                                  {QStringLiteral("insert_no_target"), 1}}));
}

TEST_F(RecordFixture, DictationEndReachesTheObserverOnTheMainThread) {
    diag.record(E::DictationEnd{}); // no observer yet: only stored
    std::vector<bool> calls;
    QObject::connect(&diag, &ZVDiag::dictationEnded, [&](const TelemetryEvent& e) {
        calls.push_back(MainQueue::instance().isCurrent() && e.isDictationEnd());
    });
    diag.record(E::DictationEnd{});
    diag.record(E::MicDenied{});
    test::scheduler().settle();
    EXPECT_EQ(calls, std::vector<bool>{true});
    buffer->sync([] {});
    EXPECT_EQ(rows().size(), 3u);
}

TEST_F(RecordFixture, WithoutBufferTheEventIsDroppedAfterItsLogLine) {
    buffer.reset();
    bool dropped = false;
    diag.record(E::UncleanExit{}, std::nullopt, {}, [&] { dropped = true; });
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(logText().contains(QStringLiteral("app.uncleanExit")));
}

TEST_F(RecordFixture, MilestonesAreReportedOnceAndRetriedAfterALostRow) {
    bool failNext = false;
    test::TelemetryRecorderFake recorder([&](const TelemetryEvent& event,
                                             const std::optional<TelemetryEnvelope>& env,
                                             std::function<void()> committed, std::function<void()> dropped) {
        if (failNext)
            return dropped();
        diag.record(event, env, std::move(committed), std::move(dropped));
    });
    TelemetryMilestones milestones(defaults, recorder);
    const QString key = QLatin1String(TelemetryMilestones::kFirstDictation);
    EXPECT_TRUE(milestones.reportOnce(E::MsFirstDictationOk{}, key));
    EXPECT_FALSE(milestones.reportOnce(E::MsFirstDictationOk{}, key)); // still in flight
    buffer->sync([] {});
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(defaults->stringListValue(QLatin1String(TelemetryMilestones::kListKey)), QStringList{key});

    const QString step = TelemetryMilestones::onboardingKey(rawValue(E::OnboardingStep::micTest));
    EXPECT_EQ(step, QStringLiteral("onboard.micTest"));
    failNext = true;
    EXPECT_TRUE(milestones.reportOnce(E::MsOnboardStep{E::OnboardingStep::micTest}, step));
    failNext = false;
    EXPECT_TRUE(milestones.reportOnce(E::MsOnboardStep{E::OnboardingStep::micTest}, step));
    buffer->sync([] {});
    EXPECT_EQ(defaults->stringListValue(QLatin1String(TelemetryMilestones::kListKey)),
              (QStringList{key, step}));

    // A later run reads the stored list.
    test::TelemetryRecorderFake failing([&](auto&&...) { ADD_FAILURE() << "reported again"; });
    TelemetryMilestones nextRun(defaults, failing);
    EXPECT_FALSE(nextRun.reportOnce(E::MsFirstDictationOk{}, key));
}

TEST(TelemetryMilestonesRace, ConcurrentReportersHandOnOneEventPerKeyAndKeepEveryKey) {
    const QString dir = test::makeTempDir(QStringLiteral("milestones"));
    auto defaults = std::make_shared<UserDefaults>(dir + QStringLiteral("/defaults"));
    std::mutex mutex;
    std::map<QString, int> handedOn;
    std::vector<std::function<void()>> pending; // rows still on their way to the buffer
    test::TelemetryRecorderFake recorder([&](const TelemetryEvent& event,
                                             const std::optional<TelemetryEnvelope>&,
                                             std::function<void()> committed, std::function<void()>) {
        std::lock_guard lock(mutex);
        ++handedOn[rawValue(std::get<E::MsOnboardStep>(event.payload).step)];
        pending.push_back(std::move(committed));
    });
    TelemetryMilestones milestones(defaults, recorder);
    const std::vector<E::OnboardingStep> steps{E::OnboardingStep::permissions,   E::OnboardingStep::micTest,
                                               E::OnboardingStep::language2,     E::OnboardingStep::powerKey,
                                               E::OnboardingStep::demoDictation, E::OnboardingStep::finish};
    auto onThreads = [](int count, const std::function<void(int)>& work) {
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back(work, t);
        for (auto& t : threads)
            t.join();
    };
    std::atomic<int> accepted{0};
    onThreads(6, [&](int t) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const auto step = steps[(i + std::size_t(t)) % steps.size()];
            if (milestones.reportOnce(E::MsOnboardStep{step},
                                      TelemetryMilestones::onboardingKey(rawValue(step))))
                ++accepted;
        }
    });
    EXPECT_EQ(accepted.load(), int(steps.size()));
    for (const auto step : steps)
        EXPECT_EQ(handedOn[rawValue(step)], 1) << rawValue(step).toStdString();

    // The rows are stored at the same time: no completion may lose another's list entry.
    ASSERT_EQ(pending.size(), steps.size());
    onThreads(int(pending.size()), [&](int t) { pending[std::size_t(t)](); });
    QStringList stored = defaults->stringListValue(QLatin1String(TelemetryMilestones::kListKey)).value();
    EXPECT_EQ(stored.size(), qsizetype(steps.size()));
}

} // namespace zv
