#include "paste/ClipboardPolicy.h"

#include <gtest/gtest.h>

namespace zv::detail_ClipboardPolicyTest {

using namespace Qt::StringLiterals;

TEST(ClipboardEcho, KeepsTheFourNewestTextsOfTheLastTwoSeconds) {
    ClipboardEcho echo;
    for (int i = 0; i < 5; ++i)
        echo.remember(QString::number(i), 10.0 + 0.1 * i);
    ASSERT_EQ(echo.texts.size(), 4U);
    EXPECT_EQ(echo.texts.front().text, u"1"_s);
    EXPECT_EQ(echo.texts.back().text, u"4"_s);

    echo.remember(u"spät"_s, 12.9);
    ASSERT_EQ(echo.texts.size(), 1U);
    EXPECT_EQ(echo.texts.front(), (ClipboardEcho::Entry{u"spät"_s, 12.9}));

    echo.remember(u"a\r\nb"_s, 13.0);
    EXPECT_EQ(echo.texts.back().text, u"a\nb"_s);
    EXPECT_TRUE(echo.contains(u"a\r\nb"_s, 13.0));
}

// A text remembered long ago is not an echo any more, even while no newer insertion has pruned
// the list: a user copy that equals an older dictation stays the user's.
TEST(ClipboardEcho, ReadingHonoursTheWindow) {
    ClipboardEcho echo;
    echo.remember(u"Hallo"_s, 100.0);
    EXPECT_TRUE(echo.contains(u"Hallo"_s, 102.0));
    EXPECT_FALSE(echo.contains(u"Hallo"_s, 102.5));
    EXPECT_FALSE(echo.contains(u"anders"_s, 100.5));
}

TEST(ClipboardSettlePolicy, SettledTable) {
    struct Case {
        const char* name;
        bool rewriter;
        std::optional<double> echoAt;
        std::optional<double> foreignAt;
        bool fullCap;
        double now;
        bool settled;
    };
    // Own write at 10.0 with change count 5.
    const Case cases[] = {
        {"no rewriter: settled at once", false, {}, {}, false, 10.0, true},
        {"rewriter, echo 0.05 s ago", true, 10.1, 10.1, false, 10.15, false},
        {"rewriter, 0.08 s after the echo", true, 10.1, 10.1, false, 10.18, true},
        {"later foreign change counts", true, 10.1, 10.2, false, 10.25, false},
        {"rewriter, no echo, 0.99 s", true, {}, {}, false, 10.99, false},
        {"rewriter, no echo, exactly 1.0 s", true, {}, {}, false, 11.0, true},
        {"full cap ignores an early echo", true, 10.1, 10.1, true, 10.5, false},
        {"full cap, 1.0 s", true, 10.1, 10.1, true, 11.0, true},
        {"any write after 1.5 s", true, 10.1, 11.45, false, 11.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardSettlePolicy policy;
        policy.noteOwnWrite(5, 10.0);
        policy.rewriterActive = c.rewriter;
        policy.echoAt = c.echoAt;
        policy.foreignChangeAt = c.foreignAt;
        policy.awaitsFullCap = c.fullCap;
        EXPECT_EQ(policy.isSettled(c.now), c.settled);
    }
    EXPECT_TRUE(ClipboardSettlePolicy{}.isSettled(0));
}

TEST(ClipboardSettlePolicy, OwnEchoSwitchesTheRewriterOnOnlyInsideTheWindow) {
    ClipboardSettlePolicy policy;
    policy.noteOwnWrite(5, 10.0);
    int asked = 0;
    const auto echo = [&] {
        ++asked;
        return EchoVerdict::ownEcho;
    };
    EXPECT_FALSE(policy.observe(6, 11.6, echo)) << "1.6 s after the write: not examined";
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(policy.foreignChangeAt, 11.6);
    EXPECT_FALSE(policy.rewriterActive);

    policy.noteOwnWrite(7, 20.0);
    EXPECT_TRUE(policy.observe(8, 20.1, echo));
    EXPECT_TRUE(policy.rewriterActive);
    EXPECT_EQ(policy.echoAt, 20.1);
    EXPECT_FALSE(policy.observe(9, 20.2, echo)) << "already on";

    policy.noteOwnWrite(10, 30.0);
    policy.observe(11, 30.1, [] { return EchoVerdict::restoredText; });
    EXPECT_EQ(policy.echoAt, 30.1);
    policy.observe(12, 30.2, [] { return EchoVerdict::undetermined; });
    EXPECT_EQ(policy.echoAt, 30.1);
    EXPECT_EQ(policy.foreignChangeAt, 30.2);
}

TEST(ClipboardSettlePolicy, FiveMissesInARowEndTheRewriter) {
    ClipboardSettlePolicy policy;
    policy.noteOwnWrite(1, 0.0);
    policy.observe(2, 0.1, [] { return EchoVerdict::ownEcho; });
    ASSERT_TRUE(policy.rewriterActive);
    double t = 10.0;
    for (int write = 1; write <= 5; ++write) {
        policy.noteOwnWrite(100 + write, t);
        policy.observe(100 + write, t + 0.99, {});
        EXPECT_EQ(policy.misses, write - 1) << "not a miss before 1.0 s";
        policy.observe(100 + write, t + 1.0, {});
        t += 5.0;
    }
    EXPECT_FALSE(policy.rewriterActive);
    EXPECT_EQ(policy.misses, 0);
}

TEST(ClipboardSettlePolicy, SecondWriteBeforeTheFirstEchoAwaitsTheFullCap) {
    ClipboardSettlePolicy policy;
    policy.noteOwnWrite(1, 0.0);
    policy.observe(2, 0.1, [] { return EchoVerdict::ownEcho; });
    policy.noteOwnWrite(3, 5.0);
    policy.noteOwnWrite(4, 5.4);
    EXPECT_TRUE(policy.awaitsFullCap);
    policy.observe(5, 5.45, [] { return EchoVerdict::ownEcho; });
    EXPECT_FALSE(policy.isSettled(5.6)) << "an early echo does not shorten the wait";
    EXPECT_TRUE(policy.restoreMustWait(5.6));
    EXPECT_TRUE(policy.isSettled(6.4));

    policy.endOwnWrite(7.0);
    EXPECT_FALSE(policy.trackedCount);
    EXPECT_FALSE(policy.awaitsFullCap);
    EXPECT_TRUE(policy.isSettled(7.0));
}

} // namespace zv::detail_ClipboardPolicyTest
