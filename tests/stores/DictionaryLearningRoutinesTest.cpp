#include "stores/DictionaryLearning.h"

#include "base/ReferenceDate.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictionaryLearningRoutinesTest {
DictionaryLearningCandidate c(const QString& id, const char* from, const char* to,
                              std::optional<QString> alternativeOf = std::nullopt) {
    return {id, QString::fromUtf8(from), QString::fromUtf8(to), std::move(alternativeOf), false};
}

TEST(DictionaryLearningRoutinesTest, CandidateScreen) {
    struct Row {
        const char* name;
        DictionaryLearningCandidate candidate;
        const char* before;
        const char* after;
        bool valid;
    };
    const QString id64(64, u'a');
    const QByteArray b101(101, 'b'); // outlives the rows that point into it
    const Row rows[] = {
        {"plain", c(QStringLiteral("c-1_A"), "das", "dass"), "ich das", "ich dass", true},
        {"64-character id", c(id64, "das", "dass"), "das", "dass", true},
        {"65-character id", c(id64 + u'a', "das", "dass"), "das", "dass", false},
        {"id with a dot", c(QStringLiteral("c.1"), "das", "dass"), "das", "dass", false},
        {"from equals to", c(QStringLiteral("c"), "das", "das"), "das", "das x", false},
        {"four words", c(QStringLiteral("c"), "a", "b c d e"), "a", "b c d e", false},
        {"101 scalars", c(QStringLiteral("c"), "a", b101.constData()), "a", b101.constData(), false},
        {"blank from", c(QStringLiteral("c"), "  ", "b"), "a  b", "b", false},
        {"from missing in before", c(QStringLiteral("c"), "x", "b"), "a", "b", false},
        {"comma between words", c(QStringLiteral("c"), "Müller Meier", "Müller-Meier"), "Müller,Meier",
         "Müller-Meier", true},
        {"comma between digits stays", c(QStringLiteral("c"), "3 5", "3.5"), "3,5", "3.5", false},
        {"canonically equivalent", c(QStringLiteral("c"), "cafe\u0301", "Café"), "caf\u00E9", "Café", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DictionaryLearning::isValidLearningCandidate(row.candidate, QString::fromUtf8(row.before),
                                                               QString::fromUtf8(row.after)),
                  row.valid)
            << row.name;
}

TEST(DictionaryLearningRoutinesTest, KeysAndAlternatives) {
    EXPECT_EQ(DictionaryLearning::pairKey(QStringLiteral(" Müller"), QStringLiteral("Möller"),
                                          QStringLiteral("DE")),
              QStringLiteral(" Müller\u0001Möller\u0001de"));
    EXPECT_EQ(DictionaryLearning::normalizedTarget(QStringLiteral(" Möller ")),
              DictionaryLearning::normalizedTarget(QStringLiteral("mo\u0308ller")));
    const auto a = DictionaryLearning::observationKey(7, 1, QStringLiteral("D"),
                                                      c(QStringLiteral("x"), "a", "b"), QStringLiteral("de"));
    auto b = a;
    b.generation = 2;
    EXPECT_NE(a, b);

    const QString main = QStringLiteral("m");
    const auto chosen = DictionaryLearning::preferLongestAlternatives(
        {c(main, "a", "x"), c(QStringLiteral("alt1"), "a b c", "x y z", main),
         c(QStringLiteral("o"), "o", "p"), c(QStringLiteral("alt2"), "b c d", "y z w", main)});
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0].id, QStringLiteral("alt2"));
    EXPECT_EQ(chosen[1].id, QStringLiteral("o"));
}

TEST(DictionaryLearningRoutinesTest, ErrorClasses) {
    struct Row {
        APIError error;
        bool busy;
        std::optional<double> delay;
        bool rejection;
    };
    const Row rows[] = {
        {APIError::server("learning_busy", 503), true, 12.5, false},
        {APIError::server("dictionary_duplicate_word", 409), false, std::nullopt, true},
        {APIError::server("learning_target_blocked", 400), false, std::nullopt, true},
        {APIError::server("learning_target_blocked", 422), false, std::nullopt, false},
        {APIError::server("Dictionary_duplicate_word", 409), false, std::nullopt, false},
        {APIError::server("rate_limited", 429), false, 10, false},
        {APIError::server("boom", 500), false, 10, false},
        {APIError::server("invalid", 400), false, std::nullopt, false},
        {APIError::http(502), false, 10, false},
        {APIError::http(404), false, std::nullopt, false},
        {APIError::transport(), false, 10, false},
        {APIError::decoding(), false, std::nullopt, false},
        {APIError::unauthorized(), false, std::nullopt, false},
    };
    std::vector<std::pair<double, double>> draws;
    auto random = [&draws](double lo, double hi) {
        draws.emplace_back(lo, hi);
        return 12.5;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error.code.toStdString() + " " + std::to_string(row.error.status));
        EXPECT_EQ(DictionaryLearning::isLearningBusy(row.error), row.busy);
        EXPECT_EQ(DictionaryLearning::learningRetryDelay(row.error, random), row.delay);
        EXPECT_EQ(DictionaryLearning::isLearningRejection(row.error), row.rejection);
    }
    EXPECT_EQ(draws, (std::vector<std::pair<double, double>>{{5, 20}}));
}

TEST(DictionaryLearningRoutinesTest, CacheReadingAndRuleKeys) {
    const WallTime now = wallTimeFromReferenceSeconds(1000);
    const auto legacy =
        DictionaryLearning::decodeCachedWords(QByteArray(R"(["Kubernetes"," Pankreatitis"])"), now);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(*legacy, (QList<DictionaryWord>{
                           {QStringLiteral("Kubernetes"), DictionaryWordSource::Manual, now, {}},
                           {QStringLiteral(" Pankreatitis"), DictionaryWordSource::Manual, now, {}}}));
    EXPECT_EQ(DictionaryLearning::decodeCachedWords("[]", now), QList<DictionaryWord>{});
    EXPECT_FALSE(DictionaryLearning::decodeCachedWords(R"([1])", now));

    QHash<QString, ReplacementRule> base{
        {QStringLiteral("mfg"), {QUuid::createUuid(), QStringLiteral("mfg"), QStringLiteral("x"), true}}};
    EXPECT_FALSE(DictionaryLearning::replacementIsNew(
        {{}, QStringLiteral(" MFG "), QStringLiteral("y"), false}, base));
    EXPECT_TRUE(
        DictionaryLearning::replacementIsNew({{}, QStringLiteral("lg"), QStringLiteral("y"), true}, base));

    const DictionaryWord word{QStringLiteral(" E-Mail "),
                              DictionaryWordSource::Auto,
                              now,
                              {{QStringLiteral("imail"), QStringLiteral("E-Mail"), QStringLiteral("DE")},
                               {QStringLiteral("emil"), QStringLiteral("E-Mail"), QStringLiteral("de")}}};
    EXPECT_EQ(
        DictionaryLearning::wordSignature(word),
        QStringLiteral("E-Mail\u0002auto\u0002emil\u0001E-Mail\u0001de\u0002imail\u0001E-Mail\u0001de"));
    EXPECT_EQ(DictionaryLearning::wordSignatures(
                  {word, {QStringLiteral("Other"), DictionaryWordSource::Manual, now, {}}},
                  {QStringLiteral("email")}),
              QSet<QString>{DictionaryLearning::wordSignature(word)});
}

} // namespace detail_DictionaryLearningRoutinesTest

} // namespace zv
