#include "stream/LiveEpochLedger.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_LiveEpochLedgerTest {

using State = LiveEpochLedger::SegmentState;

LiveEpochLedger ledger(std::initializer_list<std::pair<qint64, State>> pieces) {
    LiveEpochLedger l;
    for (auto [seq, state] : pieces) {
        EXPECT_TRUE(l.record(seq, QStringLiteral("t%1").arg(seq), QStringLiteral("r%1").arg(seq)));
        l.setState(seq, state);
    }
    return l;
}

} // namespace detail_LiveEpochLedgerTest

TEST(LiveEpochLedger, RecordRefusesRepeatedAndOlderNumbers) {
    LiveEpochLedger l;
    EXPECT_TRUE(l.record(5, QStringLiteral("a"), {}));
    EXPECT_FALSE(l.record(5, QStringLiteral("b"), {}));
    EXPECT_FALSE(l.record(3, QStringLiteral("c"), {}));
    EXPECT_EQ(l.entries().size(), 1u);
    EXPECT_EQ(l.lastSeq(), 5);
    EXPECT_TRUE(l.record(6, QStringLiteral("d"), {}));
    LiveEpochLedger negative;
    EXPECT_TRUE(negative.record(-4, {}, {}));
}

TEST(LiveEpochLedger, EpochMustNameTheOldestDueKeptPieces) {
    using detail_LiveEpochLedgerTest::State;
    auto l = detail_LiveEpochLedgerTest::ledger(
        {{1, State::Keep}, {2, State::Keep}, {3, State::Barrier}, {4, State::Keep}});
    EXPECT_FALSE(l.acceptEpoch(1, {2}));
    EXPECT_FALSE(l.acceptEpoch(1, {1, 2, 4}));
    EXPECT_FALSE(l.acceptEpoch(1, {}));
    EXPECT_FALSE(l.lastEpochId());
    EXPECT_TRUE(l.acceptEpoch(1, {1, 2}));
    EXPECT_TRUE(l.entries()[0].frameReceived && l.entries()[1].frameReceived);
    EXPECT_FALSE(l.acceptEpoch(5, {4})); // the barrier stops the walk
    EXPECT_EQ(l.lastEpochId(), 1);       // a refusal changes nothing
    l.setState(3, State::Consumed);
    EXPECT_FALSE(l.acceptEpoch(1, {4})); // not newer than the accepted one
    EXPECT_TRUE(l.acceptEpoch(2, {4}));  // smaller than the refused 5, still fine

    auto open = detail_LiveEpochLedgerTest::ledger({{1, State::Open}, {2, State::Keep}});
    EXPECT_FALSE(open.acceptEpoch(1, {1}));
    EXPECT_FALSE(open.acceptEpoch(1, {2}));
}

TEST(LiveEpochLedger, FallbackPlanSplitsAtBarriers) {
    using detail_LiveEpochLedgerTest::State;
    using Text = LiveEpochLedger::TextStep;
    using Barrier = LiveEpochLedger::BarrierStep;
    auto l = detail_LiveEpochLedgerTest::ledger({{1, State::Keep},
                                                 {2, State::Keep},
                                                 {3, State::Open},
                                                 {4, State::Barrier},
                                                 {5, State::Keep},
                                                 {6, State::Consumed},
                                                 {7, State::Barrier}});
    ASSERT_TRUE(l.acceptEpoch(1, {1}));
    const std::vector<LiveEpochLedger::FallbackStep> expected{
        Text{{QStringLiteral("t2"), QStringLiteral("t3")}},
        Barrier{4, QStringLiteral("t4"), QStringLiteral("r4")}, Text{{QStringLiteral("t5")}},
        Barrier{7, QStringLiteral("t7"), QStringLiteral("r7")}};
    EXPECT_EQ(l.fallbackPlan(), expected);
    l.markConfirmed({1, 2, 3, 4, 5, 6, 7, 9});
    EXPECT_TRUE(l.fallbackPlan().empty());
    EXPECT_EQ(l.pendingCount(), 0);
}

TEST(LiveEpochLedger, PendingCountAndKeptRawText) {
    LiveEpochLedger l;
    l.record(1, QStringLiteral("Grüße"), QStringLiteral("Grüße"));
    l.record(2, QStringLiteral(", ja"), QStringLiteral(", ja"));
    l.record(3, QStringLiteral("weg"), QStringLiteral("weg"));
    l.setState(1, LiveEpochLedger::SegmentState::Keep);
    l.setState(2, LiveEpochLedger::SegmentState::Keep);
    l.setState(3, LiveEpochLedger::SegmentState::Consumed);
    EXPECT_EQ(l.pendingCount(), 5 + 4);
    l.markConfirmed({2});
    EXPECT_EQ(l.pendingCount(), 5);
    EXPECT_EQ(l.keptRawText(), QStringLiteral("Grüße, ja"));
}

TEST(LiveEpochLedger, JoinTextsFollowsTheSeamRule) {
    struct Case {
        QStringList pieces;
        QString joined;
    };
    const Case cases[] = {
        {{QStringLiteral("Hallo"), QStringLiteral("Welt")}, QStringLiteral("Hallo Welt")},
        {{QStringLiteral("Hallo"), QStringLiteral(", Welt"), QStringLiteral(".")},
         QStringLiteral("Hallo, Welt.")},
        {{QStringLiteral("Text ("), QStringLiteral("Klammer")}, QStringLiteral("Text (Klammer")},
        {{QStringLiteral("a "), QStringLiteral("b")}, QStringLiteral("a b")},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a b")},
        {{QStringLiteral("\u201E"), QStringLiteral("Zitat"), QStringLiteral("\u2019s")},
         QStringLiteral("\u201EZitat\u2019s")},
        {{QString(), QString()}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveEpochLedger::joinTexts(c.pieces), c.joined) << c.pieces.join(u'|').toStdString();
}

} // namespace zv
