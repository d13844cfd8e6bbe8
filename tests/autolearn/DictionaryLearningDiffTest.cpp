#include "services/DictionaryLearningDiff.h"
#include "Print.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictionaryLearningDiffTest {
using Diff = DictionaryLearningDiff;

QString u(const char* text) {
    return QString::fromUtf8(text);
}
QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << u(item);
    return out;
}

TEST(DictionaryLearningDiffTest, WordsAndGaps) {
    EXPECT_EQ(Diff::words(u("z.B. das e-mail-Konto, don’t")), list({"z.B", "das", "e-mail-Konto", "don’t"}));
    EXPECT_EQ(Diff::words(u("Haus-")), list({"Haus"}));
    EXPECT_EQ(Diff::words(u("3.5 und 3,5 A_B l'eau")), list({"3.5", "und", "3", "5", "A_B", "l'eau"}));

    struct Row {
        const char* text;
        bool sameClause;     // for the second word
        bool beginsSentence; // for the second word
    };
    const Row rows[] = {
        {"a, b", true, false}, {"a. b", false, true},      {"a; b", false, false},   {"a: b", false, false},
        {"a\nb", false, true}, {"a\rb", false, false},     {"a\r\nb", false, false}, {"a… b", false, true},
        {"a! b", false, true}, {"a\u2028b", false, false}, {"a - b", true, false},
    };
    for (const Row& row : rows) {
        const QString text = u(row.text);
        const auto words = Diff::tokenize(text);
        ASSERT_EQ(words.size(), 2) << row.text;
        EXPECT_EQ(Diff::sameClause(text, words, 1), row.sameClause) << row.text;
        EXPECT_EQ(Diff::beginsSentence(text, words, 1), row.beginsSentence) << row.text;
    }
    const QString text = u("eins zwei  drei,vier");
    const auto words = Diff::tokenize(text);
    EXPECT_TRUE(Diff::beginsSentence(text, words, 0));
    EXPECT_TRUE(Diff::isSpaceJoined(text, words, 0, 2));
    EXPECT_TRUE(Diff::isSpaceJoined(text, words, 1, 3));
    EXPECT_FALSE(Diff::isSpaceJoined(text, words, 2, 4));
    EXPECT_TRUE(Diff::isSpaceJoined(text, words, 3, 4));
    EXPECT_EQ(Diff::editDistance(u("tschüss"), u("tschüs")), 1);
    EXPECT_EQ(Diff::editDistance(QString(), u("abc")), 3);
}

