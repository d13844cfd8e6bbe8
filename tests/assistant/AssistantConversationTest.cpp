#include "assistant/AssistantConversation.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::detail_AssistantConversationTest {

using namespace std::chrono_literals;
using Continuation = AssistantConversation::Continuation;

const WallTime kStart = WallTime(std::chrono::seconds(1767225600));

// A dialog of `answers` exchanges, last used at kStart.
AssistantConversation dialog(int answers) {
    AssistantConversation c;
    for (int i = 0; i < answers; ++i)
        c.append(QStringLiteral("q%1").arg(i), QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i));
    c.setLastActivity(kStart);
    return c;
}

TEST(AssistantConversation, ContinuationByAnswersPanelAndIdleTime) {
    struct Case {
        int answers;
        bool panelOpen;
        std::chrono::milliseconds idle;
        Continuation expected;
    };
    const Case cases[] = {
        {9, false, 299s, Continuation::keep}, {9, false, 300500ms, Continuation::fresh},
        {9, true, 3600s, Continuation::keep}, {10, true, 0s, Continuation::newSegment},
        {10, false, 0s, Continuation::fresh}, {0, false, 3600s, Continuation::fresh},
    };
    for (const Case& c : cases) {
        const AssistantConversation conversation = dialog(c.answers);
        EXPECT_EQ(conversation.shouldStartFresh(kStart + c.idle, c.panelOpen), c.expected)
            << c.answers << " answers, panel " << c.panelOpen << ", idle " << c.idle.count() << " ms";
    }
    EXPECT_EQ(AssistantConversation().shouldStartFresh(kStart, false), Continuation::keep);
}

TEST(AssistantConversation, TenAnswersInAnOpenPanelStartASegmentAndSendOnlyTheNewQuestion) {
    AssistantConversation c = dialog(10);
    const auto messages = c.prepareMessages(QStringLiteral("neu"), kStart, true);
    EXPECT_EQ(messages, (QList<LLMMessage>{{QStringLiteral("user"), QStringLiteral("neu")}}));
    EXPECT_EQ(c.sendStart(), 20);
    EXPECT_TRUE(c.breaks().contains(20));
    EXPECT_EQ(c.turns().size(), 20U);

    // A closed panel after more than five idle minutes starts afresh.
    AssistantConversation d = dialog(2);
    EXPECT_EQ(d.prepareMessages(QStringLiteral("x"), kStart + 301s, false).size(), 1);
    EXPECT_TRUE(d.isEmpty());
    AssistantConversation e = dialog(2);
    EXPECT_EQ(e.prepareMessages(QStringLiteral("x"), kStart + 10s, false).size(), 5);
}

TEST(AssistantConversation, SeedWrapsTheReferenceOnlyWhenThereIsOne) {
    AssistantConversation c;
    c.seedIfEmpty(QStringLiteral("Was heißt das?"), QStringLiteral("Hallo"), QStringLiteral("Hello"));
    ASSERT_EQ(c.turns().size(), 2U);
    EXPECT_EQ(c.turns()[0].content, QStringLiteral("<Bezug>\nHello\n</Bezug>\nWas heißt das?"));
    EXPECT_EQ(c.turns()[0].display, QStringLiteral("Was heißt das?"));
    EXPECT_FALSE(c.lastActivity());
    c.seedIfEmpty(QStringLiteral("anders"), QStringLiteral("x"), std::nullopt);
    EXPECT_EQ(c.turns().size(), 2U) << "a dialog with turns is never seeded";

    AssistantConversation empty;
    empty.seedIfEmpty(QStringLiteral("q"), QStringLiteral("a"), QString());
    EXPECT_EQ(empty.turns()[0].content, QStringLiteral("q"));
}

TEST(AssistantConversation, BreaksAndDisplayPairs) {
    AssistantConversation c;
    c.breakHere();
    EXPECT_TRUE(c.breaks().isEmpty());
    c = dialog(9);
    c.breakIfLong();
    EXPECT_TRUE(c.breaks().isEmpty());
    c = dialog(2);
    c.breakHere();
    c.append(QStringLiteral("<Bezug>\nx\n</Bezug>\nq2"), QStringLiteral("q2"), QStringLiteral("a2"));
    const auto pairs = c.displayPairs();
    ASSERT_EQ(pairs.size(), 3U);
    EXPECT_FALSE(pairs[1].startsSegment);
    EXPECT_EQ(pairs[2], (AssistantConversation::Pair{QStringLiteral("q2"), QStringLiteral("a2"), true}));
    EXPECT_EQ(c.answersSinceStart(), 1);
    c.reset();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.sendStart(), 0);
    EXPECT_TRUE(c.breaks().isEmpty());
}

} // namespace zv::detail_AssistantConversationTest
