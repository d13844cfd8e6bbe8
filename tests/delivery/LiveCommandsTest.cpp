// Voice commands spoken during live delivery wait for the text before them.

#include "LiveFixture.h"

namespace zv::test {

using namespace Qt::StringLiterals;
using Outcome = live::DecisionOutcome;
using Resolution = live::CommandResolution;

class LiveCommands : public LiveFixture {
protected:
    void SetUp() override {
        LiveFixture::SetUp();
        coordinator = makeCoordinator();
        // Commands are judged against the field, not against the clipboard's restore.
        fakeOf<FakeDeliveryPaste>(*coordinator).on.settled = [] { return true; };
        fakeOf<FakeDeliveryCommands>(*coordinator).on.runProbed = [this](const EditCommandRequest& r) {
            executed << r.arguments.value(0);
            return r.arguments.value(0) == u"refuse"_s ? live::InlineResult::refused
                                                       : live::InlineResult::fieldChanged;
        };
    }
    std::optional<std::int64_t> decide(const QString& name,
                                       Resolution::Kind kind = Resolution::Kind::execute) {
        return coordinator->enqueueDecision(decision(
            [name, kind] {
                return kind == Resolution::Kind::execute
                           ? Resolution::execute(EditCommandRequest{EditCommandAction::undo, {name}})
                           : Resolution{kind, std::nullopt};
            },
            [this, name](Outcome o) {
                completions.push_back({name, o});
            }));
    }

