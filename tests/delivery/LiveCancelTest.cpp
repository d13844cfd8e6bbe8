// Cancelling live delivery in each of its waiting phases.

#include "LiveFixture.h"
#include "support/StartFieldHoldFake.h"

namespace zv::test {

using namespace Qt::StringLiterals;
using Done = live::DeliveryOutcome;

class LiveCancel : public LiveFixture {
protected:
    // A paste path whose fetch the test reports by hand.
    void holdPastes() {
        fakeOf<FakeDeliveryPaste>(*coordinator).on.paste =
            [this](const QString&, bool, bool isEndSpace, std::function<bool()>,
                   std::function<void()> onFetched, std::function<std::optional<live::HandBack>()>) {
                fetch = std::move(onFetched);
                lastWasEndSpace = isEndSpace;
                return live::PasteStart::postedNow();
            };
    }
    std::function<void()> fetch;
    bool lastWasEndSpace = false;
};

TEST_F(LiveCancel, WhileAPasteIsOutstandingTheTextGoesToTheRescueOnce) {
    coordinator = makeCoordinator();
    holdPastes();
    coordinator->submitSegment(u"eins"_s, 0, false);
    coordinator->submitSegment(u"zwei"_s, 1, false);
    coordinator->cancel(true);
    EXPECT_EQ(rescues, QStringList{u"eins zwei"_s});
    EXPECT_TRUE(rescueUnconfirmed);
    EXPECT_EQ(outcomes, std::vector{Done::cancelled});
    EXPECT_EQ(ends.back().detail.card, TelemetryEvent::CardCause::interrupted);
    fetch(); // late
    advance(3.0);
    coordinator->cancel(true);
    EXPECT_EQ(rescues.size(), 1);
    EXPECT_EQ(outcomes.size(), 1U);
    EXPECT_EQ(paste.pastes(), 0);
}

TEST_F(LiveCancel, WithoutRecoveryLiveWorkIsAbandonedButALoneEndSpaceIsNot) {
    coordinator = makeCoordinator();
    holdPastes();
    coordinator->submitSegment(u"eins"_s, 0, false);
    coordinator->cancel(false);
    EXPECT_EQ(outcomes, std::vector{Done::cancelled});
    EXPECT_TRUE(ends.back().deliveryAbandoned);
    EXPECT_TRUE(rescues.isEmpty());

    outcomes.clear();
    coordinator = makeCoordinator();
    holdPastes();
    coordinator->submitSegment(u"eins"_s, 0, false);
    fetch();
    coordinator->finish(true);
    ASSERT_TRUE(lastWasEndSpace) << "the end space is in flight";
    coordinator->cancel(false);
    EXPECT_EQ(outcomes, std::vector{Done::cancelled});
    EXPECT_FALSE(ends.back().deliveryAbandoned);
}

TEST_F(LiveCancel, LateChecksOfAnOpenAcceptanceWindowOrPredecessorWaitDoNothing) {
    coordinator = makeCoordinator();
    holdPastes();
    int observed = 0;
    fakeOf<FakeDeliveryPaste>(*coordinator).on.acceptanceProbe = [&](const QString&) {
        return probe([&](Duration) {
            ++observed;
            return live::AcceptanceProbe::Observation::unchanged;
        });
    };
    coordinator->submitSegment(u"eins"_s, 0, false);
    fetch();
    advance(0.05);
    EXPECT_EQ(observed, 1);
    coordinator->cancel(false);
    advance(1.0);
    EXPECT_EQ(observed, 1);
    EXPECT_FALSE(logged(u"live_paste_not_accepted"_s));

    coordinator = makeCoordinator();
    fakeOf<FakeDeliveryPaste>(*coordinator).on.settled = [] { return true; };
    target->insertDelay = std::chrono::seconds(5);
    std::vector<live::DecisionOutcome> decided;
    int resolved = 0;
    coordinator->submitSegment(u"zwei"_s, 0, false);
    coordinator->enqueueDecision(decision(
        [&] {
            ++resolved;
            return live::CommandResolution::consumedWithoutFieldAction();
        },
        [&](live::DecisionOutcome o) { decided.push_back(o); }));
    advance(0.2);
    ASSERT_TRUE(decided.empty()) << "the decision waits for the text before it";
    ASSERT_TRUE(coordinator->isBusy());
    coordinator->cancel(false);
    EXPECT_EQ(decided, std::vector{live::DecisionOutcome::notCommand});
    advance(1.0);
    EXPECT_EQ(resolved, 0);
    EXPECT_FALSE(logged(u"cmd_predecessor_"_s));
}

TEST_F(LiveCancel, DuringTheStartFieldReturnTheReturnIsAbandoned) {
    coordinator = makeCoordinator();
    int cancelled = 0;
    std::function<void(bool)> restored;
    auto action = std::make_shared<StartFieldHoldFake>();
    action->onRestore = [&](std::function<void(bool)> done) { restored = std::move(done); };
    action->onGate = [] { return true; };
    action->onCancel = [&] { ++cancelled; };
    action->onCheck = [] { return std::optional(StartFieldCheck::ok); };
    coordinator->setStartFieldReturn(action);
    coordinator->submitSegment(u"eins"_s, 0, false);
    runOut();
    focusOtherApplication();
    coordinator->submitSegment(u"zwei"_s, 1, false);
    EXPECT_TRUE(coordinator->finish(false).startFieldPending);
    ASSERT_TRUE(restored);
    EXPECT_TRUE(coordinator->isBusy()) << "the return is under way";
    coordinator->cancel(true);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(rescues, QStringList{u"zwei"_s});
    restored(true); // too late
    EXPECT_EQ(desktop->value(field), u"eins"_s);
    ASSERT_EQ(outcomes, std::vector{Done::cancelled});
    EXPECT_EQ(ends.back().detail.card, TelemetryEvent::CardCause::returnCancelled);
}

TEST_F(LiveCancel, RefusedReturnEndsWithTheCollectedTextInTheRescue) {
    coordinator = makeCoordinator();
    auto action = std::make_shared<StartFieldHoldFake>();
    action->onRestore = [](std::function<void(bool)> done) { done(false); };
    action->onCheck = [] { return std::optional(StartFieldCheck::focusElsewhere); };
    coordinator->setStartFieldReturn(action);
    coordinator->submitSegment(u"eins"_s, 0, false);
    runOut();
    focusOtherApplication();
    coordinator->submitSegment(u"zwei"_s, 1, false);
    coordinator->finish(false);
    EXPECT_TRUE(logged(u"start_field_refused"_s));
    EXPECT_EQ(rescues, QStringList{u"zwei"_s});
    ASSERT_EQ(outcomes, std::vector{Done::completed});
    const auto detail = ends.back().detail;
    EXPECT_EQ(detail.card, TelemetryEvent::CardCause::returnFailed);
    EXPECT_EQ(detail.check, TelemetryEvent::ReturnCheck::focusElsewhere);
}

} // namespace zv::test
