#include "history/ShadowCompareService.h"

#include "networking/AppCompatibilityGate.h"
#include "support/ServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace zv {

namespace detail_ShadowCompareServiceTest {

using Result = std::expected<ShadowCompareService::CreateResponse, ShadowCompareService::ShadowError>;

struct Fixture {
    test::ServiceFixture server;
    QNetworkAccessManager network;
    AppCompatibilityGate gate;
    ShadowCompareService service{network, server.routerURL(), &gate};

    Result create(const QString& token = QStringLiteral("tok")) {
        ShadowCompareService::CreateBody body{QStringLiteral("QUJD"),
                                              QStringLiteral("default"),
                                              QStringLiteral("de"),
                                              true,
                                              {QStringLiteral("Müller")}};
        return test::awaitCall<Result>([&](auto done) {
            service.post<ShadowCompareService::CreateResponse>(QStringLiteral("create"), body.toJson(), token,
                                                               done);
        });
    }
};

} // namespace detail_ShadowCompareServiceTest

TEST(ShadowCompareService, SendsTheCreateRequestWithBearerAndBody) {
    detail_ShadowCompareServiceTest::Fixture f;
    f.server.on("shadow/create", test::HttpReply::json(200, R"({"success":true,"id":"J1"})"));
    const auto answer = f.create();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, QStringLiteral("J1"));
    const test::HttpRequest request = f.server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    ASSERT_EQ(request.query.size(), 2);
    EXPECT_EQ(request.query[0], (std::pair{QStringLiteral("r"), QStringLiteral("shadow")}));
    EXPECT_EQ(request.query[1], (std::pair{QStringLiteral("action"), QStringLiteral("create")}));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value(QStringLiteral("audio_b64")).toString(), QStringLiteral("QUJD"));
    EXPECT_EQ(body.value(QStringLiteral("main_language")).toString(), QStringLiteral("de"));
    EXPECT_EQ(body.value(QStringLiteral("terms")).toArray().first().toString(), QStringLiteral("Müller"));
}

TEST(ShadowCompareService, OutcomeTable) {
    using E = ShadowCompareService::ShadowError;
    struct Case {
        int status;
        const char* body;
        std::optional<E> error; // none: the answer
    };
    const Case cases[] = {
        {500, R"({"success":false,"error":"quota"})",
         E(ShadowCompareService::ServerError{QStringLiteral("quota")})},
        {200, R"({"success":false,"error":"quota"})",
         E(ShadowCompareService::ServerError{QStringLiteral("quota")})},
        {500, "kaputt", E(ShadowCompareService::Transport{})},
        {500, R"({"success":false})", E(ShadowCompareService::ServerError{QStringLiteral("http_500")})},
        {401, R"({"success":true,"id":"J"})", E(ShadowCompareService::Unauthorized{})},
        {502, R"({"success":true,"id":"J"})", E(ShadowCompareService::Transport{})},
        {200, R"({"id":"J"})", E(ShadowCompareService::Transport{})},
        {200, R"({"success":true,"id":"J"})", std::nullopt},
    };
    detail_ShadowCompareServiceTest::Fixture f;
    for (const Case& c : cases) {
        f.server.queue("shadow/create", test::HttpReply::json(c.status, QByteArray(c.body)));
        const auto answer = f.create();
        if (c.error) {
            ASSERT_FALSE(answer) << c.status << " " << c.body;
            EXPECT_EQ(answer.error(), *c.error) << c.status << " " << c.body;
        } else {
            ASSERT_TRUE(answer) << c.status << " " << c.body;
            EXPECT_EQ(answer->id, QStringLiteral("J"));
        }
    }
}

// Sixty seconds without progress abort the request, on the scheduler's clock.
TEST(ShadowCompareService, AStalledRequestIsAbortedAfterTheIdleTimeOut) {
    detail_ShadowCompareServiceTest::Fixture f;
    f.server.on("shadow/create", test::HttpReply::held());
    std::optional<detail_ShadowCompareServiceTest::Result> answer;
    ShadowCompareService::CreateBody body;
    f.service.post<ShadowCompareService::CreateResponse>(QStringLiteral("create"), body.toJson(),
                                                         QStringLiteral("t"), [&](auto r) { answer = r; });
    ASSERT_TRUE(f.server.waitForRequests(1));
    test::scheduler().advance(std::chrono::seconds(59));
    EXPECT_FALSE(answer);
    test::scheduler().advance(std::chrono::seconds(1));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->error(), ShadowCompareService::ShadowError(ShadowCompareService::Transport{}));
}

TEST(ShadowCompareService, NeverSendsTheTokenOverPlainHttpToAnotherHost) {
    detail_ShadowCompareServiceTest::Fixture f;
    ShadowCompareService remote(f.network, QStringLiteral("http://example.invalid/api/v1/router.php"));
    auto answer = test::awaitCall<detail_ShadowCompareServiceTest::Result>([&](auto done) {
        remote.post<ShadowCompareService::CreateResponse>(QStringLiteral("create"), {}, QStringLiteral("t"),
                                                          done);
    });
    EXPECT_EQ(answer.error(), ShadowCompareService::ShadowError(ShadowCompareService::Transport{}));
}

} // namespace zv
