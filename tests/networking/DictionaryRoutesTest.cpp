#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"

#include "foundation/UserDefaults.h"
#include "support/ServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictionaryRoutesTest {
WallTime utc(const char* iso) {
    return WallTime(std::chrono::milliseconds(
        QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch()));
}
const WallTime kNow = utc("2030-01-01T00:00:00Z");
std::expected<DictionaryResponse, QString> decode(const char* json) {
    return decodeDictionaryResponse(QByteArray(json), kNow);
}
} // namespace detail_DictionaryRoutesTest

using detail_DictionaryRoutesTest::decode;
using detail_DictionaryRoutesTest::kNow;
using detail_DictionaryRoutesTest::utc;

TEST(DictionaryDecodingTest, DocumentLevelRules) {
    auto empty = decode("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, DictionaryResponse{});
    EXPECT_EQ(decode(R"({"learning_schema":null})"), empty);
    EXPECT_FALSE(decode(R"({"learning_schema":"1"})"));
    EXPECT_EQ(decode(R"({"revision":42})")->revision, QStringLiteral("42"));
    EXPECT_EQ(decode(R"({"revision":""})")->revision, std::nullopt);
    EXPECT_EQ(decode(R"({"learning_schema":2,"revision":"r"})")->learningSchema, 2);
    EXPECT_FALSE(decode(R"({"dictionary":{}})"));
    EXPECT_FALSE(decode(R"({"dictionary":[1]})"));
    EXPECT_FALSE(decode(R"({"learning_blocked_words":[1]})"));
    EXPECT_EQ(decode(R"({"learning_blocked_words":[]})")->learningBlockedWords, QStringList());

    const char* learning = R"({"learning_schema":1,"revision":"7","learning_blocked_words":[],
        "dictionary":[{"word":"Zelvan","source":"manual","corrections":[]}],
        "word_replacements":[{"original":"a","replacement":"b","enabled":true}]})";
    ASSERT_TRUE(decode(learning));
    EXPECT_FALSE(decode(
        R"({"learning_schema":1,"revision":7,"learning_blocked_words":[],"dictionary":[],"word_replacements":[]})"));
    auto incomplete = decode(R"({"learning_schema":1,"revision":"7","learning_blocked_words":[],
        "dictionary":[{"word":"Zelvan","source":"manual"}],"word_replacements":[]})");
    ASSERT_FALSE(incomplete);
    EXPECT_TRUE(incomplete.error().contains(kIncompleteLearningSchema));
    EXPECT_FALSE(decode(R"({"learning_schema":1,"revision":"7","dictionary":[],"word_replacements":[]})"));
    auto plain = decode(R"({"learning_schema":0,"dictionary":[{"word":"Zelvan","source":"manual"}]})");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->dictionary[0].hasCorrectionsMetadata);
}

