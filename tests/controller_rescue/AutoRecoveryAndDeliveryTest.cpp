#include "controller/DictationPipeline.h"
#include "rescue/AutoRecoveryPolicy.h"
#include "session/RescueDelivery.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AutoRecoveryAndDeliveryTest {

using namespace std::chrono_literals;
using Cause = TelemetryEvent::RescueCause;
using Failure = TelemetryEvent::RescueFailure;

std::vector<QString> texts(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    for (const char* t : list)
        out.push_back(QString::fromUtf8(t));
    return out;
}

// The rescue work of a test: waits until the test finishes `gate`, then yields `value`.
Task<int> workUntil(std::shared_ptr<PendingWork> gate, int value) {
    const bool opened = co_await PendingWork::wait(gate);
    co_return opened ? value : -1;
}

Task<> backgroundInto(std::shared_ptr<std::vector<QString>> log, int value) {
    log->push_back(QStringLiteral("background %1").arg(value));
    co_return;
}

struct DeliveryRun {
    std::shared_ptr<RescueDelivery> delivery = std::make_shared<RescueDelivery>();
    std::shared_ptr<PendingWork> gate = std::make_shared<PendingWork>();
    std::shared_ptr<std::vector<QString>> log = std::make_shared<std::vector<QString>>();

    DeliveryRun() {
        QObject::connect(delivery.get(), &RescueDelivery::deferred,
                         [log = log] { log->push_back(QStringLiteral("deferred")); });
        QObject::connect(delivery.get(), &RescueDelivery::cancelled,
                         [log = log] { log->push_back(QStringLiteral("cancelled")); });
        std::weak_ptr<RescueDelivery> weak = delivery;
        delivery->timer = Scheduler::current().after(MainQueue::instance(), 8s, [weak] {
            if (auto d = weak.lock())
                d->deferToBackground();
        });
        RescueDelivery::start<int>(
            delivery, [gate = gate] { return workUntil(gate, 7); },
            [log = log](int v) { log->push_back(QStringLiteral("foreground %1").arg(v)); },
            [log = log](int v) { return backgroundInto(log, v); },
            [log = log] { log->push_back(QStringLiteral("closed")); });
    }
    std::vector<QString> events() const { return *log; }
};

} // namespace detail_AutoRecoveryAndDeliveryTest

using detail_AutoRecoveryAndDeliveryTest::Cause;
using detail_AutoRecoveryAndDeliveryTest::DeliveryRun;
using detail_AutoRecoveryAndDeliveryTest::Failure;
using detail_AutoRecoveryAndDeliveryTest::texts;

TEST(AutoRecoveryPolicyTest, NotesOnlyFailuresThatMayPass) {
    using namespace std::chrono_literals;
    struct Case {
        std::optional<Failure> failure;
        bool noted;
    };
    for (const Case& c :
         {Case{Failure{Cause::network, {}}, true}, Case{Failure{Cause::uploadTimeout, {}}, true},
          Case{Failure{Cause::server, 503}, true}, Case{Failure{Cause::server, 500}, true},
          Case{Failure{Cause::server, 499}, false}, Case{Failure{Cause::server, {}}, false},
          Case{Failure{Cause::resultTimeout, {}}, false}, Case{Failure{Cause::rate, {}}, false},
          Case{Failure{Cause::short_, {}}, false}, Case{std::nullopt, false}}) {
        SCOPED_TRACE(c.failure ? int(c.failure->cause) * 1000 + int(c.failure->status.value_or(0)) : -1);
        AutoRecoveryPolicy policy;
        policy.note(QStringLiteral("/a"), c.failure);
        policy.note(QStringLiteral("/a"), c.failure);
        EXPECT_EQ(policy.pending.size(), c.noted ? 1u : 0u);
    }
}

TEST(AutoRecoveryPolicyTest, ChoosesTheOldestReadyRecordingAndNothingWhileOneIsBusy) {
    using namespace std::chrono_literals;
    using P = AutoRecoveryPolicy;
    const WallTime t0 = WallTime(std::chrono::seconds(1000));
    P policy;
    for (const char* url : {"/new", "/gone", "/old", "/busy", "/same"})
        policy.note(QString::fromLatin1(url), Failure{Cause::network, {}});
    std::map<QString, P::Availability> availability = {
        {QStringLiteral("/new"), P::Ready{QStringLiteral("N"), t0 + 5s}},
        {QStringLiteral("/gone"), P::Gone{}},
        {QStringLiteral("/old"), P::Ready{QStringLiteral("O"), t0}},
        {QStringLiteral("/busy"), P::Busy{}},
        {QStringLiteral("/same"), P::Ready{QStringLiteral("S"), t0}},
    };
    auto ask = [&](const QString& url) { return availability.at(url); };

    EXPECT_FALSE(policy.next(ask)) << "nothing before a proof";
    EXPECT_EQ(policy.pending.size(), 5u);
    policy.proven = true;
    EXPECT_FALSE(policy.next(ask)) << "a busy recording holds every attempt back";
    EXPECT_EQ(policy.pending, texts({"/new", "/old", "/busy", "/same"})) << "gone ones drop out";

    availability[QStringLiteral("/busy")] = P::Gone{};
    const auto chosen = policy.next(ask);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, std::pair(QStringLiteral("/old"), QStringLiteral("O")))
        << "on equal dates the earlier note";
    policy.remove(QStringLiteral("/old"));
    EXPECT_EQ(policy.next(ask)->first, QStringLiteral("/same"));
}

