#include "models/Session.h"

#include <gtest/gtest.h>

namespace zv {

TEST(UserProfile, ReadsIdentifiersTolerantly) {
    struct Case {
        const char* idJson;
        qint64 expected;
    };
    const Case cases[] = {
        {R"("42")", 42},
        {"42", 42},
        {R"("-17")", -17},
        {R"("+5")", 5},
        {R"("4 2")", 0},
        {R"("-")", 0},
        {R"("+")", 0},
        {R"("")", 0},
        {"null", 0},
        {"true", 0},
        {"4.5", 0},
        {R"("1e3")", 0},
        {R"(" 42")", 0},
        {R"("+-5")", 0},
        {R"("٤٢")", 0},
        {R"("9223372036854775807")", 9223372036854775807LL},
        {R"("9223372036854775808")", 0},
    };
    for (const Case& c : cases) {
        const QByteArray doc = QByteArray(R"({"id":)") + c.idJson + R"(,"organisation_id":7})";
        const auto profile = decodeUserProfile(doc);
        ASSERT_TRUE(profile) << c.idJson;
        EXPECT_EQ(profile->id, c.expected) << c.idJson;
        EXPECT_EQ(profile->organisationID, 7);
    }
}

TEST(UserProfile, TextsDefaultToEmptyAndNonObjectsFail) {
    const auto empty = decodeUserProfile(QByteArray("{}"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, UserProfile{});
    const auto mixed =
        decodeUserProfile(QByteArray(R"({"email":5,"display_name":null,"role":"admin","x":1})"));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->email, QString());
    EXPECT_EQ(mixed->role, QStringLiteral("admin"));
    EXPECT_FALSE(decodeUserProfile(QByteArray("[]")));
    EXPECT_FALSE(decodeUserProfile(QByteArray("\"x\"")));
}

TEST(UserProfile, WritesKeysInOrderAndRoundTrips) {
    const UserProfile p{-3, 9, QStringLiteral("a@b.example"), QStringLiteral("Zoë \"Z\""),
                        QStringLiteral("tester")};
    const QByteArray bytes = encodeUserProfile(p);
    EXPECT_EQ(bytes, QByteArray(R"({"id":-3,"organisation_id":9,"email":"a@b.example",)"
                                R"("display_name":"Zoë \"Z\"","role":"tester"})"));
    EXPECT_EQ(decodeUserProfile(bytes), p);
}

TEST(Session, EqualityUsesCanonicalTextsAndExpiry) {
    UserProfile composed{1, 2, {}, QStringLiteral("Zo\u00EB"), {}};
    UserProfile decomposed{1, 2, {}, QStringLiteral("Zoe\u0308"), {}};
    EXPECT_EQ(composed, decomposed);
    Session a{QStringLiteral("t"), std::nullopt, composed};
    Session b{QStringLiteral("t"), std::nullopt, decomposed};
    EXPECT_EQ(a, b);
    b.expiresAt = QStringLiteral("2026-01-01T00:00:00Z");
    EXPECT_NE(a, b);
}

} // namespace zv