TEST(DictionaryDecodingTest, WordRecordsAreLenient) {
    struct Row {
        const char* element;
        QString word;
        DictionaryWordSource source;
        WallTime created;
        bool corrections;
        bool valid;
    };
    using S = DictionaryWordSource;
    const Row rows[] = {
        {R"({"word":"Wort","source":"manual","created_at":"2024-03-01 10:00:00","corrections":[]})",
         QStringLiteral("Wort"), S::Manual, utc("2024-03-01T10:00:00Z"), true, true},
        {R"({"word":"  ","source":"manual"})", QStringLiteral("  "), S::Manual, kNow, false, false},
        {R"({"word":" a ","source":"auto","corrections":null})", QStringLiteral(" a "), S::Auto, kNow, false,
         true},
        {R"({"word":"a\n","source":"AUTO"})", QStringLiteral("a\n"), S::Manual, kNow, false, false},
        {R"({"word":"a"})", QStringLiteral("a"), S::Manual, kNow, false, false},
        {R"({"word":null,"source":"auto"})", QString(), S::Auto, kNow, false, false},
        {R"({"word":"a","source":"auto","created_at":" 2024-03-01T10:00:00.250+01:00\t"})",
         QStringLiteral("a"), S::Auto, utc("2024-03-01T09:00:00.250Z"), false, true},
        // Plain dates are UTC, also in the hour that local summer time skips.
        {R"({"word":"a","source":"auto","created_at":"2026-03-29 02:30:00"})", QStringLiteral("a"), S::Auto,
         utc("2026-03-29T02:30:00Z"), false, true},
        {R"({"word":"a","source":"auto","created_at":"2024-02-30 10:00:00"})", QStringLiteral("a"), S::Auto,
         kNow, false, true},
        {R"({"word":"a","source":"auto","created_at":"01.03.2024"})", QStringLiteral("a"), S::Auto, kNow,
         false, true},
        {R"({"word":"a","source":"auto","created_at":"2024-03-01T10:00:00"})", QStringLiteral("a"), S::Auto,
         kNow, false, true},
        {R"({"word":"a","source":"auto","created_at":"2024-03-01 10:00:00\n"})", QStringLiteral("a"), S::Auto,
         kNow, false, true},
        {R"({"word":"a","source":"auto","created_at":1700000000})", QStringLiteral("a"), S::Auto, kNow, false,
         true},
        {R"({"word":"a","source":"auto","createdAt":"2024-03-01 10:00:00"})", QStringLiteral("a"), S::Auto,
         kNow, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        auto w = decodeDictionaryWord(QJsonDocument::fromJson(row.element).object(), kNow);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->word, row.word);
        EXPECT_EQ(w->source, row.source);
        EXPECT_EQ(w->createdAt, row.created);
        EXPECT_EQ(w->hasCorrectionsMetadata, row.corrections);
        EXPECT_EQ(w->hasValidSchemaFields, row.valid);
    }
    EXPECT_FALSE(decode(R"({"dictionary":[{"word":"a","corrections":[{"from":"a","to":"b"}]}]})"));
    EXPECT_FALSE(
        decode(R"({"dictionary":[{"word":"a","corrections":[{"from":"a","to":1,"language":"de"}]}]})"));
    auto with =
        decode(R"({"dictionary":[{"word":"a","corrections":[{"from":"a","to":"b","language":"de"}]}]})");
    ASSERT_TRUE(with);
    EXPECT_EQ(
        with->dictionary[0].corrections,
        (QList<DictionaryCorrection>{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("de")}}));
}

TEST(DictionaryDecodingTest, LenientEnabledAndValidity) {
    struct Row {
        const char* enabled;
        bool value;
        bool valid;
    };
    const Row rows[] = {{"true", true, true},     {"false", false, true}, {"\"0\"", false, false},
                        {"\"yes\"", true, false}, {"2", true, false},     {"\"\"", false, false},
                        {"null", true, false},    {"1.5", true, false},   {"\" +007\"", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.enabled);
        const QByteArray doc =
            QByteArray(R"({"word_replacements":[{"original":"a","replacement":"b","enabled":)") +
            row.enabled + "}]}";
        auto r = decodeDictionaryResponse(doc, kNow);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->wordReplacements[0].enabled, row.value);
        EXPECT_EQ(r->wordReplacements[0].hasValidSchemaFields, row.valid);
    }
    auto missing = decode(R"({"word_replacements":[{"original":" ","replacement":"b"}]})");
    EXPECT_TRUE(missing->wordReplacements[0].enabled);
    EXPECT_FALSE(missing->wordReplacements[0].hasValidSchemaFields);
}

namespace detail_DictionaryRoutesTest {
struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};

    std::expected<std::optional<QString>, APIClient::DictionarySaveError> save(const DictionarySave& s) {
        return test::awaitCall<std::expected<std::optional<QString>, APIClient::DictionarySaveError>>(
            [&](auto done) { client.saveDictionary(s, QStringLiteral("t"), done); });
    }
    QJsonObject lastBody() const { return QJsonDocument::fromJson(server.lastRequest().body).object(); }
};
} // namespace detail_DictionaryRoutesTest

using DictionaryRoutesTest = detail_DictionaryRoutesTest::Fixture;

