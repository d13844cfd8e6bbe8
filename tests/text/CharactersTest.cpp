#include "text/Characters.h"

#include <gtest/gtest.h>

namespace zv {

// Walking a text in pieces must give the same characters as segmenting it whole, in both
// directions, also where clusters are long or pieces end inside a run of plain letters.
TEST(Characters, WalkingInPiecesAgreesWithTheWholeText) {
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("Wort ");
        text += QString::fromUtf16(u"e\u0301\u0302\u0303 \r\n\U0001F469\u200D\U0001F4BB ");
        text += QString::fromUtf16(u"\U0001F1E9\U0001F1EA\U0001F1E6\U0001F1F9\U0001F1E8 ");
        text += QString::fromUtf16(u"приветмирприветмирприветмирприветмир 한국어 ");
        text += QString(70, QChar(u'a'));
        text += QString::fromUtf16(u"\u0915\u094D\u0937 \u00E4\u0308\u0308");
    }
    const auto whole = chars::all(text);
    ASSERT_FALSE(whole.empty());
    std::vector<QStringView> forward;
    chars::Walk f(text);
    for (QStringView c = f.next(); !c.isEmpty(); c = f.next())
        forward.push_back(c);
    std::vector<QStringView> backward;
    chars::Walk b(text, chars::Walk::Direction::Backward);
    for (QStringView c = b.next(); !c.isEmpty(); c = b.next())
        backward.push_back(c);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, whole);
    EXPECT_EQ(backward, whole);
    EXPECT_EQ(chars::count(text), qsizetype(whole.size()));
    EXPECT_EQ(chars::first(text), QStringView(u"W"));
    EXPECT_EQ(chars::last(text), QStringView(u"\u00E4\u0308\u0308"));
    EXPECT_TRUE(chars::all(QString()).empty());
    EXPECT_TRUE(chars::first(QString()).isEmpty());
}

TEST(Characters, PropertyTests) {
    struct Row {
        const char16_t* c;
        bool letter, number, whitespace, lineBreak, upper, lower;
    };
    const Row rows[] = {
        {u"A", true, false, false, false, true, false},
        {u"\u00DF", true, false, false, false, false, true},
        {u"U\u0308", true, false, false, false, true, false}, // several scalars: by case mapping
        {u"\u01C5", true, false, false, false, false, false}, // titlecase Dž
        {u"\u2164", true, true, false, false, true, false},   // roman numeral five
        {u"\u0663", false, true, false, false, false, false}, // Arabic-Indic three
        {u"\u00BD", false, true, false, false, false, false}, // one half
        {u"\u00A0", false, false, true, false, false, false},
        {u"\r\n", false, false, true, true, false, false},
        {u"\u2028", false, false, true, true, false, false},
        {u"\u0085", false, false, true, true, false, false},
        {u"*", false, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        const QStringView c(row.c);
        SCOPED_TRACE(c.toString().toStdString());
        EXPECT_EQ(chars::isLetter(c), row.letter);
        EXPECT_EQ(chars::isNumber(c), row.number);
        EXPECT_EQ(chars::isWhitespace(c), row.whitespace);
        EXPECT_EQ(chars::isLineBreak(c), row.lineBreak);
        EXPECT_EQ(chars::isUppercase(c), row.upper);
        EXPECT_EQ(chars::isLowercase(c), row.lower);
    }
}

} // namespace zv