TEST(DictionaryLearningDiffTest, Locate) {
    using L = Diff::Located;
    using N = Diff::Neighbors;
    struct Row {
        const char* name;
        const char* delivered;
        const char* field;
        std::optional<N> neighbors;
        std::optional<L> expected;
    };
    const Row rows[] = {
        {"changed first word widens to the field's start", "Hallo Welt wie geht es",
         "Servus Welt wie geht es", std::nullopt,
         L{{{u("Hallo Welt wie geht es"), u("Servus Welt wie geht es")}}, std::nullopt}},
        {"unchanged: neighbours stop at the colon", "Hallo Welt wie geht es",
         "Ich sage: Hallo Welt wie geht es heute", std::nullopt, L{{}, N{{}, list({"heute"})}}},
        {"neighbours hold the start", "Hallo Welt", "ich sage Servus Welt", N{list({"sage"}), {}},
         L{{{u("Hallo Welt"), u("Servus Welt")}}, std::nullopt}},
        {"no neighbours: three steps back", "Hallo Welt", "ich sage Servus Welt", std::nullopt,
         L{{{u("Hallo Welt"), u("ich sage Servus Welt")}}, std::nullopt}},
        {"right-most end", "ja", "ja oder ja", std::nullopt, L{{}, N{list({"ja", "oder"}), {}}}},
        {"five words need three matches", "eins zwei drei vier fünf", "eins zwei x y z", std::nullopt,
         std::nullopt},
        {"three of five found", "eins zwei drei vier fünf", "eins zwei drei x y", std::nullopt,
         L{{{u("eins zwei drei vier fünf"), u("eins zwei drei x y")}}, std::nullopt}},
        {"short texts close enough", "Tschüss", "tschüs", std::nullopt,
         L{{{u("Tschüss"), u("tschüs")}}, std::nullopt}},
        {"short texts too far apart", "ab", "xyz", std::nullopt, std::nullopt},
        {"four words not found", "eins zwei drei vier", "fünf sechs sieben acht", std::nullopt, std::nullopt},
        {"no words", "", "text", std::nullopt, std::nullopt},
        {"case counts", "Berlin", "berlin", std::nullopt, L{{{u("Berlin"), u("berlin")}}, std::nullopt}},
        {"comma does not break a clause", "b c", "a, b c, d", std::nullopt,
         L{{}, N{list({"a"}), list({"d"})}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Diff::locate(u(row.delivered), u(row.field), row.neighbors), row.expected) << row.name;
}

TEST(DictionaryLearningDiffTest, LocateLimitsAndLongTexts) {
    auto text = [](int words, const QString& stem) {
        QStringList out;
        for (int i = 0; i < words; ++i)
            out << stem + QString::number(i);
        return out.join(u' ');
    };
    EXPECT_EQ(Diff::locate(text(5001, QStringLiteral("w")), u("w1"), std::nullopt), std::nullopt);
    EXPECT_EQ(Diff::locate(u("w1"), text(3001, QStringLiteral("w")), std::nullopt), std::nullopt);
    // 700 delivered words are aligned in overlapping windows; one changed word in the middle.
    const QString delivered = text(700, QStringLiteral("w"));
    QString field = delivered;
    field.replace(u"w350 "_qs, u"Wort "_qs);
    const auto located = Diff::locate(delivered, u"Anfang. "_qs + field, std::nullopt);
    ASSERT_TRUE(located);
    ASSERT_EQ(located->segments.size(), 1);
    EXPECT_TRUE(located->segments[0].delivered.contains(u"w350"));
    EXPECT_TRUE(located->segments[0].passage.contains(u"Wort"));
    const auto same = Diff::locate(delivered, u"Anfang. "_qs + delivered + u" Ende"_qs, std::nullopt);
    EXPECT_EQ(same, (Diff::Located{{}, Diff::Neighbors{{}, list({"Ende"})}}));
}

struct Expect {
    const char* from;
    const char* to;
    bool alternative;
    bool startsSentence;
};

void expectCandidates(const Diff::Sample& sample, const std::vector<Expect>& expected) {
    ASSERT_EQ(sample.candidates.size(), qsizetype(expected.size()));
    QString mainID;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& c = sample.candidates[qsizetype(k)];
        EXPECT_EQ(c.from, u(expected[k].from));
        EXPECT_EQ(c.to, u(expected[k].to));
        EXPECT_EQ(c.startsSentence, expected[k].startsSentence) << expected[k].from;
        EXPECT_EQ(c.id.size(), 36);
        EXPECT_EQ(c.id, c.id.toUpper());
        if (expected[k].alternative)
            EXPECT_EQ(c.alternativeOf, mainID);
        else {
            EXPECT_EQ(c.alternativeOf, std::nullopt);
            mainID = c.id;
        }
    }
}

TEST(DictionaryLearningDiffTest, SamplesAndCandidates) {
    struct Row {
        const char* name;
        const char* before;
        const char* after;
        const char* sampleBefore;
        const char* sampleAfter;
        std::vector<Expect> candidates;
    };
    const Row rows[] = {
        {"one word with both alternatives",
         "ich wohne in Neustad an der",
         "ich wohne in Neustadt an der",
         "ich wohne in Neustad an der",
         "ich wohne in Neustadt an der",
         {{"Neustad", "Neustadt", false, false},
          {"in Neustad", "in Neustadt", true, false},
          {"Neustad an", "Neustadt an", true, false}}},
        {"context ends at the last word",
         "Der Termin ist am Montag.",
         "Der Termin ist am Dienstag.",
         "Der Termin ist am Montag",
         "Der Termin ist am Dienstag",
         {{"Montag", "Dienstag", false, false}, {"am Montag", "am Dienstag", true, false}}},
        {"commas between words",
         "Müller Meier sagt",
         "Möller, Maier sagt",
         "Müller Meier sagt",
         "Möller, Maier sagt",
         {{"Müller Meier", "Möller Maier", false, true}}},
        {"comma between digits stays",
         "drei Komma fünf Liter",
         "3,5 Liter",
         "drei Komma fünf Liter",
         "3,5 Liter",
         {{"drei Komma fünf", "3,5", false, true}}},
        {"sentence start in the middle",
         "Gut. Hallo Welt",
         "Gut. Servus Welt",
         "Gut. Hallo Welt",
         "Gut. Servus Welt",
         {{"Hallo", "Servus", false, true}, {"Hallo Welt", "Servus Welt", true, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto samples = Diff::samples(u(row.before), u(row.after));
        ASSERT_EQ(samples.size(), 1);
        EXPECT_EQ(samples[0].before, u(row.sampleBefore));
        EXPECT_EQ(samples[0].after, u(row.sampleAfter));
        expectCandidates(samples[0], row.candidates);
    }

    // Nothing learnable.
    const char* nothing[][2] = {
        {"eins zwei drei vier fünf sechs", "eins a b c d fünf sechs"}, // four words
        {"ich gehe heim", "ich gehe nicht heim"},                      // insertion
        {"ich gehe nicht heim", "ich gehe heim"},                      // deletion
        {"a, b c", "a b  c"},                                          // commas and spaces only
        {"gleich", "gleich"},
    };
    for (const auto& pair : nothing)
        EXPECT_TRUE(Diff::samples(u(pair[0]), u(pair[1])).isEmpty()) << pair[0];
    EXPECT_TRUE(Diff::samples(QString(16001, u'a'), u("b")).isEmpty());

    const auto crlf = Diff::samples(u("Gut\r\nHallo Welt"), u("Gut\r\nServus Welt"));
    ASSERT_EQ(crlf.size(), 1);
    EXPECT_FALSE(crlf[0].candidates[0].startsSentence);
    const auto lf = Diff::samples(u("Gut\nHallo Welt"), u("Gut\nServus Welt"));
    EXPECT_TRUE(lf[0].candidates[0].startsSentence);
}

TEST(DictionaryLearningDiffTest, SamplesGroupByCountAndLength) {
    // Six changes of three candidates each, a few words apart: 15 candidates, then the sixth.
    QStringList before, after;
    for (int i = 0; i < 6; ++i) {
        before << u"alpha%1 fehler%1 omega%1"_qs.arg(i);
        after << u"alpha%1 richtig%1 omega%1"_qs.arg(i);
    }
    const auto grouped = Diff::samples(before.join(u' '), after.join(u' '));
    ASSERT_EQ(grouped.size(), 2);
    EXPECT_EQ(grouped[0].candidates.size(), 15);
    EXPECT_EQ(grouped[1].candidates.size(), 3);
    EXPECT_EQ(grouped[1].candidates[0].from, u"fehler5"_qs);

    // An entry whose own context is longer than 4000 units is dropped; the others stay.
    const QString longWord(3000, u'x');
    const QString head = u" zwei w1 w2 w3 w4 w5 w6 w7 w8 w9. "_qs + longWord + u' ' + longWord;
    const QString b =
        u"eins falsch"_qs + head + QStringLiteral(" mitte ") + longWord + QStringLiteral(" ende");
    const QString a =
        u"eins richtig"_qs + head + QStringLiteral(" Mitte ") + longWord + QStringLiteral(" ende");
    const auto kept = Diff::samples(b, a);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].candidates[0].from, u"falsch"_qs);
}

} // namespace detail_DictionaryLearningDiffTest

} // namespace zv