TEST_F(DictionaryRoutesTest, SaveBodyForms) {
    server.on("dictionary", test::HttpReply::json(200, R"({"success":true,"revision":17})"));
    DictionarySave plain{
        .words = {{QStringLiteral("Wort"),
                   DictionaryWordSource::Auto,
                   utc("2024-03-01T10:00:00Z"),
                   {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("de")}}}},
        .replacements = {{QUuid::createUuid(), QStringLiteral("o"), QStringLiteral("r"), false}}};
    EXPECT_EQ(save(plain).value_or(std::nullopt), QStringLiteral("17"));
    EXPECT_EQ(server.lastRequest().method, "PUT");
    QJsonObject body = lastBody();
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("dictionary"), QStringLiteral("word_replacements")}));
    const QJsonObject word = body[QStringLiteral("dictionary")].toArray()[0].toObject();
    EXPECT_EQ(word[QStringLiteral("dateAdded")], QStringLiteral("2024-03-01T10:00:00Z"));
    EXPECT_EQ(word[QStringLiteral("source")], QStringLiteral("auto"));
    EXPECT_FALSE(word.contains(QStringLiteral("corrections")));

    DictionarySave learning = plain;
    learning.learningSchemaMode = true;
    learning.expectedRevision = QStringLiteral("16");
    learning.words[0].corrections.clear();
    EXPECT_EQ(save(learning).value_or(std::nullopt), QStringLiteral("17"));
    body = lastBody();
    EXPECT_EQ(body[QStringLiteral("learning_schema")], QJsonValue(1));
    EXPECT_EQ(body[QStringLiteral("learning_blocked_words")], QJsonArray());
    EXPECT_EQ(body[QStringLiteral("expected_revision")], QStringLiteral("16"));
    EXPECT_EQ(body[QStringLiteral("dictionary")].toArray()[0].toObject()[QStringLiteral("corrections")],
              QJsonArray());
}

TEST_F(DictionaryRoutesTest, SaveOutcomes) {
    using R = std::expected<std::optional<QString>, APIClient::DictionarySaveError>;
    const QByteArray staleDoc =
        R"({"success":false,"error":"dictionary_stale","revision":"9","dictionary":[{"word":"a","source":"auto"}]})";
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        bool learning;
        R expected;
    };
    auto server_ = [](const char* code, int status) {
        return R(std::unexpected(APIError::server(code, status)));
    };
    auto staleCurrent = decodeDictionaryResponse(staleDoc, kNow);
    ASSERT_TRUE(staleCurrent);
    const Row rows[] = {
        {"success without revision", 200, R"({"success":true})", false, std::optional<QString>()},
        {"learning without revision", 200, R"({"success":true})", true,
         R(std::unexpected(APIError::decoding()))},
        {"empty 200", 200, "", false, std::optional<QString>()},
        {"empty 200 learning", 200, "", true, R(std::unexpected(APIError::decoding()))},
        {"401 beats stale", 401, staleDoc, false, R(std::unexpected(APIError::unauthorized()))},
        {"other 409", 409, R"({"success":false,"error":"dictionary_too_many_rows"})", false,
         server_("dictionary_too_many_rows", 409)},
        {"stale incomplete learning doc", 409,
         R"({"success":false,"error":"dictionary_stale","learning_schema":1,"revision":"9","dictionary":[],"word_replacements":[]})",
         false, server_("dictionary_stale", 409)},
        {"html 500", 500, "<html/>", false, R(std::unexpected(APIError::http(500)))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.on("dictionary", test::HttpReply::json(row.status, row.body));
        EXPECT_EQ(save({.learningSchemaMode = row.learning}), row.expected);
    }
    server.on("dictionary", test::HttpReply::json(409, staleDoc));
    auto stale = save({});
    ASSERT_FALSE(stale);
    ASSERT_TRUE(std::holds_alternative<DictionaryStaleError>(stale.error()));
    const auto& current = std::get<DictionaryStaleError>(stale.error()).current;
    EXPECT_EQ(current.revision, QStringLiteral("9"));
    EXPECT_EQ(current.dictionary.size(), 1);
}

