#include "text/TextSeamRules.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_TextSeamRulesTest {

QString ts(const char16_t* t) {
    return QString::fromUtf16(t);
}

} // namespace detail_TextSeamRulesTest

using detail_TextSeamRulesTest::ts;
namespace R = TextSeamRules;

TEST(TextSeamRules, LanguageSelectsTheContinuationWords) {
    EXPECT_EQ(R::germanContinuationWords().size(), 184);
    EXPECT_EQ(R::englishContinuationWords().size(), 86);
    EXPECT_EQ(R::allContinuationWords().size(), 264);
    EXPECT_TRUE(R::germanContinuationWords().contains(ts(u"später")));
    for (const char16_t* pronoun : {u"sie", u"ihr", u"du", u"i", u"you", u"she", u"a"})
        EXPECT_FALSE(R::allContinuationWords().contains(ts(pronoun))) << ts(pronoun).toStdString();

    struct Row {
        const char16_t* code;
        const R::WordSet* words;
        bool german;
    };
    static const R::WordSet none;
    const Row rows[] = {
        {u"", &R::allContinuationWords(), false},
        {u"de", &R::germanContinuationWords(), true},
        {u"DE", &R::germanContinuationWords(), true},
        {u"de-AT", &R::germanContinuationWords(), true},
        {u"en-GB", &R::englishContinuationWords(), false},
        {u"EN", &R::englishContinuationWords(), false},
        {u"de_AT", &none, true},
        {u"fr", &none, false},
        {u"den", &none, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ts(row.code).toStdString());
        EXPECT_EQ(R::continuationWords(ts(row.code)), *row.words);
        EXPECT_EQ(R::isGerman(ts(row.code)), row.german);
    }
}