    QStringList executed;
    std::vector<std::pair<QString, Outcome>> completions;
};

TEST_F(LiveCommands, DecisionsWaitForTheirPredecessorThenRunWithdrawOrRefuseInOrder) {
    coordinator->submitSegment(u"eins"_s, 0, false);
    runOut();
    // The page shows the next block 0.2 s after it fetched it.
    target->insertDelay = std::chrono::milliseconds(200);
    coordinator->submitSegment(u"zwei"_s, 1, false);
    const auto a = decide(u"a"_s);
    const auto b = decide(u"b"_s);
    const auto c = decide(u"refuse"_s);
    const auto d = decide(u"d"_s, Resolution::Kind::notCommand);
    EXPECT_EQ(a, 1) << "tokens count from one";
    ASSERT_TRUE(b && c && d);
    EXPECT_TRUE(coordinator->resolveDecision(*b));
    EXPECT_FALSE(coordinator->resolveDecision(*b)) << "already withdrawn";
    EXPECT_FALSE(coordinator->resolveDecision(99));
    runOut();
    EXPECT_EQ(value(), u"eins zwei"_s);
    EXPECT_TRUE(logged(u"cmd_predecessor_confirmed ms=200"_s));
    EXPECT_EQ(executed, (QStringList{u"a"_s, u"refuse"_s}));
    const std::vector<std::pair<QString, Outcome>> expected{{u"b"_s, Outcome::invalidated},
                                                            {u"a"_s, Outcome::consumed},
                                                            {u"refuse"_s, Outcome::consumed},
                                                            {u"d"_s, Outcome::notCommand}};
    EXPECT_EQ(completions, expected);
    // The changed field has no seam context any more: a period starts a record of its own.
    coordinator->submitSegment(u"."_s, 2, false);
    runOut();
    EXPECT_EQ(records.last(), u"record:."_s);
    EXPECT_TRUE(coordinator->finish(false).executedInlineCommand);
}

TEST_F(LiveCommands, UnconfirmedPredecessorHoldsACommandHalfASecondAtMost) {
    target->insertDelay = std::chrono::seconds(5); // the text never shows in time
    coordinator->submitSegment(u"eins"_s, 0, false);
    decide(u"a"_s);
    advance(0.45);
    EXPECT_TRUE(executed.isEmpty());
    advance(0.3);
    EXPECT_EQ(executed, QStringList{u"a"_s});
    EXPECT_TRUE(logged(u"cmd_predecessor_unconfirmed ms=500"_s));

    // Withdrawing the waiting head ends the wait; the stale poll does nothing.
    coordinator->submitSegment(u"zwei"_s, 1, false);
    advance(0.1);
    const auto e = decide(u"e"_s);
    ASSERT_TRUE(e);
    ASSERT_TRUE(coordinator->isBusy()) << "the decision waits for the text before it";
    EXPECT_TRUE(coordinator->resolveDecision(*e));
    EXPECT_FALSE(coordinator->isBusy());
    coordinator->submitSegment(u"drei"_s, 2, false);
    advance(1.0);
    EXPECT_EQ(executed, QStringList{u"a"_s});
    EXPECT_EQ(completions.back(), (std::pair{u"e"_s, Outcome::invalidated}));
}

TEST_F(LiveCommands, ImmediateDecisionsAndRefusalsOutsideTheQueue) {
    // Nothing delivered yet: no wait, no log line, and no token (it already ran).
    EXPECT_FALSE(decide(u"a"_s));
    EXPECT_EQ(executed, QStringList{u"a"_s});
    EXPECT_FALSE(logged(u"cmd_predecessor"_s));

    // Outside the queue only while nothing is in flight.
    fakeOf<FakeDeliveryPaste>(*coordinator).on.paste =
        [](const QString&, bool, bool, std::function<bool()>, std::function<void()>,
           std::function<std::optional<live::HandBack>()>) { return live::PasteStart::postedNow(); };
    coordinator->submitSegment(u"eins"_s, 0, false);
    EXPECT_FALSE(coordinator->executeCommandNow(EditCommandRequest{EditCommandAction::undo, {u"x"_s}}));
    EXPECT_EQ(executed, QStringList{u"a"_s});

    coordinator->cancel(false);
    bool answered = true;
    EXPECT_FALSE(
        coordinator->enqueueDecision(decision([] { return Resolution::consumedWithoutFieldAction(); },
                                              [&](bool consumed) { answered = consumed; })));
    EXPECT_FALSE(answered) << "a finished coordinator answers at once";
}

TEST_F(LiveCommands, CommandNowRunsWhenIdle) {
    coordinator->submitSegment(u"eins"_s, 0, false);
    runOut();
    EXPECT_TRUE(coordinator->executeCommandNow(EditCommandRequest{EditCommandAction::undo, {u"now"_s}}));
    EXPECT_EQ(executed, QStringList{u"now"_s});
    focusOtherApplication();
    EXPECT_FALSE(coordinator->executeCommandNow(EditCommandRequest{EditCommandAction::undo, {u"later"_s}}));
    EXPECT_EQ(coordinator->finish(false).endReason, live::EndReason::focusLost);
}

TEST_F(LiveCommands, ACommandThatWaitsForTheFieldHoldsTheQueueUntilItsResult) {
    QStringList pending;
    fakeOf<FakeDeliveryCommands>(*coordinator).on.runProbed = [&](const EditCommandRequest& r) {
        pending << r.arguments.value(0);
        return live::InlineResult::running;
    };
    decide(u"a"_s);
    coordinator->submitSegment(u"danach"_s, 0, false);
    runOut();
    EXPECT_EQ(pending, QStringList{u"a"_s});
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(value(), QString()) << "the text after the command waits for it";
    EXPECT_FALSE(coordinator->isIdle());
    EXPECT_FALSE(coordinator->executeCommandNow(EditCommandRequest{EditCommandAction::undo, {u"b"_s}}));

    coordinator->commandFinished(live::InlineResult::fieldChanged);
    runOut();
    const std::vector<std::pair<QString, Outcome>> expected{{u"a"_s, Outcome::consumed}};
    EXPECT_EQ(completions, expected);
    EXPECT_EQ(value(), u"danach"_s);
    coordinator->commandFinished(live::InlineResult::refused);
    EXPECT_EQ(completions.size(), 1u) << "a result without a running command changes nothing";
    EXPECT_TRUE(coordinator->finish(false).executedInlineCommand);
}

} // namespace zv::test
