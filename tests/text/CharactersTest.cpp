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

// Cutting to a number of characters keeps whole characters: an emoji (a surrogate pair), a
// letter with combining marks, a family joined by zero-width joiners, a flag.
TEST(Characters, PrefixAndSuffixCountAndCutWholeCharacters) {
    struct Row {
        const char16_t* text;
        qsizetype limit;
        const char16_t* prefix;
        const char16_t* suffix;
    };
    const Row rows[] = {
        {u"abc", 2, u"ab", u"bc"},
        {u"abc", 5, u"abc", u"abc"},
        {u"abc", 0, u"", u""},
        {u"", 3, u"", u""},
        {u"x\U0001F600\U0001F600", 2, u"x\U0001F600", u"\U0001F600\U0001F600"},
        {u"\U0001F600x", 1, u"\U0001F600", u"x"},
        {u"e\u0301\u0302a", 1, u"e\u0301\u0302", u"a"},
        {u"a\U0001F469\u200D\U0001F469\u200D\U0001F467", 1, u"a",
         u"\U0001F469\u200D\U0001F469\u200D\U0001F467"},
        {u"\U0001F1E9\U0001F1EA\U0001F1E6\U0001F1F9", 1, u"\U0001F1E9\U0001F1EA", u"\U0001F1E6\U0001F1F9"},
        {u"a\r\nb", 2, u"a\r\n", u"\r\nb"},
    };
    for (const Row& r : rows) {
        const QString text = QString::fromUtf16(r.text);
        SCOPED_TRACE(text.toStdString() + " / " + std::to_string(r.limit));
        EXPECT_EQ(chars::prefix(text, r.limit), QString::fromUtf16(r.prefix));
        EXPECT_EQ(chars::suffix(text, r.limit), QString::fromUtf16(r.suffix));
    }
    // A long text walks in pieces: the cut still counts every character.
    QString emoji;
    for (int i = 0; i < 300; ++i)
        emoji += QString::fromUtf16(u"\U0001F600");
    const QString text = emoji + QStringLiteral("x");
    EXPECT_EQ(chars::suffix(text, 240), text.right(479));
    EXPECT_EQ(chars::prefix(text, 240), text.left(480));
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
