#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"

#include "devservice/DictationRoutes.h"
#include "foundation/AppInfo.h"
#include "support/ServiceFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_APIClientTest {

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};

    APIResult<RawResponse> perform(const Endpoint& e) {
        return test::awaitCall<APIResult<RawResponse>>([&](auto done) { client.perform(e, done); });
    }
    APIResult<QJsonObject> send(const Endpoint& e) {
        Decoder<QJsonObject> decode = [](const QByteArray& b) -> std::expected<QJsonObject, QString> {
            const auto doc = QJsonDocument::fromJson(b);
            if (!doc.isObject())
                return std::unexpected(QStringLiteral("not an object"));
            return doc.object();
        };
        return test::awaitCall<APIResult<QJsonObject>>([&](auto done) { client.send(e, decode, done); });
    }
};

} // namespace detail_APIClientTest

using APIClientTest = detail_APIClientTest::Fixture;

TEST_F(APIClientTest, BuildsRouterRequestWithHeadersAndQueryOrder) {
    server.on("usage", test::HttpReply::json(200, "{}"));
    ASSERT_TRUE(perform({.resource = QStringLiteral("usage")}));
    const test::HttpRequest get = server.lastRequest();
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.path, QStringLiteral("/api/v1/router.php"));
    ASSERT_EQ(get.query.size(), 1);
    EXPECT_EQ(get.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(get.header("X-App-Version"), QByteArray("0.0.0"));
    EXPECT_FALSE(get.header("Content-Type"));
    EXPECT_FALSE(get.header("Authorization"));

    server.on("text_modules/x", test::HttpReply::json(200, "{}"));
    ASSERT_TRUE(perform({.resource = QStringLiteral("text_modules"),
                         .action = QStringLiteral("x"),
                         .method = QStringLiteral("DELETE"),
                         .query = {{QStringLiteral("if_library_revision"), QStringLiteral("a&b")}},
                         .authToken = QStringLiteral("tok en")}));
    const test::HttpRequest del = server.lastRequest();
    EXPECT_EQ(del.method, "DELETE");
    ASSERT_EQ(del.query.size(), 3);
    EXPECT_EQ(del.query[0].first, QStringLiteral("r"));
    EXPECT_EQ(del.query[1].first, QStringLiteral("action"));
    EXPECT_EQ(del.query[2].second, QStringLiteral("a&b"));
    EXPECT_EQ(del.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(del.header("Authorization"), QByteArray("Bearer tok en"));

    // A lower-case method is not GET.
    ASSERT_TRUE(perform({.resource = QStringLiteral("usage"), .method = QStringLiteral("get")}));
    EXPECT_EQ(server.lastRequest().header("Content-Type"), QByteArray("application/json"));
}

TEST_F(APIClientTest, UnencodableBodyFailsBeforeSending) {
    Endpoint e{.resource = QStringLiteral("dictionary"), .method = QStringLiteral("PUT")};
    e.body = RequestBody{std::nullopt};
    EXPECT_EQ(perform(e), std::unexpected(APIError::transport()));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(APIClientTest, RefusesPlainHttpToAnotherHost) {
    APIClient remote(QStringLiteral("http://example.org/api/v1/router.php"), &gate);
    auto r = test::awaitCall<APIResult<RawResponse>>(
        [&](auto done) { remote.perform({.resource = QStringLiteral("usage")}, done); });
    EXPECT_EQ(r, std::unexpected(APIError::transport()));
}

TEST_F(APIClientTest, TimeOutIsASchedulerTimerThatAborts) {
    server.on("dictionary/learn", test::HttpReply::held());
    auto box = std::make_shared<std::optional<APIResult<RawResponse>>>();
    client.perform({.resource = QStringLiteral("dictionary"),
                    .action = QStringLiteral("learn"),
                    .method = QStringLiteral("POST"),
                    .timeout = std::chrono::seconds(20)},
                   [box](auto r) { *box = r; });
    ASSERT_TRUE(server.waitForRequests(1));
    test::scheduler().advance(std::chrono::milliseconds(19999));
    EXPECT_FALSE(box->has_value());
    test::scheduler().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::scheduler().pumpUntil([box] { return box->has_value(); }));
    EXPECT_EQ(**box, std::unexpected(APIError::transport()));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("API"), QStringLiteral("Transport dictionary:")));
}

TEST_F(APIClientTest, CallerAbortEndsAsTransport) {
    server.on("usage", test::HttpReply::held());
    auto box = std::make_shared<std::optional<APIResult<RawResponse>>>();
    CallHandle handle = client.perform({.resource = QStringLiteral("usage")}, [box](auto r) { *box = r; });
    ASSERT_TRUE(server.waitForRequests(1));
    handle.abort();
    ASSERT_TRUE(test::scheduler().pumpUntil([box] { return box->has_value(); }));
    EXPECT_EQ(**box, std::unexpected(APIError::transport()));
}