TEST(TextSeamRules, LowercasesOnlyTheFirstLetterOfAContinuationWord) {
    static const R::WordSet empty;
    struct Row {
        const char16_t* text;
        const R::WordSet* words;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"Und dann", &R::germanContinuationWords(), u"und dann"},
        {u"Peter kommt", &R::germanContinuationWords(), u"Peter kommt"},
        {u"Und dann", &empty, u"Und dann"},
        {u"UND jetzt", &R::germanContinuationWords(), u"uND jetzt"},
        {u"The end", &R::germanContinuationWords(), u"The end"},
        {u"The end", nullptr, u"the end"},
        // A decomposed umlaut: the word is found and the whole first character is lowered.
        {u"U\u0308ber alles", &R::germanContinuationWords(), u"u\u0308ber alles"},
        {u"Undank", &R::germanContinuationWords(), u"Undank"},
        {u"und", &R::germanContinuationWords(), u"und"},
        {u"", nullptr, u""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(R::lowercaseContinuationWord(ts(row.text), row.words), ts(row.expected))
            << ts(row.text).toStdString();
}

TEST(TextSeamRules, LowercasesGermanAdjectivesAfterACommaOnly) {
    struct Row {
        const char16_t* text;
        const char16_t* previous;
        const char16_t* language;
        bool lowered;
    };
    const Row rows[] = {
        {u"Wichtig ist das", u",", u"de", true},
        {u"Wichtig", u";", u"de-CH", true},
        {u"Ruhig", u",", u"de", false},  // ends in ig, but shorter than seven letters
        {u"Fertig", u",", u"de", false}, // six letters
        {u"Sparsam", u",", u"de", true},
        {u"Bar", u",", u"de", false},
        {u"Regelmäßig", u",", u"de", true},
        {u"Nachbar", u",", u"de", false},
        {u"Gesellschaft", u",", u"de", false},
        {u"Wissenschaftlich", u",", u"de", true}, // ends in lich, not schaft
        {u"WiChtig", u",", u"de", false},
        {u"Wichtig", u".", u"de", false},
        {u"Wichtig", u",", u"de_AT", false},
        {u"Wichtig", u",", u"en", false},
        {u"Wichtig", u",", u"", false},
        {u"wichtig", u",", u"de", false},
    };
    for (const Row& row : rows) {
        const QString text = ts(row.text);
        const QString expected = row.lowered ? text.first(1).toLower() + text.sliced(1) : text;
        EXPECT_EQ(R::lowercaseAfterGermanComma(text, ts(row.previous), ts(row.language)), expected)
            << text.toStdString();
    }
}

TEST(TextSeamRules, QuotesAndLeadingAttachment) {
    for (const char16_t* yes : {u"\"", u"\" weiter", u"\u201C.", u"\u00BB)"})
        EXPECT_TRUE(R::startsWithClosingQuote(ts(yes))) << ts(yes).toStdString();
    for (const char16_t* no : {u"", u"\"Wort", u"x\"", u"\u201E "})
        EXPECT_FALSE(R::startsWithClosingQuote(ts(no))) << ts(no).toStdString();

    struct Row {
        const char16_t* text;
        const char16_t* attached;
    };
    const Row rows[] = {
        {u".)\" Wort", u".)\""}, {u"\"Wort", u""}, {u"\u2026, weiter", u"\u2026,"},
        {u"!?", u"!?"},          {u"Wort.", u""},  {u"", u""},
        {u"'\u2019x", u""}, // the first quote is followed by another quote, not by a space
    };
    for (const Row& row : rows)
        EXPECT_EQ(R::leadingAttachment(ts(row.text)).toString(), ts(row.attached))
            << ts(row.text).toStdString();
}

TEST(TextSeamRules, Spacing) {
    struct Row {
        const char* rule;
        const char16_t* text;
        const char16_t* character;
        bool expected;
    };
    const Row rows[] = {
        {"before", u"Wort", u")", true},
        {"before", u"Wort", u"(", false},
        {"before", u", weiter", u"a", false},
        {"before", u"3 Tage", u"…", true},
        {"before", u"Wort", u"", false},
        {"before", u"", u"a", false},
        {"afterTyping", u"Wort", u"a", true},
        {"afterTyping", u"(Wort", u".", true},
        {"afterTyping", u"Wort", u" ", false},
        {"afterTyping", u"Wort", u"", false},
        {"afterTyping", u". Wort", u"a", false},
        {"afterTyping", u"\nWort", u"a", false},
        {"afterTyping", u"\" Wort", u"a", false},
        {"afterTyping", u"\"Wort", u"a", true},
        {"after", u"Wort", u"a", true},
        {"after", u"Wort ", u"a", false},
        {"after", u"Wort", u",", false},
        {"after", u"Wort", u"", false},
        {"after", u"", u"a", false},
        {"between", u"a", u"b", true},
        {"between", u";", u"7", true},
        {"between", u".", u"b", false},
        {"between", u"a", u"(", false},
        {"between", u"", u"a", false},
    };
    for (const Row& row : rows) {
        const QString rule = QString::fromLatin1(row.rule);
        bool got = false;
        if (rule == QLatin1String("before"))
            got = R::needsSpaceBefore(ts(row.text), ts(row.character));
        else if (rule == QLatin1String("afterTyping"))
            got = R::needsSpaceAfterTyping(ts(row.text), ts(row.character));
        else if (rule == QLatin1String("after"))
            got = R::needsSpaceAfter(ts(row.text), ts(row.character));
        else
            got = R::needsSpaceBetween(ts(row.text), ts(row.character));
        EXPECT_EQ(got, row.expected) << row.rule << " '" << ts(row.text).toStdString() << "' '"
                                     << ts(row.character).toStdString() << "'";
    }
    for (const char16_t* ends : {u"", u"\n", u"\r\n", u".", u"!", u"?", u"\u2026", u":"})
        EXPECT_FALSE(R::continuesSentence(ts(ends))) << ts(ends).toStdString();
    for (const char16_t* goesOn : {u"a", u"3", u",", u";", u")", u"\""})
        EXPECT_TRUE(R::continuesSentence(ts(goesOn))) << ts(goesOn).toStdString();
}

TEST(TextSeamRules, PeriodIsAbbreviation) {
    struct Row {
        const char16_t* text;
        QStringList extra;
        const char16_t* next;
        bool expected;
    };
    const QStringList corp{QStringLiteral("GmbH"), QStringLiteral("Corp.")};
    const Row rows[] = {
        {u"Äpfel, Birnen usw.", {}, u"", true},
        {u"Das war am 3.", {}, u"", true},
        {u"Hauptstr. \n", {}, u"", true},
        {u"Hausnr.", {}, u"", true},
        {u"Das war z. B.", {}, u"", true},
        {u"Siehe Sek.", {}, u"3", true},
        {u"Siehe Sek.", {}, u"a", false},
        {u"Siehe Sektor.", {}, u"3", false}, // longer than four letters
        {u"Siehe SEK.", {}, u"3", false},
        {u"Das ist ein Haus.", {}, u"", false},
        {u"Das ist ein Haus", {}, u"", false},
        {u".", {}, u"", false},
        {u"Die ACME Corp.", corp, u"", true},
        {u"Die acme corp.", corp, u"", true},
        {u"Die XCorp.", corp, u"", false},
        {u"Corp.", corp, u"", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(R::periodIsAbbreviation(ts(row.text), row.extra, ts(row.next)), row.expected)
            << ts(row.text).toStdString() << " next " << ts(row.next).toStdString();
}

TEST(TextSeamRules, SegmentSeparator) {
    struct Row {
        const char16_t* collected;
        const char16_t* segment;
        const char16_t* separator;
    };
    const Row rows[] = {
        {u"Hallo", u", Welt", u""}, {u"Hallo", u") x", u""},       {u"Hallo", u"\nx", u""},
        {u"Hallo\n", u"x", u""},    {u"Hallo", u"\" weiter", u""}, {u"Hallo", u"Welt", u" "},
        {u"", u"Welt", u""},        {u"Hallo", u"", u" "},         {u"Hallo", u"\"Zitat", u" "},
    };
    for (const Row& row : rows)
        EXPECT_EQ(R::segmentSeparator(ts(row.collected), ts(row.segment)), ts(row.separator))
            << ts(row.collected).toStdString() << "|" << ts(row.segment).toStdString();
}

} // namespace zv