TEST(RescueDeliveryTest, WorkWithinTheBudgetGoesToTheForegroundOnly) {
    using namespace std::chrono_literals;
    DeliveryRun run;
    test::scheduler().advance(std::chrono::seconds(3));
    run.gate->finish();
    test::scheduler().settle();
    EXPECT_EQ(run.events(), texts({"foreground 7", "closed"}));
    EXPECT_EQ(run.delivery->state, RescueDelivery::State::finished);
    EXPECT_FALSE(run.delivery->task);
    run.delivery->deferToBackground();
    test::scheduler().advance(std::chrono::seconds(10));
    EXPECT_EQ(run.events().size(), 2u) << "the budget timer was stopped";
}

TEST(RescueDeliveryTest, ABudgetThatRunsOutMovesTheResultToTheBackground) {
    using namespace std::chrono_literals;
    DeliveryRun run;
    test::scheduler().advance(std::chrono::seconds(8));
    run.delivery->deferToBackground(); // a second move does nothing
    EXPECT_EQ(run.events(), texts({"deferred"}));
    run.gate->finish();
    test::scheduler().settle();
    EXPECT_EQ(run.events(), texts({"deferred", "background 7", "closed"}));
    run.delivery->deferToBackground();
    EXPECT_EQ(run.delivery->state, RescueDelivery::State::finished);
}

TEST(RescueDeliveryTest, CancellingWhileTheWorkRunsDeliversNothingButStillCloses) {
    using namespace std::chrono_literals;
    DeliveryRun run;
    run.delivery->cancel();
    run.delivery->cancel();
    test::scheduler().settle();
    EXPECT_EQ(run.events(), texts({"cancelled", "closed"}));
    EXPECT_EQ(run.delivery->state, RescueDelivery::State::cancelled);
    test::scheduler().advance(std::chrono::seconds(10));
    EXPECT_EQ(run.events().size(), 2u);
}

TEST(RescueDeliveryTest, CancellingAFinishedDeliveryKeepsItFinishedAndReportsNoCancellation) {
    using namespace std::chrono_literals;
    DeliveryRun run;
    QObject::connect(run.delivery.get(), &RescueDelivery::cancelled,
                     [log = run.log] { log->push_back(QStringLiteral("cancelled")); });
    run.gate->finish();
    test::scheduler().settle();
    run.delivery->cancel();
    EXPECT_EQ(run.delivery->state, RescueDelivery::State::finished);
    EXPECT_EQ(run.events(), texts({"foreground 7", "closed"}));
}

TEST(RescueDeadlineRace, TheFirstToFinishDecides) {
    using namespace std::chrono_literals;
    struct Case {
        Duration work;
        std::optional<QString> answer;
    };
    for (const Case& c :
         {Case{std::chrono::milliseconds(200), QStringLiteral("fertig")}, Case{2s, std::nullopt}}) {
        auto operation = std::make_shared<PendingWork>();
        auto value = std::make_shared<std::optional<QString>>();
        Scheduler::current().after(MainQueue::instance(), c.work, [operation, value] {
            *value = QStringLiteral("fertig");
            operation->finish();
        });
        auto answer = std::make_shared<std::optional<std::optional<QString>>>();
        TaskScope scope;
        struct Runner {
            static Task<> into(std::shared_ptr<std::optional<std::optional<QString>>> out,
                               std::shared_ptr<PendingWork> op, std::shared_ptr<std::optional<QString>> v) {
                *out = co_await RescueFlow::runWithDeadline(1.0, op, v);
            }
        };
        scope.start(Runner::into(answer, operation, value));
        test::scheduler().advance(3s);
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(**answer, c.answer);
    }
}

TEST(RescueFailureMapping, ServiceErrorsBecomeRescueCauses) {
    using namespace std::chrono_literals;
    using Kind = RescueError::Kind;
    struct Case {
        RescueError error;
        Failure failure;
    };
    for (const Case& c : {
             Case{RescueError::server(QStringLiteral("x"), 502), {Cause::server, 502}},
             Case{RescueError::transport(), {Cause::network, {}}},
             Case{RescueError::transport(503), {Cause::server, 503}},
             Case{RescueError::limit(QStringLiteral("rescue_rate_limited"), 30), {Cause::rate, {}}},
             Case{RescueError::of(Kind::Provider), {Cause::provider, {}}},
             Case{RescueError::of(Kind::UploadTimeout), {Cause::uploadTimeout, {}}},
             Case{RescueError::of(Kind::Timeout), {Cause::resultTimeout, {}}},
             Case{RescueError::of(Kind::LineTimeout), {Cause::network, {}}},
             Case{RescueError::of(Kind::NoText), {Cause::noText, {}}},
             Case{RescueError::of(Kind::TooLarge), {Cause::tooLarge, {}}},
             Case{RescueError::of(Kind::Unauthorized), {Cause::server, 401}},
         }) {
        SCOPED_TRACE(describe(c.error).toStdString());
        EXPECT_EQ(RescueFlow::handleRescueRateLimit(c.error), c.failure);
    }
}

TEST(RescueSalvage, AShortMissingTailIsCoveredByTheSalvageText) {
    using namespace std::chrono_literals;
    const QString word = QStringLiteral("Hallo");
    EXPECT_TRUE(RescueFlow::rescueSalvageTextQualifies(true, 1.9, word));
    EXPECT_FALSE(RescueFlow::rescueSalvageTextQualifies(true, 2.0, word));
    EXPECT_TRUE(RescueFlow::rescueSalvageTextQualifies(true, std::nullopt, word));
    EXPECT_FALSE(RescueFlow::rescueSalvageTextQualifies(true, 0.5, QStringLiteral(" \n")));
    EXPECT_FALSE(RescueFlow::rescueSalvageTextQualifies(false, 0.5, word));
}

} // namespace zv