TEST_F(DictionaryRoutesTest, FetchAndLearning) {
    server.on("dictionary",
              test::HttpReply::json(200, R"({"revision":3,"dictionary":[{"word":"a","source":"manual"}]})"));
    auto doc = test::awaitCall<APIResult<DictionaryResponse>>(
        [&](auto done) { client.fetchDictionary(QStringLiteral("t"), done); });
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->revision, QStringLiteral("3"));

    server.on("dictionary/learn", test::HttpReply::json(200, R"({"success":true,"accepted_ids":["c1"]})"));
    auto learned = test::awaitCall<APIResult<DictionaryLearningReply>>([&](auto done) {
        client.submitDictionaryLearning(
            QStringLiteral("vor"), QStringLiteral("nach"), QStringLiteral("de"),
            {{QStringLiteral("c1"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x"), true}},
            QStringLiteral("t"), done);
    });
    EXPECT_EQ(learned, (DictionaryLearningReply{true, {QStringLiteral("c1")}, std::nullopt, std::nullopt}));
    const QJsonObject candidate = QJsonDocument::fromJson(server.lastRequest().body)
                                      .object()[QStringLiteral("candidates")]
                                      .toArray()[0]
                                      .toObject();
    EXPECT_EQ(candidate.keys(),
              (QStringList{QStringLiteral("from"), QStringLiteral("id"), QStringLiteral("to")}));

    server.on("dictionary/learn", test::HttpReply::json(200, R"({"success":true})"));
    learned = test::awaitCall<APIResult<DictionaryLearningReply>>(
        [&](auto done) { client.submitDictionaryLearning({}, {}, {}, {}, QStringLiteral("t"), done); });
    EXPECT_EQ(learned, std::unexpected(APIError::decoding()));
}

TEST_F(DictionaryRoutesTest, FeedbackAndAcknowledgeJudgeSuccessFlag) {
    UserDefaults defaults(test::makeTempDir() + QStringLiteral("/d.plist"));
    const InstallationFacts facts = currentInstallationFacts(defaults, QStringLiteral("fr"));
    EXPECT_EQ(facts.lang, QStringLiteral("de"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("diagnostics.iid")), facts.installID);
    EXPECT_EQ(currentInstallationFacts(defaults, QStringLiteral("en")).installID, facts.installID);

    struct Row {
        int status;
        QByteArray body;
        std::expected<void, APIError> expected;
    };
    const Row rows[] = {{200, "", {}},
                        {200, R"({"success":false,"error":"rate_limited"})",
                         std::unexpected(APIError::server("rate_limited", 200))},
                        {401, R"({"success":true})", std::unexpected(APIError::unauthorized())},
                        {503, "", std::unexpected(APIError::http(503))}};
    for (const Row& row : rows) {
        server.on("feedback", test::HttpReply::json(row.status, row.body));
        server.on("messages/acknowledge", test::HttpReply::json(row.status, row.body));
        const auto sent = test::awaitCall<std::expected<void, APIError>>([&](auto done) {
            client.sendFeedback(QStringLiteral("Gut"), FeedbackContext::Settings, facts, QStringLiteral("t"),
                                done);
        });
        EXPECT_EQ(sent, row.expected);
        const auto acked = test::awaitCall<std::expected<void, APIError>>([&](auto done) {
            client.acknowledgeMessage(QStringLiteral("announcement:card-1"), QStringLiteral("t"), done);
        });
        EXPECT_EQ(acked, row.expected);
    }
    const test::RequestList requests = server.requests();
    const QJsonObject feedback = QJsonDocument::fromJson(requests[requests.size() - 2].body).object();
    EXPECT_EQ(feedback.size(), 8);
    EXPECT_EQ(feedback[QStringLiteral("context")], QStringLiteral("settings"));
    EXPECT_EQ(feedback[QStringLiteral("app_version")], QStringLiteral("0.0.0"));
    EXPECT_EQ(QJsonDocument::fromJson(requests.last().body).object(),
              (QJsonObject{{QStringLiteral("announcement_id"), QStringLiteral("card-1")}}));
    server.on("messages/acknowledge", test::HttpReply::json(200, R"({"success":true})"));
    for (const auto& [id, expected] :
         {std::pair{QStringLiteral("announcement:"),
                    QJsonObject{{QStringLiteral("announcement_id"), QString()}}},
          std::pair{QStringLiteral("abc"), QJsonObject{{QStringLiteral("id"), QStringLiteral("abc")}}}}) {
        test::awaitCall<std::expected<void, APIError>>(
            [&](auto done) { client.acknowledgeMessage(id, QStringLiteral("t"), done); });
        EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body).object(), expected);
    }
}

} // namespace zv
