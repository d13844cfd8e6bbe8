// Editing by hand: the outcomes of adding terms and rules (trimming, scalar length, word count,
// case-insensitive duplicates with full case folding), the ranked rejection of a batch of terms,
// removal by exact text, and that a refused edit neither counts as a change nor syncs.

#include "DictionaryStoreFixture.h"
#include "support/DictionaryStoreProbe.h"

namespace zv {

namespace detail_DictionaryStoreEditsTest {

using DictionaryEditsTest = test::DictionaryStoreFixture;
using O = DictionaryStore::EntryOutcome;

QString repeated(const QString& piece, int times) {
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST_F(DictionaryEditsTest, AddingTermsOneByOne) {
    signIn();
    makeStore();
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        QString term;
        O outcome;
    };
    const std::vector<Case> cases{
        {QStringLiteral("  Pankreas \n"), O::added},
        {QStringLiteral(" \t\n"), O::empty},
        {QStringLiteral("PANKREAS"), O::duplicate},
        // 35 scalars pass although they are 36 UTF-16 units; 36 scalars do not.
        {repeated(QStringLiteral("a"), 34) + emoji, O::added},
        {repeated(QStringLiteral("b"), 35) + emoji, O::tooLong},
        {QStringLiteral("eins zwei\t drei"), O::added},
        {QStringLiteral("eins zwei drei vier"), O::tooManyWords},
        // The length is checked before the words.
        {QStringLiteral("eins zwei drei vier fünf sechs sieben"), O::tooLong},
        {QStringLiteral("Straße"), O::added},
        // Case is ignored by full folding: ß and ss are the same letters.
        {QStringLiteral("STRASSE"), O::duplicate},
        {QStringLiteral("strasse"), O::duplicate},
    };
    for (const Case& c : cases) {
        const qint64 before = test::DictionaryStoreProbe::mutationGeneration(*store);
        EXPECT_EQ(store->addWord(c.term), c.outcome) << c.term.toStdString();
        EXPECT_EQ(test::DictionaryStoreProbe::mutationGeneration(*store) != before, c.outcome == O::added)
            << c.term.toStdString();
    }
    idle();
    EXPECT_EQ(words(),
              (QStringList{repeated(QStringLiteral("a"), 34) + emoji, QStringLiteral("eins zwei\t drei"),
                           QStringLiteral("Pankreas"), QStringLiteral("Straße")}));
    for (const DictionaryWord& w : store->words())
        EXPECT_EQ(w.source, DictionaryWordSource::Manual);
    // The manual words reached the service.
    EXPECT_EQ(serverWords(book().document(QStringLiteral("tok-A"))).size(), 4);
}

TEST_F(DictionaryEditsTest, AddingSeveralTermsReportsTheHighestRankedRefusal) {
    signIn();
    makeStore();
    ASSERT_EQ(store->addWord(QStringLiteral("Pankreas")), O::added);
    struct Case {
        QStringList terms;
        QStringList added;
        std::optional<O> rejection;
    };
    const std::vector<Case> cases{
        {{QStringLiteral(" Niere "), QStringLiteral("Leber")},
         {QStringLiteral("Niere"), QStringLiteral("Leber")},
         std::nullopt},
        {{QStringLiteral(""), QStringLiteral("pankreas"), QStringLiteral("Milz")},
         {QStringLiteral("Milz")},
         O::duplicate},
        // A term accepted earlier in the same call counts as present.
        {{QStringLiteral("Herz"), QStringLiteral("HERZ")}, {QStringLiteral("Herz")}, O::duplicate},
        {{QStringLiteral("a b c d"), QStringLiteral("Lunge"), QStringLiteral("")},
         {QStringLiteral("Lunge")},
         O::tooManyWords},
        {{repeated(QStringLiteral("x"), 36), QStringLiteral("a b c d"), QStringLiteral("leber")},
         {},
         O::tooLong},
        {{QStringLiteral("  ")}, {}, O::empty},
        {{}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const qint64 before = test::DictionaryStoreProbe::mutationGeneration(*store);
        const auto result = store->addWords(c.terms);
        EXPECT_EQ(result.added, c.added) << c.terms.join(u'|').toStdString();
        EXPECT_EQ(result.rejection, c.rejection) << c.terms.join(u'|').toStdString();
        EXPECT_EQ(test::DictionaryStoreProbe::mutationGeneration(*store) != before, !c.added.isEmpty());
    }
    idle();
    EXPECT_EQ(words(),
              (QStringList{QStringLiteral("Herz"), QStringLiteral("Leber"), QStringLiteral("Lunge"),
                           QStringLiteral("Milz"), QStringLiteral("Niere"), QStringLiteral("Pankreas")}));
}

TEST_F(DictionaryEditsTest, RemovingTakesTheExactManualText) {
    signIn();
    makeStore();
    ASSERT_EQ(store->addWord(QStringLiteral("Café")), O::added);
    idle();
    const qint64 before = test::DictionaryStoreProbe::mutationGeneration(*store);
    store->removeWord(QStringLiteral("café")); // case counts
    store->removeWord(QStringLiteral("Unbekannt"));
    EXPECT_EQ(test::DictionaryStoreProbe::mutationGeneration(*store), before);
    EXPECT_EQ(words(), QStringList{QStringLiteral("Café")});
    // The decomposed form is the same text.
    store->removeWord(QStringLiteral("Cafe\u0301"));
    idle();
    EXPECT_TRUE(words().isEmpty());
    EXPECT_TRUE(serverWords(book().document(QStringLiteral("tok-A"))).isEmpty());
}

TEST_F(DictionaryEditsTest, ReplacementRuleEdits) {
    signIn();
    makeStore();
    EXPECT_EQ(store->addReplacement(QStringLiteral("  mfg \n"), QStringLiteral(" Mit freundlichen Grüßen ")),
              O::added);
    EXPECT_EQ(store->addReplacement(QStringLiteral("MFG"), QStringLiteral("mit freundlichen GRÜSSEN")),
              O::duplicate);
    // The same spoken form with another text is a rule of its own.
    EXPECT_EQ(store->addReplacement(QStringLiteral("mfg"), QStringLiteral("MfG")), O::added);
    EXPECT_EQ(store->addReplacement(QStringLiteral(" "), QStringLiteral("x")), O::empty);
    EXPECT_EQ(store->addReplacement(QStringLiteral("x"), QStringLiteral("\n")), O::empty);
    EXPECT_EQ(store->addReplacement(QStringLiteral("a b c d"), QStringLiteral("x")), O::tooManyWords);
    EXPECT_EQ(store->addReplacement(repeated(QStringLiteral("o"), 36), QStringLiteral("x")), O::tooLong);
    // A long replacement is cut to 1000 scalars (a pair of surrogates is one).
    const QString emoji = QStringLiteral("\U0001F600");
    EXPECT_EQ(store->addReplacement(QStringLiteral("lang"), repeated(emoji, 1200)), O::added);
    ASSERT_EQ(store->replacements().size(), 3);
    EXPECT_EQ(store->replacements()[2].replacement, repeated(emoji, 1000));

    const QList<ReplacementRule> rules = store->replacements();
    EXPECT_EQ(rules[0].original, QStringLiteral("mfg"));
    EXPECT_EQ(rules[0].replacement, QStringLiteral("Mit freundlichen Grüßen"));
    EXPECT_TRUE(rules[0].enabled);
    EXPECT_EQ(store->updateReplacement(QUuid::createUuid(), QStringLiteral("a"), QStringLiteral("b")),
              O::empty);
    EXPECT_EQ(store->updateReplacement(rules[1].id, QStringLiteral("Mfg"),
                                       QStringLiteral("MIT FREUNDLICHEN GRÜßEN")),
              O::duplicate);
    // A rule may be changed into its own texts in another case.
    EXPECT_EQ(store->updateReplacement(rules[0].id, QStringLiteral("MfG"),
                                       QStringLiteral("Mit freundlichen Grüßen")),
              O::added);
    store->removeReplacement(rules[1].id);
    idle();
    ASSERT_EQ(store->replacements().size(), 2);
    EXPECT_EQ(store->replacements()[0].id, rules[0].id);
    EXPECT_EQ(store->replacements()[0].original, QStringLiteral("MfG"));
    EXPECT_EQ(store->replacements()[1].id, rules[2].id);
    const QJsonArray sent =
        book().document(QStringLiteral("tok-A")).value(QStringLiteral("word_replacements")).toArray();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject().value(QStringLiteral("original")), QStringLiteral("MfG"));
}

} // namespace detail_DictionaryStoreEditsTest

} // namespace zv
