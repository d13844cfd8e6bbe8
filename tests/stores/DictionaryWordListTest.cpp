#include "stores/DictionaryWordList.h"

#include "base/ReferenceDate.h"
#include "support/PairAgeFakes.h"

#include <gtest/gtest.h>

namespace zv {

using test::PairAgeOf;

namespace detail_DictionaryWordListTest {

using WL = DictionaryWordList;
constexpr auto kManual = DictionaryWordSource::Manual;
constexpr auto kAuto = DictionaryWordSource::Auto;

// Day `d` of May 2024.
WallTime may(int d) {
    return wallTimeFromReferenceSeconds(736214400 + (d - 1) * 86400);
}
DictionaryCorrection p(const char* from, const char* to, const char* language = "de") {
    return {QString::fromUtf8(from), QString::fromUtf8(to), QString::fromUtf8(language)};
}
DictionaryWord w(const char* word, DictionaryWordSource source = kManual, int day = 1, WL::Pairs pairs = {}) {
    return {QString::fromUtf8(word), source, may(day), std::move(pairs)};
}
QStringList texts(const WL::Words& words) {
    QStringList out;
    for (const auto& x : words)
        out << x.word;
    return out;
}
// A list of `n` learnt words with one pair each.
WL::Words learntWords(int n, int firstDay = 1) {
    WL::Words out;
    for (int i = 0; i < n; ++i) {
        const QByteArray word = "w" + QByteArray::number(i);
        out.append({QString::fromLatin1(word),
                    kAuto,
                    may(firstDay),
                    {{QString::fromLatin1("x" + word), QString::fromLatin1(word), QStringLiteral("de")}}});
    }
    return out;
}
// One pair attached without evictions, as a rebase without pair ages attaches it; none when the
// list would break a limit.
std::optional<WL::Words> attachAlone(const DictionaryCorrection& pair, const WL::Words& words, WallTime now) {
    WL::Attacher attacher(words, nullptr, false, now);
    if (!attacher.attach(pair))
        return std::nullopt;
    return attacher.takeWords();
}
// Age: the day in the `from` text after a '@', else the distant past.
PairAgeOf ageFromText() {
    return PairAgeOf([](const DictionaryCorrection& c) {
        const qsizetype at = c.from.indexOf(u'@');
        return at < 0 ? kEarliestWallTime : may(c.from.mid(at + 1).toInt());
    });
}

TEST(DictionaryWordListTest, Keys) {
    struct Row {
        const char* text;
        const char* wordKey;
        const char* compactKey;
    };
    const Row rows[] = {
        {"Straße", "straße", "straße"},
        {"STRASSE", "strasse", "strasse"},
        {"  Straße\n", "straße", "straße"},
        {"E-Mail", "e-mail", "email"},
        {"e\u2010mail", "e\u2010mail", "email"},
        {"e\u2011mail", "e\u2011mail", "email"},
        {"e_mail", "e_mail", "email"},
        {"e mail", "e mail", "email"},
        {"e\u2013mail", "e\u2013mail", "e\u2013mail"},
        {"   ", "", ""},
        {"Ca\u0301fe", "c\u00E1fe", "c\u00E1fe"},
        // Untailored: the capital dotted I lowers to i with a combining dot, never to a Turkish i.
        {"\u0130stanbul", "i\u0307stanbul", "i\u0307stanbul"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(WL::wordKey(QString::fromUtf8(row.text)), QString::fromUtf8(row.wordKey));
        EXPECT_EQ(WL::compactKey(QString::fromUtf8(row.text)), QString::fromUtf8(row.compactKey));
    }
    EXPECT_EQ(WL::looseKey(p("imail", "E-Mail", "DE")), QStringLiteral("imail\u0001de\u0001email"));
    EXPECT_EQ(WL::scalarCount(QStringLiteral("a\U0001F600")), 2);
    // Ignoring case folds fully: 'ß' and 'ss' are one spelling (the comparison is not locale-aware).
    EXPECT_TRUE(WL::equalIgnoringCase(QStringLiteral("Straße"), QStringLiteral("STRASSE")));
    EXPECT_TRUE(WL::equalIgnoringCase(QStringLiteral("Pankreas"), QStringLiteral("pankreas")));
    EXPECT_FALSE(WL::equalIgnoringCase(QStringLiteral("Müller"), QStringLiteral("Muller")));
}

TEST(DictionaryWordListTest, WordOrderIsCaseInsensitiveAndStable) {
    WL::Words words{w("beta"), w("Alpha"), w("alpha")};
    WL::sortWords(words);
    EXPECT_EQ(texts(words),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta")}));
    words = {w("alpha"), w("Alpha")};
    WL::sortWords(words);
    EXPECT_EQ(texts(words), (QStringList{QStringLiteral("alpha"), QStringLiteral("Alpha")}));

    // A list in normal form in one locale is sorted again in another (Swedish puts "ä" after "z").
    const WL::Words german = WL::normalizedWords({w("zebra"), w("äpple")});
    EXPECT_EQ(texts(german), (QStringList{QStringLiteral("äpple"), QStringLiteral("zebra")}));
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QStringList swedish = texts(WL::normalizedWords(german));
    QLocale::setDefault(before);
    EXPECT_EQ(swedish, (QStringList{QStringLiteral("zebra"), QStringLiteral("äpple")}));
}

TEST(DictionaryWordListTest, NormalForms) {
    const WL::Words merged = WL::normalizedWords(
        {w("Apple", kAuto, 1, {p("apel", "Apple")}), w("apple", kManual, 3, {p("aple", "apple")}),
         w("APPLE", kAuto, 2, {p("apel", "Apple"), p("äpple", "APPLE")}), w("   ", kManual, 1)});
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0],
              w("apple", kManual, 1, {p("apel", "Apple"), p("aple", "apple"), p("äpple", "APPLE")}));
    EXPECT_EQ(WL::normalizedWords({w("colour", kAuto), w("Colour", kAuto)}), (WL::Words{w("Colour", kAuto)}));
    EXPECT_EQ(WL::normalizedCorrections({p("a", "b", "DE"), p("a", "b", "de")}),
              (WL::Pairs{p("a", "b", "DE")}));
    // Merged words come out in one order whatever the hash seed.
    const WL::Words many = WL::normalizedWords({w("b"), w("B", kAuto), w("a"), w("A", kAuto)});
    EXPECT_EQ(texts(many), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(DictionaryWordListTest, LimitsAndEviction) {
    // Attaching to a manual word keeps it manual and makes no learnt word.
    const auto attached = attachAlone(p("pankreas", "Pankreas"), {w("Pankreas")}, may(9));
    ASSERT_TRUE(attached);
    EXPECT_EQ(*attached, (WL::Words{w("Pankreas", kManual, 1, {p("pankreas", "Pankreas")})}));

    WL::Pairs eight;
    for (int i = 1; i <= 8; ++i)
        eight.append(p(qPrintable(QStringLiteral("t%1@%2").arg(i).arg(10 - i)), "Ziel"));
    const WL::Words full{w("Ziel", kAuto, 1, eight), w("Andere", kAuto, 1, {p("alt@1", "Andere")})};
    EXPECT_TRUE(WL::fitsLimits(full));
    EXPECT_FALSE(attachAlone(p("neu@20", "ziel"), full, may(20)));
    // The 9th pair of a word evicts the oldest pair of that word, not the older one elsewhere.
    const auto ninth = WL::attachCorrectionEvicting(p("neu@20", "ziel"), full, ageFromText(), may(20));
    ASSERT_TRUE(ninth);
    EXPECT_EQ(ninth->evicted, (WL::Pairs{p("t8@2", "Ziel")}));
    EXPECT_EQ(ninth->words[0].corrections.size(), 8);

    // The 401st pair and the 501st word evict the oldest pair anywhere (its learnt word goes).
    const WL::Words fourHundred = learntWords(400);
    EXPECT_FALSE(attachAlone(p("neu", "Neu"), fourHundred, may(20)));
    auto room = WL::attachCorrectionEvicting(p("neu", "Neu"), fourHundred, ageFromText(), may(20));
    ASSERT_TRUE(room);
    EXPECT_EQ(room->evicted.size(), 1);
    EXPECT_EQ(room->words.size(), 400);
    WL::Words fiveHundred = learntWords(300);
    for (int i = 0; i < 200; ++i)
        fiveHundred.append(w(qPrintable(QStringLiteral("m%1").arg(i))));
    EXPECT_FALSE(attachAlone(p("neu", "Neu"), fiveHundred, may(20)));
    EXPECT_TRUE(WL::attachCorrectionEvicting(p("neu", "Neu"), fiveHundred, ageFromText(), may(20)));

    // A list already past a limit takes no pair, whether attached alone or in a run.
    WL::Words overlong = learntWords(3);
    overlong[1].corrections[0].from = QString(101, u'x');
    EXPECT_FALSE(attachAlone(p("neu", "Neu"), overlong, may(20)));
    const PairAgeOf age = ageFromText();
    WL::Attacher run(overlong, &age, false, may(20));
    EXPECT_FALSE(run.attach(p("neu", "Neu")));
    EXPECT_EQ(run.words(), overlong);

    // A pair that alone breaks a limit is never attached and evicts nothing.
    const QByteArray longTarget(101, 'x');
    EXPECT_FALSE(WL::attachCorrectionEvicting(p("x", longTarget.constData()), full, ageFromText(), may(20)));
    EXPECT_TRUE(WL::fitsLimits({w("x", kAuto, 1, {p("x", QByteArray(100, 'y').constData())})}));
}

TEST(DictionaryWordListTest, ARunOfAttachesMatchesOneAtATimeAndAFailedOneChangesNothing) {
    // Attaching one pair after another onto one list gives what attaching each onto the last
    // result gives, evictions included.
    const WL::Words start = learntWords(400);
    const PairAgeOf age = ageFromText();
    WL::Attacher attacher(start, &age, true, may(30));
    WL::Words stepwise = start;
    WL::Pairs runEvicted, stepEvicted;
    for (int i = 0; i < 12; ++i) {
        const QByteArray from = QStringLiteral("neu%1@%2").arg(i).arg(20 + i).toUtf8();
        const DictionaryCorrection pair = p(from.constData(), i % 2 ? "Neu" : "Anders");
        ASSERT_TRUE(attacher.attach(pair, &runEvicted));
        auto one = WL::attachCorrectionEvicting(pair, stepwise, ageFromText(), may(30));
        ASSERT_TRUE(one);
        stepwise = one->words;
        stepEvicted += one->evicted;
    }
    EXPECT_EQ(attacher.words(), stepwise);
    EXPECT_EQ(runEvicted, stepEvicted);
    EXPECT_EQ(runEvicted.size(), 12);

    // 500 manual words, one carrying a pair: giving that pair up leaves no room for a new word,
    // so the pair given up comes back and the list stays as it was.
    WL::Words manual;
    for (int i = 0; i < 500; ++i)
        manual.append(w(qPrintable(QStringLiteral("m%1").arg(i, 3, 10, QLatin1Char('0')))));
    manual[7].corrections = {p("em sieben@1", "m007")};
    const PairAgeOf fullAge = ageFromText();
    WL::Attacher full(manual, &fullAge, true, may(30));
    WL::Pairs evicted;
    EXPECT_FALSE(full.attach(p("neu@20", "Neu"), &evicted));
    EXPECT_TRUE(evicted.isEmpty());
    EXPECT_EQ(full.words(), manual);
    // The same list still takes a pair on one of its words afterwards.
    EXPECT_TRUE(full.attach(p("em acht@2", "m008"), &evicted));
    EXPECT_EQ(full.words()[8].corrections, (WL::Pairs{p("em acht@2", "m008")}));
}

TEST(DictionaryWordListTest, KeysKeptWithTheValuesFollowEveryChange) {
    DictionaryWord word = w("Straße", kAuto, 1, {p("strasse", "Straße")});
    EXPECT_EQ(WL::wordKey(word), QStringLiteral("straße"));
    const DictionaryWord copy = word;
    word.word[0] = u'B';
    EXPECT_EQ(WL::wordKey(word), QStringLiteral("btraße"));
    EXPECT_EQ(WL::wordKey(copy), QStringLiteral("straße"));
    word.word.append(QStringLiteral("-Nord"));
    EXPECT_EQ(WL::compactKey(word), QStringLiteral("btraßenord"));
    word.word = QStringLiteral("  E-Mail ");
    EXPECT_EQ(WL::wordKey(word), QStringLiteral("e-mail"));
    EXPECT_EQ(WL::compactKey(word), QStringLiteral("email"));

    DictionaryCorrection& pair = word.corrections[0];
    const QString before = correctionKey(pair);
    pair.to.chop(1);
    EXPECT_NE(correctionKey(pair), before);
    EXPECT_EQ(correctionKey(pair), correctionKey(pair.from, pair.to, pair.language));
    pair.language = QStringLiteral("DE-at");
    EXPECT_EQ(correctionKey(pair),
              correctionKey(QStringLiteral("strasse"), QStringLiteral("Straß"), QStringLiteral("de-at")));
}

TEST(DictionaryWordListTest, RemovingAndForgetting) {
    const WL::Words words{w("Auto", kAuto, 1, {p("ato", "Auto")}), w("Hand", kManual, 1, {p("hant", "Hand")}),
                          w("Leer", kAuto, 1)};
    EXPECT_EQ(texts(WL::removeCorrections({p("ato", "Auto"), p("hant", "Hand")}, words, {})),
              (QStringList{QStringLiteral("Hand"), QStringLiteral("Leer")}));
    EXPECT_EQ(texts(WL::removeCorrections({p("ato", "Auto")}, words, {QStringLiteral("auto")})),
              (QStringList{QStringLiteral("Auto"), QStringLiteral("Hand"), QStringLiteral("Leer")}));
    EXPECT_EQ(WL::forgetWord(QStringLiteral("Müller"), {w("müller"), w("Mayer")}), (WL::Words{w("Mayer")}));
    EXPECT_EQ(WL::forgetWord(QStringLiteral("Müller"), {w("Müller", kManual, 1, {p("Miller", "Müller")})}),
              (WL::Words{w("Müller", kAuto, 1, {p("Miller", "Müller")})}));
}

TEST(DictionaryWordListTest, PreferredSpellingAndRetargets) {
    const WL::Words spellings{w("E-Mail", kAuto, 2), w("email", kManual, 5), w("e-mail", kAuto, 1)};
    EXPECT_EQ(WL::preferredWord(QStringLiteral("email"), spellings, false)->word, QStringLiteral("email"));
    EXPECT_EQ(
        WL::preferredWord(QStringLiteral("email"), {w("e-mail", kAuto, 1), w("E-Mail", kAuto, 1)}, false)
            ->word,
        QStringLiteral("E-Mail"));
    EXPECT_FALSE(WL::preferredWord(QStringLiteral("email"), {w("E-Mail", kAuto)}, true));

    EXPECT_EQ(WL::retargetCorrection(p("imail", "e-mail"), {w("E-Mail")}, false), p("imail", "E-Mail"));
    EXPECT_EQ(WL::retargetCorrection(p("email", "e-mail"), {w("email")}, false), std::nullopt);
    EXPECT_EQ(WL::retargetCorrection(p("imail", "e-mail"), {}, false), p("imail", "e-mail"));

    // Respelling a pair onto a target that already carries it leaves just the removal.
    const auto respelled = WL::respellCorrection(
        p("imail", "Email"), QStringLiteral("E-Mail"),
        {w("Email", kAuto, 1, {p("imail", "Email")}), w("E-Mail", kAuto, 1, {p("imail", "E-Mail")})},
        ageFromText(), may(9));
    ASSERT_TRUE(respelled);
    EXPECT_EQ(respelled->pair, std::nullopt);
    EXPECT_EQ(respelled->words, (WL::Words{w("E-Mail", kAuto, 1, {p("imail", "E-Mail")})}));
    EXPECT_FALSE(WL::respellCorrection(p("x", "y"), QStringLiteral("z"), {w("y")}, ageFromText(), may(9)));
}

TEST(DictionaryWordListTest, RespellingLearntWords) {
    const auto kube =
        WL::respellAutoWord(QStringLiteral("Kubernetes"),
                            {w("kubernetes", kAuto, 3, {p("cubernetes", "kubernetes")})}, ageFromText());
    ASSERT_TRUE(kube);
    EXPECT_EQ(kube->words, (WL::Words{w("Kubernetes", kAuto, 3, {p("cubernetes", "Kubernetes")})}));
    EXPECT_EQ(kube->moved, (QList<WL::Move>{{p("cubernetes", "kubernetes"), p("cubernetes", "Kubernetes")}}));

    WL::Pairs nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(p(qPrintable(QStringLiteral("f%1@%2").arg(i).arg(i + 1)), "email"));
    const auto capped =
        WL::respellAutoWord(QStringLiteral("E-Mail"), {w("email", kAuto, 1, nine)}, ageFromText());
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->moved.size(), 8);
    EXPECT_EQ(capped->dropped, (WL::Pairs{p("f1@2", "email")}));
    EXPECT_FALSE(WL::respellAutoWord(QStringLiteral("E-Mail"),
                                     {w("email", kAuto, 1, nine), w("e-mail", kManual)}, ageFromText()));
    EXPECT_FALSE(WL::respellAutoWord(QStringLiteral("email"), {w("email", kAuto, 1, {p("imail", "email")})},
                                     ageFromText()));
}

TEST(DictionaryWordListTest, WhatAnEditBearsOut) {
    const WL::Words before{w("email", kAuto, 1, {p("imail", "email"), p("imail", "E-Mail")}),
                           w("dass", kAuto, 1, {p("das", "dass")})};
    EXPECT_EQ(WL::pairsToUnlearn(p("das", "dass"), before, before), (WL::Pairs{p("das", "dass")}));
    EXPECT_EQ(WL::pairsToUnlearn(p("imail", "email"), before, {w("dass", kAuto, 1, {p("das", "dass")})}),
              (WL::Pairs{p("imail", "E-Mail"), p("imail", "email")}));

    struct Row {
        const char* a;
        const char* b;
        bool expected;
    };
    for (const Row& row : {Row{"Bremen", "bremen", true}, Row{"Bremen", "Bremen", false},
                           Row{"Bremen", "bremer", false}, Row{"", "a", false}, Row{"Äpfel", "äpfel", true}})
        EXPECT_EQ(WL::differsOnlyInInitialCase(QString::fromUtf8(row.a), QString::fromUtf8(row.b)),
                  row.expected)
            << row.a << " " << row.b;

    const WL::Pairs candidates{p("das", "dass"), p("...", "dass"), p("habe", "hatte")};
    EXPECT_EQ(WL::observedPairs(QStringLiteral("ich habe das gemacht"),
                                QStringLiteral("ich habe dass gemacht"), candidates),
              (WL::Pairs{p("das", "dass")}));
    EXPECT_EQ(
        WL::observedSinglePairs(QStringLiteral("das und das"), QStringLiteral("dass und dass"), candidates),
        WL::Pairs{});
    EXPECT_EQ(WL::wordTokens(QStringLiteral("Dr. E-Mail's z.B. don\u2019t 3,5")),
              (QStringList{QStringLiteral("Dr"), QStringLiteral("E-Mail's"), QStringLiteral("z.B"),
                           QStringLiteral("don\u2019t"), QStringLiteral("3"), QStringLiteral("5")}));
}

} // namespace detail_DictionaryWordListTest

} // namespace zv