TEST_F(APIClientTest, OutcomeTableOfSendAndValidateEnvelope) {
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        bool token;
        APIResult<QJsonObject> send;
        std::expected<void, APIError> validate;
    };
    const QJsonObject decoded{{QStringLiteral("success"), true}, {QStringLiteral("x"), 1}};
    const Row rows[] = {
        {"401 with token", 401, R"({"success":false,"error":"invalid_code"})", true,
         std::unexpected(APIError::unauthorized()), std::unexpected(APIError::server("invalid_code", 401))},
        {"401 without token", 401, R"({"success":false,"error":"invalid_code"})", false,
         std::unexpected(APIError::server("invalid_code", 401)),
         std::unexpected(APIError::server("invalid_code", 401))},
        {"success false on 200", 200, R"({"success":false})", false,
         std::unexpected(APIError::server("unknown", 200)),
         std::unexpected(APIError::server("unknown", 200))},
        {"success true on 200", 200, R"({"success":true,"x":1})", false, decoded, {}},
        {"success true with error on 500",
         500,
         R"({"success":true,"error":"boom"})",
         false,
         std::unexpected(APIError::server("boom", 500)),
         {}},
        {"success true on 500", 500, R"({"success":true})", false, std::unexpected(APIError::http(500)), {}},
        {"html 502", 502, "<html>bad gateway</html>", false, std::unexpected(APIError::http(502)),
         std::unexpected(APIError::http(502))},
        {"429 rate limited", 429, R"({"success":false,"error":"rate_limited"})", false,
         std::unexpected(APIError::server("rate_limited", 429)),
         std::unexpected(APIError::server("rate_limited", 429))},
        {"429 plain", 429, "", false, std::unexpected(APIError::http(429)),
         std::unexpected(APIError::http(429))},
        {"success not a bool",
         200,
         R"({"success":"yes","x":1})",
         false,
         QJsonObject{{QStringLiteral("success"), QStringLiteral("yes")}, {QStringLiteral("x"), 1}},
         {}},
        {"error not a string", 500, R"({"success":false,"error":5})", false,
         std::unexpected(APIError::http(500)), std::unexpected(APIError::http(500))},
        {"empty 200", 200, "", false, std::unexpected(APIError::decoding()), {}},
        {"no envelope 200", 200, R"({"x":1})", false, QJsonObject{{QStringLiteral("x"), 1}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.on("llm", test::HttpReply::json(row.status, row.body));
        Endpoint e{.resource = QStringLiteral("llm"), .method = QStringLiteral("POST")};
        if (row.token)
            e.authToken = QStringLiteral("t");
        EXPECT_EQ(send(e), row.send);
        EXPECT_EQ(APIClient::validateEnvelope(row.body, row.status, false), row.validate);
    }
    EXPECT_EQ(APIClient::validateEnvelope("", 200, true), std::unexpected(APIError::decoding()));
    EXPECT_EQ(APIClient::validateEnvelope("", 0, false), std::unexpected(APIError::http(0)));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("API"), QStringLiteral("Decoding llm:")));
}

// What the app reads from the account routes at sign-in decodes from the development program's
// standing answers, so running against it logs no decoding failures.
TEST(APIClientAgainstTheDevelopmentProgram, AccountRoutesDecode) {
    test::ServiceFixture server;
    dev::installDictationRoutes(server.service());
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    const QString token = QStringLiteral("dev-session-token");
    const auto messages = test::awaitCall<APIResult<AccountMessagesResponse>>(
        [&](auto done) { client.fetchMessages(token, done); });
    ASSERT_TRUE(messages) << messages.error().errorDescription().toStdString();
    EXPECT_TRUE(messages->messages.empty());
    EXPECT_TRUE(messages->dismissedAnnouncements.isEmpty());
    const auto usage =
        test::awaitCall<APIResult<UsageResponse>>([&](auto done) { client.fetchUsage(token, done); });
    EXPECT_TRUE(usage);
}

TEST(APIErrorTest, GermanTexts) {
    EXPECT_EQ(APIError::http(500).errorDescription(),
              QStringLiteral("Der Server hat unerwartet geantwortet."));
    EXPECT_EQ(APIError::unauthorized().errorDescription(),
              QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."));
    EXPECT_EQ(APIError::transport().errorDescription(),
              QStringLiteral("ZelvanVoice ist gerade nicht erreichbar. Bitte versuche es erneut."));
    EXPECT_EQ(APIError::decoding().errorDescription(), QStringLiteral("Die Server-Antwort war fehlerhaft."));
    EXPECT_EQ(APIError::server("invalid_code", 401).errorDescription(),
              APIError::server("invalid_code", 200).errorDescription());
    EXPECT_EQ(APIError::server("rate_limited", 429).errorDescription(),
              QStringLiteral("Zu viele Versuche. Bitte später erneut."));
    const QString fallback =
        QStringLiteral("Die Aktion konnte nicht abgeschlossen werden. Bitte versuche es erneut.");
    EXPECT_EQ(APIError::messageForServerCode(QStringLiteral("unknown")), fallback);
    EXPECT_EQ(APIError::messageForServerCode(QStringLiteral("Invalid_Code")), fallback);
}

} // namespace zv
