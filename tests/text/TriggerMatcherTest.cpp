#include "text/TriggerMatcher.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_TriggerMatcherTest {

QString tm(const char16_t* t) {
    return QString::fromUtf16(t);
}

} // namespace detail_TriggerMatcherTest

using detail_TriggerMatcherTest::tm;
using Kind = TriggerMatch::Kind;
using Position = TriggerMatcher::Position;

TEST(TriggerMatcher, MatchesAPhraseAtTheStartOrTheEnd) {
    const QStringList quick{QStringLiteral("hey voice")};
    const QList<Position> prefix{Position::prefix};
    const QList<Position> both{Position::prefix, Position::suffix};
    struct Row {
        const char16_t* text;
        QList<Position> positions;
        std::optional<TriggerMatch> expected;
    };
    const Row rows[] = {
        {u"Hey, voice, wie spät ist es?", prefix,
         TriggerMatch{Kind::quick, tm(u"hey voice"), tm(u"Wie spät ist es?")}},
        {u"Эй войс, wie spät ist es?", prefix,
         TriggerMatch{Kind::quick, tm(u"эй войс"), tm(u"Wie spät ist es?")}},
        {u"ХЕЙ voice ärger", prefix, TriggerMatch{Kind::quick, tm(u"хей voice"), tm(u"Ärger")}},
        {u"\u2014 \u201EHey-voice\u201C \u00DFtraße", prefix,
         TriggerMatch{Kind::quick, tm(u"hey voice"), tm(u"SStraße")}},
        {u"Wie spät ist es, hey voice?", prefix, std::nullopt},
        {u"Wie spät ist es, hey voice?", both,
         TriggerMatch{Kind::quick, tm(u"hey voice"), tm(u"Wie spät ist es")}},
        {u"Hey voice.", prefix, TriggerMatch{Kind::quick, tm(u"hey voice"), QString()}},
        {u"  \u00BBhey voice\u00AB  ", both, TriggerMatch{Kind::quick, tm(u"hey voice"), QString()}},
        {u"Hey voices of", prefix, std::nullopt},
        {u"Hey voice1 test", prefix, std::nullopt},
        {u"Hey voice", prefix, TriggerMatch{Kind::quick, tm(u"hey voice"), QString()}},
        {u"Okayhey voice", both, std::nullopt}, // a letter right before the phrase at the end
        {u"x-hey voice", both, TriggerMatch{Kind::quick, tm(u"hey voice"), tm(u"X-")}},
        // The text is composed before matching: "voice" with a combining accent is "voicé".
        {u"hey voice\u0301 x", both, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TriggerMatcher::match(tm(row.text), quick, {}, row.positions), row.expected)
            << tm(row.text).toStdString();
}

TEST(TriggerMatcher, LongerPhraseThenQuickThenPrefixWins) {
    const QList<Position> both{Position::prefix, Position::suffix};
    // The longer phrase wins, whichever list it is in.
    EXPECT_EQ(TriggerMatcher::match(tm(u"Hey voice erklär das"), {tm(u"hey")}, {tm(u"Hey Voice")}, both),
              (TriggerMatch{Kind::dialog, tm(u"hey voice"), tm(u"Erklär das")}));
    // At equal length the quick list wins.
    EXPECT_EQ(TriggerMatcher::match(tm(u"hey voice, x"), {tm(u" HEY VOICE\n")}, {tm(u"hey voice")}, both),
              (TriggerMatch{Kind::quick, tm(u"hey voice"), tm(u"X")}));
    // Every prefix try comes before any suffix try.
    EXPECT_EQ(
        TriggerMatcher::match(tm(u"Los geht es, ende jetzt"), {tm(u"ende jetzt")}, {tm(u"los geht")}, both),
        (TriggerMatch{Kind::dialog, tm(u"los geht"), tm(u"Es, ende jetzt")}));
    // Empty and blank phrases are ignored; no phrase at all finds nothing.
    EXPECT_EQ(TriggerMatcher::match(tm(u"  x"), {QString(), tm(u" \t ")}, {}, both), std::nullopt);
    EXPECT_EQ(TriggerMatcher::match(tm(u"hey"), {}, {}, both), std::nullopt);
    // A phrase with regular-expression characters matches literally.
    EXPECT_EQ(TriggerMatcher::match(tm(u"a.b? weiter"), {tm(u"a.b?")}, {}, both),
              (TriggerMatch{Kind::quick, tm(u"a.b?"), tm(u"Weiter")}));
    EXPECT_EQ(TriggerMatcher::match(tm(u"axb weiter"), {tm(u"a.b")}, {}, both), std::nullopt);
}

TEST(TriggerMatcher, WakeWordVariants) {
    EXPECT_EQ(TriggerMatcher::variants(tm(u"hey voice")),
              (QStringList{tm(u"hey войс"), tm(u"эй voice"), tm(u"эй войс"), tm(u"хей voice"),
                           tm(u"хей войс"), tm(u"хэй voice"), tm(u"хэй войс")}));
    EXPECT_EQ(TriggerMatcher::variants(tm(u"zelvan")), QStringList{tm(u"зелван")});
    EXPECT_EQ(TriggerMatcher::variants(tm(u"hallo welt")), QStringList());
    EXPECT_EQ(TriggerMatcher::variants(tm(u"hey a b c d")), QStringList()); // five words
    EXPECT_EQ(TriggerMatcher::variants(tm(u"hey hey")).size(), 15);
    EXPECT_EQ(TriggerMatcher::variants(tm(u"hey hey hey")), QStringList());              // 64 combinations
    EXPECT_EQ(TriggerMatcher::variants(tm(u"Hey voice")), QStringList{tm(u"Hey войс")}); // exact keys only
}

} // namespace zv
