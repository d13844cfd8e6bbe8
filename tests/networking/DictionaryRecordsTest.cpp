#include "networking/DictionaryTypes.h"

#include "base/ReferenceDate.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictionaryRecordsTest {
// 2024-05-01T00:00:00Z
const WallTime kMay1 = wallTimeFromReferenceSeconds(736214400);

TEST(DictionaryRecordsTest, PairKeysAndEquality) {
    const DictionaryCorrection lower{QStringLiteral("Strasse"), QStringLiteral("Straße"),
                                     QStringLiteral("de")};
    const DictionaryCorrection upper{QStringLiteral("Strasse"), QStringLiteral("Straße"),
                                     QStringLiteral("DE")};
    EXPECT_NE(lower, upper);
    EXPECT_EQ(correctionKey(lower), correctionKey(upper));
    EXPECT_NE(correctionKey({QStringLiteral("Foo"), QStringLiteral("Bar"), QStringLiteral("de")}),
              correctionKey({QStringLiteral("foo"), QStringLiteral("Bar"), QStringLiteral("de")}));
    const DictionaryCorrection composed{QStringLiteral("cafe"), QStringLiteral("caf\u00E9"),
                                        QStringLiteral("fr")};
    const DictionaryCorrection decomposed{QStringLiteral("cafe"), QStringLiteral("cafe\u0301"),
                                          QStringLiteral("fr")};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(correctionKey(composed), correctionKey(decomposed));
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    const DictionaryWord word{QStringLiteral("Wort"), DictionaryWordSource::Manual, kMay1, {}};
    DictionaryWord later = word;
    later.createdAt += std::chrono::milliseconds(1);
    EXPECT_NE(word, later);
}

TEST(DictionaryRecordsTest, CorrectionOrderIsByCodePointAndStable) {
    // U+1F600 (a surrogate pair in UTF-16) sorts after U+FFFD by code point, not before it.
    QList<DictionaryCorrection> pairs{
        {QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("de")},
        {QStringLiteral("\U0001F600"), QStringLiteral("x"), QStringLiteral("de")},
        {QStringLiteral("\uFFFD"), QStringLiteral("x"), QStringLiteral("de")},
        {QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("DE")},
        {QStringLiteral("a"), QStringLiteral("y"), QStringLiteral("de")}};
    sortCorrections(pairs);
    QStringList order;
    for (const auto& p : pairs)
        order << p.from + p.language;
    EXPECT_EQ(order, (QStringList{QStringLiteral("aDE"), QStringLiteral("ade"), QStringLiteral("bde"),
                                  QStringLiteral("\uFFFDde"), QStringLiteral("\U0001F600de")}));
}

TEST(DictionaryRecordsTest, WordJsonKeepsKeyOrderAndRoundTrips) {
    const QList<DictionaryWord> words{
        {QStringLiteral("Zelvan \"Ton\""),
         DictionaryWordSource::Auto,
         kMay1 + std::chrono::milliseconds(250),
         {{QStringLiteral("selvan"), QStringLiteral("Zelvan"), QStringLiteral("de")}}},
        {QStringLiteral("Pankreas"), DictionaryWordSource::Manual, kMay1, {}}};
    const QByteArray json = encodeDictionaryWords(words);
    EXPECT_EQ(json,
              QByteArray(R"([{"word":"Zelvan \"Ton\"","source":"auto","createdAt":736214400.25,)"
                         R"("corrections":[{"from":"selvan","to":"Zelvan","language":"de"}]},)"
                         R"({"word":"Pankreas","source":"manual","createdAt":736214400,"corrections":[]}])"));
    EXPECT_EQ(decodeDictionaryWords(json), words);

    const auto tolerant = decodeDictionaryWords(
        R"([{"word":"a","source":"manual","createdAt":1},{"word":"b","source":"auto","createdAt":2.5,"corrections":null,"extra":1}])");
    ASSERT_TRUE(tolerant);
    EXPECT_TRUE((*tolerant)[0].corrections.isEmpty());
    EXPECT_TRUE(encodeDictionaryWords(*tolerant).contains(R"("corrections":[]})"));

    for (const char* bad :
         {R"([{"word":"a","source":"Auto","createdAt":1}])", R"([{"word":"a","source":"manual"}])",
          R"([{"word":"a","source":"manual","createdAt":"1"}])",
          R"([{"word":"a","source":"manual","createdAt":1,"corrections":[{"from":"x","to":"y"}]}])",
          R"([{"word":"ok","source":"manual","createdAt":1},1])", R"({"word":"a"})", "["})
        EXPECT_FALSE(decodeDictionaryWords(bad)) << bad;
}

TEST(DictionaryRecordsTest, RuleJsonNeedsAllFourKeys) {
    const QUuid id = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    const QList<ReplacementRule> rules{
        {id, QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Grüßen"), false}};
    const QByteArray json = encodeReplacementRules(rules);
    EXPECT_EQ(json, QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","original":"mfg",)"
                               R"("replacement":"Mit freundlichen Grüßen","enabled":false}])"));
    EXPECT_EQ(decodeReplacementRules(json), rules);
    EXPECT_EQ(
        decodeReplacementRules(
            R"([{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","original":"mfg","replacement":"Mit freundlichen Grüßen","enabled":false}])"),
        rules);
    EXPECT_FALSE(decodeReplacementRules(
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","original":"a","replacement":"b","enabled":true},)"
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","original":"c","replacement":"d"}])"));
    EXPECT_FALSE(decodeReplacementRules(
        R"([{"id":"{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}","original":"a","replacement":"b","enabled":true}])"));
}

TEST(DictionaryRecordsTest, DatesAndTextsInCodePointOrder) {
    DictionaryDates dates{{QStringLiteral("\U0001F600"), kMay1},
                          {QStringLiteral("\uFFFD"), kMay1},
                          {QStringLiteral("a"), kMay1 + std::chrono::seconds(1)}};
    const QByteArray json = encodeDictionaryDates(dates);
    EXPECT_EQ(json,
              QByteArray("{\"a\":736214401,\"\xEF\xBF\xBD\":736214400,\"\xF0\x9F\x98\x80\":736214400}"));
    EXPECT_EQ(decodeDictionaryDates(json), dates);
    EXPECT_FALSE(decodeDictionaryDates(R"({"a":"x"})"));
    EXPECT_EQ(decodeDictionaryTexts(encodeDictionaryTexts({QStringLiteral("a\n"), QStringLiteral("\"")})),
              (QStringList{QStringLiteral("a\n"), QStringLiteral("\"")}));
    EXPECT_FALSE(decodeDictionaryTexts(R"(["a",1])"));
    // A time of day from the system clock comes back equal after the trip through the cache.
    const WallTime now = storedDictionaryDate(kMay1 + std::chrono::nanoseconds(123456789));
    EXPECT_EQ(decodeDictionaryWords(
                  encodeDictionaryWords({{QStringLiteral("x"), DictionaryWordSource::Manual, now, {}}}))
                  ->first()
                  .createdAt,
              now);
}

} // namespace detail_DictionaryRecordsTest

} // namespace zv
