#include "agent/AgentText.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AgentTextTest {
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}
} // namespace detail_AgentTextTest

TEST(AgentText, CleaningMapsControlsAndDropsInvisibles) {
    using detail_AgentTextTest::u;
    EXPECT_EQ(agentTextBereinigen(u(u"a\tb\r\nc")), u(u"a b\n\nc"));
    EXPECT_EQ(agentTextBereinigen(u(u"\u200B\uFEFF\u0007")), QString());
    EXPECT_EQ(agentTextBereinigen(u(u"x\u00A0y\u202Ez\U0001F600")), u(u"x\u00A0yz\U0001F600"));
}

TEST(AgentText, FirstParagraph) {
    using detail_AgentTextTest::u;
    EXPECT_EQ(agentErsterAbsatz(u(u"---\n\nzwei  Worte")), u(u"zwei Worte"));
    EXPECT_EQ(agentErsterAbsatz(u(u"***")), u(u"***"));
    EXPECT_EQ(agentErsterAbsatz(u(u"   ")), std::nullopt);
    // A line of blanks between two lines is no paragraph break.
    EXPECT_EQ(agentErsterAbsatz(u(u"a\n \nb")), u(u"a b"));
    EXPECT_EQ(agentKurztext(u(u"erste Zeile\r\nzweite"), 100), u(u"erste Zeile"));
}

TEST(AgentText, ShorteningCountsCharactersAndCutsAtLateBlanks) {
    using detail_AgentTextTest::u;
    struct Case {
        QString text;
        int limit;
        QString expected;
    };
    const Case cases[] = {
        {u(u"abcde fghijklmnop"), 10, u(u"abcde\u2026")},   // blank at 5 reaches the threshold 5
        {u(u"a bcdefghijklm"), 10, u(u"a bcdefghi\u2026")}, // blank at 1 is too early
        {u(u"exactly10!"), 10, u(u"exactly10!")},           // no cut, no ellipsis
        {u(u"abc"), 0, QString()},                          // limit below 1
        {u(u"e\u0301e\u0301e\u0301e\u0301"), 2, u(u"e\u0301e\u0301\u2026")}, // combining marks count once
    };
    for (const auto& c : cases)
        EXPECT_EQ(agentKuerzen(c.text, c.limit), c.expected) << c.text.toStdString();
}

TEST(AgentText, HardCutCountsScalars) {
    using detail_AgentTextTest::u;
    const QString family = u(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(agentHartKuerzen(family, 3), u(u"\U0001F468\u200D\U0001F469"));
    EXPECT_EQ(agentHartKuerzen(u(u"abc"), 3), u(u"abc"));
    EXPECT_EQ(agentHartKuerzen(std::nullopt, 3), std::nullopt);
}

TEST(AgentText, MultiLineFoldsEmptyLines) {
    using detail_AgentTextTest::u;
    EXPECT_EQ(agentMehrzeiligBereinigen(u(u"\n\n  a   b  \n\n\nc\n\n"), 2000), u(u"a b\n\nc"));
    EXPECT_EQ(agentMehrzeiligBereinigen(std::nullopt, 10), QString());
    EXPECT_EQ(agentKurztext(std::nullopt, 10), QString());
}

TEST(AgentText, ShortVersionIsTheClosingParagraph) {
    using detail_AgentTextTest::u;
    EXPECT_EQ(kurzfassungAbtrennen(u(u"Text.\n\n**Kurzfassung:** Alles erledigt.")), u(u"Alles erledigt."));
    EXPECT_EQ(kurzfassungAbtrennen(u(u"Text\n> ## kurzfassung : fertig\nund gut")), u(u"fertig und gut"));
    EXPECT_EQ(kurzfassungAbtrennen(u(u"Kurzfassung: a\n\nmehr Text")), std::nullopt);
    EXPECT_EQ(kurzfassungAbtrennen(u(u"Kurzfassung: a\n\n  \n")), u(u"a"));
    EXPECT_EQ(kurzfassungAbtrennen(u(u"Kurzfassung: alt\nKurzfassung: neu")), u(u"neu"));
    const auto longOne = kurzfassungAbtrennen(u(u"Kurzfassung: ") + QString(1300, QLatin1Char('x')));
    ASSERT_TRUE(longOne);
    EXPECT_EQ(longOne->size(), 1201);
    EXPECT_TRUE(longOne->endsWith(QChar(0x2026)));
}

} // namespace zv
