#include "stores/DictionaryRebase.h"

#include "base/ReferenceDate.h"
#include "support/PairAgeFakes.h"

#include <gtest/gtest.h>

namespace zv {

using test::PairAgeOf;

namespace detail_DictionaryRebaseTest {

using WL = DictionaryWordList;
constexpr auto kManual = DictionaryWordSource::Manual;
constexpr auto kAuto = DictionaryWordSource::Auto;

WallTime may(int d) {
    return wallTimeFromReferenceSeconds(736214400 + (d - 1) * 86400);
}
DictionaryCorrection p(const char* from, const char* to) {
    return {QString::fromUtf8(from), QString::fromUtf8(to), QStringLiteral("de")};
}
DictionaryWord w(const char* word, DictionaryWordSource source = kManual, int day = 1, WL::Pairs pairs = {}) {
    return {QString::fromUtf8(word), source, may(day), std::move(pairs)};
}
QSet<QString> set(std::initializer_list<const char*> texts) {
    QSet<QString> out;
    for (const char* t : texts)
        out.insert(QString::fromUtf8(t));
    return out;
}
QSet<QString> numbered(const char* prefix, int from, int count) {
    QSet<QString> out;
    for (int i = from; i < from + count; ++i)
        out.insert(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 4, 10, QLatin1Char('0')));
    return out;
}

TEST(DictionaryRebaseTest, PerKeyMergeTable) {
    struct Case {
        const char* name;
        WL::Words base, local, server;
        WL::Words expected;
        WL::Pairs lost = {};
    };
    const Case cases[] = {
        {"only in base", {w("Alt")}, {}, {}, {}},
        {"deleted locally, server added a pair",
         {w("Hand", kManual, 1)},
         {},
         {w("Hand", kManual, 1, {p("hant", "Hand")})},
         {w("Hand", kAuto, 1, {p("hant", "Hand")})}},
        {"deleted locally, server unchanged", {w("Hand", kManual, 1)}, {}, {w("Hand", kManual, 1)}, {}},
        {"deleted locally, server made it manual",
         {w("Lern", kAuto, 1, {p("lrn", "Lern")})},
         {},
         {w("Lern", kManual, 1, {p("lrn", "Lern"), p("larn", "Lern")})},
         {w("Lern", kManual, 1, {p("larn", "Lern")})}},
        {"deleted on the server, its base carried pairs: a new local pair goes unreported",
         {w("Ziel", kAuto, 1, {p("zil", "Ziel")})},
         {w("Ziel", kAuto, 1, {p("zil", "Ziel"), p("ziehl", "Ziel")})},
         {},
         {}},
        {"deleted on the server, its base had no pairs: a new local pair comes back on a learnt word",
         {w("Ziel", kManual, 1)},
         {w("Ziel", kManual, 4, {p("ziehl", "Ziel")})},
         {},
         {w("Ziel", kAuto, 4, {p("ziehl", "Ziel")})}},
        {"added on both sides",
         {},
         {w("Kaffee", kManual, 5, {p("kafe", "Kaffee")})},
         {w("kaffee", kAuto, 3, {p("cafe", "kaffee")})},
         {w("Kaffee", kManual, 3, {p("cafe", "kaffee"), p("kafe", "Kaffee")})}},
        {"local case respelling moves the server's new pair along",
         {w("iphone", kAuto, 1, {p("ifon", "iphone")})},
         {w("iPhone", kAuto, 1, {p("ifon", "iphone")})},
         {w("iphone", kAuto, 1, {p("ifon", "iphone"), p("ifone", "iphone")})},
         {w("iPhone", kAuto, 1, {p("ifon", "iphone"), p("ifone", "iPhone")})}},
        {"both respelled: the server's text wins",
         {w("grafik", kAuto, 1, {p("grafick", "grafik")})},
         {w("GRAFIK", kAuto, 1, {p("grafick", "grafik")})},
         {w("Grafik", kAuto, 1, {p("grafick", "grafik")})},
         {w("Grafik", kAuto, 1, {p("grafick", "grafik")})}},
        {"both respelled: a local manual word over a learnt base wins",
         {w("grafik", kAuto, 1, {p("grafick", "grafik")})},
         {w("GRAFIK", kManual, 1, {p("grafick", "grafik")})},
         {w("Grafik", kAuto, 1, {p("grafick", "grafik")})},
         {w("GRAFIK", kManual, 1, {p("grafick", "grafik")})}},
        {"pairs changed on both sides",
         {w("Wort", kAuto, 1, {p("a", "Wort"), p("b", "Wort")})},
         {w("Wort", kAuto, 1, {p("b", "Wort"), p("c", "Wort")})},
         {w("Wort", kAuto, 1, {p("a", "Wort"), p("b", "Wort"), p("d", "Wort")})},
         {w("Wort", kAuto, 1, {p("b", "Wort"), p("c", "Wort"), p("d", "Wort")})}},
        {"a bare learnt word stays while both sides hold it",
         {w("Bare", kAuto)},
         {w("Bare", kAuto)},
         {w("Bare", kAuto)},
         {w("Bare", kAuto)}},
        {"the email spelling the server replaced takes the new local pair",
         {w("email", kManual)},
         {w("email", kManual, 1, {p("imehl", "email")})},
         {w("E-Mail", kManual, 2)},
         {w("E-Mail", kManual, 2, {p("imehl", "E-Mail")})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r =
            rebaseDictionary({.base = c.base, .local = c.local, .server = c.server, .now = may(20)});
        EXPECT_EQ(r.words, c.expected);
        EXPECT_EQ(r.lostCorrections, c.lost);
        EXPECT_TRUE(r.pendingEvictions.isEmpty());
    }
}

TEST(DictionaryRebaseTest, BlockedWords) {
    // A key blocked on both sides keeps only the pairs both sides have.
    const auto both = rebaseDictionary({.base = {w("Block", kAuto, 1, {p("a", "Block")})},
                                        .local = {w("Block", kAuto, 1, {p("a", "Block"), p("b", "Block")})},
                                        .server = {w("Block", kAuto, 1, {p("a", "Block"), p("c", "Block")})},
                                        .localBlocked = set({"block"}),
                                        .serverBlocked = set({"Block"}),
                                        .now = may(20)});
    EXPECT_EQ(both.words, (WL::Words{w("Block", kAuto, 1, {p("a", "Block")})}));
    EXPECT_EQ(both.learningBlockedWords, set({"block"}));

    // Only the local additions that fit under 2000 go in, smallest first; the server's stay.
    QSet<QString> local = numbered("z", 0, 10);
    const auto room = rebaseDictionary({.localBlocked = local, .serverBlocked = numbered("a", 0, 1995)});
    EXPECT_EQ(room.learningBlockedWords.size(), 2000);
    EXPECT_TRUE(room.learningBlockedWords.contains(QStringLiteral("z0004")));
    EXPECT_FALSE(room.learningBlockedWords.contains(QStringLiteral("z0005")));
    const auto full = rebaseDictionary({.localBlocked = local, .serverBlocked = numbered("a", 0, 2001)});
    EXPECT_EQ(full.learningBlockedWords, numbered("a", 0, 2001));
    // Unblocked locally while the server kept it: unblocked.
    EXPECT_EQ(
        rebaseDictionary(
            {.baseBlocked = set({"x", "y"}), .localBlocked = set({"y"}), .serverBlocked = set({"x", "y"})})
            .learningBlockedWords,
        set({"y"}));
    // A word present only in the base goes even when blocked.
    EXPECT_TRUE(rebaseDictionary({.base = {w("Alt")},
                                  .baseBlocked = set({"alt"}),
                                  .localBlocked = set({"alt"}),
                                  .serverBlocked = set({"alt"})})
                    .words.isEmpty());
}

TEST(DictionaryRebaseTest, UploadNormalisationReplaysWithinLimits) {
    // server = base: the local state in normal form; a deletion stays; an old pair makes room.
    WL::Words base;
    for (int i = 0; i < 8; ++i)
        base.append(w(qPrintable(QStringLiteral("W%1").arg(i)), kAuto, 1,
                      {{QStringLiteral("x%1").arg(i), QStringLiteral("W%1").arg(i), QStringLiteral("de")}}));
    WL::Words local = base;
    local.removeAt(3);
    WL::Pairs eight;
    for (int i = 0; i < 8; ++i)
        eight.append({QStringLiteral("v%1").arg(i), QStringLiteral("Voll"), QStringLiteral("de")});
    base.append(w("Voll", kAuto, 1, eight));
    local.append(w("Voll", kAuto, 1, eight + WL::Pairs{p("neu", "Voll")}));
    const PairAgeOf age(
        [](const DictionaryCorrection& c) { return c.from == QLatin1String("v0") ? may(1) : may(10); });
    const auto r = rebaseDictionary({.base = base,
                                     .local = local,
                                     .server = base,
                                     .baseBlocked = {},
                                     .localBlocked = set({"ziel"}),
                                     .serverBlocked = {},
                                     .pairAge = &age,
                                     .now = may(20)});
    EXPECT_EQ(r.words.size(), 8);
    EXPECT_FALSE(std::any_of(r.words.cbegin(), r.words.cend(),
                             [](const auto& x) { return x.word == QLatin1String("W3"); }));
    EXPECT_EQ(r.pendingEvictions,
              (WL::Pairs{{QStringLiteral("v0"), QStringLiteral("Voll"), QStringLiteral("de")}}));
    EXPECT_TRUE(r.lostCorrections.isEmpty());
    EXPECT_EQ(r.learningBlockedWords, set({"ziel"}));
    // Without an age (a merge, not an upload) the pair finds no room and is lost.
    const auto merged = rebaseDictionary({.base = base, .local = local, .server = base, .now = may(20)});
    EXPECT_EQ(merged.lostCorrections, (WL::Pairs{p("neu", "Voll")}));
}

TEST(DictionaryRebaseTest, SkippedLearningIsLostAndServerPairsReturn) {
    const WL::Words base{w("Ziel", kAuto, 1, {p("zil", "Ziel"), p("zeel", "Ziel")})};
    const WL::Words local{w("Ziel", kAuto, 1, {p("zil", "Ziel"), p("ziehl", "Ziel")})};
    const auto skipped = rebaseDictionary(
        {.base = base, .local = local, .server = base, .skipLocalLearning = true, .now = may(20)});
    EXPECT_EQ(skipped.lostCorrections, (WL::Pairs{p("ziehl", "Ziel")}));
    // The base pair the local side had removed comes back, unless the user took it back.
    EXPECT_EQ(skipped.words, (WL::Words{w("Ziel", kAuto, 1, {p("zeel", "Ziel"), p("zil", "Ziel")})}));
    const auto unlearned = rebaseDictionary({.base = base,
                                             .local = local,
                                             .server = base,
                                             .skipLocalLearning = true,
                                             .unlearnedKeys = {correctionKey(p("zeel", "Ziel"))},
                                             .now = may(20)});
    EXPECT_EQ(unlearned.words, (WL::Words{w("Ziel", kAuto, 1, {p("zil", "Ziel")})}));
    // 2000 merged blocked words replay nothing either.
    const auto blocked = rebaseDictionary({.base = base,
                                           .local = local,
                                           .server = base,
                                           .localBlocked = numbered("b", 0, 2000),
                                           .now = may(20)});
    EXPECT_EQ(blocked.lostCorrections, (WL::Pairs{p("ziehl", "Ziel")}));
    // A pair whose `from` is the preferred spelling of its own target is refused, not lost.
    const auto refused =
        rebaseDictionary({.base = {w("E-Mail", kManual)},
                          .local = {w("E-Mail", kManual), w("email", kAuto, 1, {p("E-Mail", "email")})},
                          .server = {w("E-Mail", kManual)},
                          .now = may(20)});
    EXPECT_TRUE(refused.lostCorrections.isEmpty());
    EXPECT_EQ(refused.words, (WL::Words{w("E-Mail", kManual)}));
}

TEST(DictionaryRebaseTest, RestoreCorrections) {
    const WL::Words reference{w("Ziel", kAuto, 3, {p("zil", "Ziel")})};
    EXPECT_EQ(restoreCorrections({p("fremd", "Ziel")}, {w("b"), w("a")}, reference),
              (WL::Words{w("a"), w("b")}));
    EXPECT_EQ(restoreCorrections({p("zil", "Ziel")}, {}, reference), reference);
    EXPECT_EQ(restoreCorrections({p("zil", "Ziel")}, {w("ZIEL", kManual, 5)}, reference),
              (WL::Words{w("ZIEL", kManual, 5, {p("zil", "Ziel")})}));
}

} // namespace detail_DictionaryRebaseTest

} // namespace zv
