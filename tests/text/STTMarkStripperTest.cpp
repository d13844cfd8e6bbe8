#include "text/STTMarkStripper.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_STTMarkStripperTest {

QString st(const char16_t* t) {
    return QString::fromUtf16(t);
}

} // namespace detail_STTMarkStripperTest

using detail_STTMarkStripperTest::st;

TEST(STTMarkStripper, StripKeepsThePeriodsThatBelongToWords) {
    struct Row {
        const char16_t* text;
        const char16_t* expected;
    };
    const Row rows[] = {
        {u"Das ist z.B. gut.", u"Das ist z.B. gut"},
        {u"Von J. R. Tolkien.", u"Von J. R. Tolkien"},
        {u"Es dauert ca. drei Tage.", u"Es dauert ca. drei Tage"},
        {u"Am 3. März und 1. JANUARY und 2. Mai.", u"Am 3. März und 1. JANUARY und 2. Mai"},
        {u"Siehe Nr. 5, S.12 und ca.30.", u"Siehe Nr. 5 S.12 und ca.30"},
        {u"Dr. Meier und Prof. Huber kommen.", u"Dr. Meier und Prof. Huber kommen"},
        {u"Ich komme am 3. des Monats.", u"Ich komme am 3. des Monats"},
        {u"Es kostet 3.5 oder 1,5 um 10:30 Uhr.", u"Es kostet 3.5 oder 1,5 um 10:30 Uhr"},
        {u"Eins, zwei; drei: vier\u2026 fünf!", u"Eins zwei drei vier fünf"},
        // A removed sentence mark lowers a following continuation word; names keep their capital and
        // the spaces stay as they were.
        {u"Das ist gut. Und dann?  Peter kam! Aber gut.", u"Das ist gut und dann Peter kam aber gut"},
        {u"Ende.Und", u"Endeund"},
        {u"Zahl 3. Und", u"Zahl 3 und"},
        {u"\u0003 bleibt.", u". bleibt"},
        {u"", u""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(STTMarkStripper::strip(st(row.text)), st(row.expected)) << st(row.text).toStdString();

    // The caller's word set decides what is lowered; an empty set lowers nothing.
    const TextSeamRules::WordSet none;
    EXPECT_EQ(STTMarkStripper::strip(st(u"Gut. Und dann. The end."), &none), st(u"Gut Und dann The end"));
    EXPECT_EQ(
        STTMarkStripper::strip(st(u"Gut. Und dann. The end."), &TextSeamRules::germanContinuationWords()),
        st(u"Gut und dann The end"));
}

TEST(STTMarkStripper, CleanEmDashesAndCollapseSpaces) {
    struct Row {
        const char16_t* text;
        const char16_t* expected;
    };
    const Row dashes[] = {
        {u"Wort\u2014Wort 3\u20144", u"Wort Wort 3 4"},
        {u"Wort \u2014 Wort", u"Wort  Wort"},
        {u"\u2014Anfang und Ende\u2014", u"Anfang und Ende"},
        {u"a\u2014\u2014b", u"ab"},
        {u"a\u2014\"b\"", u"a b"}, // neighbours are taken after the quotes are gone
        {u"\u201EZitat\u201C \u00ABx\u00BB \"y\" \u2039z\u203A 'a' it\u2019s \u201D",
         u"Zitat x y \u2039z\u203A 'a' it\u2019s "},
        {u"\u2014", u""},
        {u"\U0001F600\u2014\U0001F600", u"\U0001F600\U0001F600"},
    };
    for (const Row& row : dashes)
        EXPECT_EQ(STTMarkStripper::cleanEmDashes(st(row.text)), st(row.expected))
            << st(row.text).toStdString();

    const Row spaces[] = {
        {u"a  \t b", u"a b"},
        {u"a b", u"a b"},
        {u"a\n\n  b", u"a\n\n b"},
        {u"\t\t", u" "},
    };
    for (const Row& row : spaces)
        EXPECT_EQ(STTMarkStripper::collapseSpaces(st(row.text)), st(row.expected))
            << st(row.text).toStdString();
}

TEST(STTMarkStripper, CleanRecognisedFollowsTheDictationsChoices) {
    const QString text = st(u"\u201EGut\u201C\u2014sagte  er. Und ging.");
    const TextSeamRules::WordSet& german = TextSeamRules::germanContinuationWords();
    EXPECT_EQ(STTMarkStripper::cleanRecognised(text, nullptr, false), st(u"Gut sagte er. Und ging."));
    EXPECT_EQ(STTMarkStripper::cleanRecognised(text, nullptr, true), text);
    EXPECT_EQ(STTMarkStripper::cleanRecognised(text, &german, false), st(u"Gut sagte er und ging"));
    EXPECT_EQ(STTMarkStripper::cleanRecognised(text, &german, true),
              st(u"\u201EGut\u201C\u2014sagte er und ging"));
    EXPECT_EQ(STTMarkStripper::cleanRecognised(QString(), nullptr, false), QString());
}

} // namespace zv
