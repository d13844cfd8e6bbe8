#include "devservice/DevService.h"
#include "devservice/SignInRoutes.h"
#include "networking/AccountTypes.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <csignal>

namespace zv::dev {

using namespace std::chrono_literals;

namespace detail_DevServiceHttpTest {

QUrl route(const DevService& service, const QString& resource, const QString& action = {}) {
    QUrl url = service.routerUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r"), resource);
    if (!action.isEmpty())
        query.addQueryItem(QStringLiteral("action"), action);
    url.setQuery(query);
    return url;
}

struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

Answer finish(QNetworkReply* reply) {
    EXPECT_TRUE(test::scheduler().pumpUntil([reply] { return reply->isFinished(); }));
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        answer.headers.insert(name.toLower(), value);
    reply->deleteLater();
    return answer;
}

} // namespace detail_DevServiceHttpTest

class DevServiceHttp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    detail_DevServiceHttpTest::Answer get(const QUrl& url) {
        return detail_DevServiceHttpTest::finish(nam.get(QNetworkRequest(url)));
    }

    DevService service;
    QNetworkAccessManager nam;
};

TEST_F(DevServiceHttp, ScriptedAnswersThenDefaultsAndRecordsRequests) {
    using detail_DevServiceHttpTest::route;
    ASSERT_NE(service.port(), 0);
    service.script(
        QStringLiteral("auth"), QStringLiteral("handoff"),
        {.status = 401, .headers = {{"X-Trace", "abc"}}, .body = R"({"success":false,"error":"x"})"});
    service.script(QStringLiteral("auth"), QStringLiteral("handoff"), {.status = 500});
    service.setDefault(QStringLiteral("usage"), {}, {.body = R"({"success":true,"words":3})"});

    QNetworkRequest request(route(service, QStringLiteral("auth"), QStringLiteral("handoff")));
    request.setRawHeader("Authorization", "Bearer t0k");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    auto first = detail_DevServiceHttpTest::finish(nam.post(request, QByteArray(R"({"code":"ä"})")));
    EXPECT_EQ(first.status, 401);
    EXPECT_EQ(first.body, R"({"success":false,"error":"x"})");
    EXPECT_EQ(first.header("X-Trace"), "abc");
    EXPECT_EQ(detail_DevServiceHttpTest::finish(nam.post(request, QByteArray("{}"))).status, 500);
    // The queue is used up: the standing sign-in answer refuses a code it never handed out.
    auto third = detail_DevServiceHttpTest::finish(nam.post(request, QByteArray("{}")));
    EXPECT_EQ(third.status, 401);
    EXPECT_EQ(third.body, R"({"success":false,"error":"invalid_code"})");

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(get(route(service, QStringLiteral("usage"))).body, R"({"success":true,"words":3})");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 5u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, DevService::kRouterPath);
    EXPECT_EQ(r.resource(), QStringLiteral("auth"));
    EXPECT_EQ(r.action(), QStringLiteral("handoff"));
    EXPECT_EQ(r.header("authorization"), "Bearer t0k");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.body, QByteArray(R"({"code":"ä"})"));
    EXPECT_LE(requests[0].received, requests[4].received);
    EXPECT_EQ(service.requestsFor(QStringLiteral("auth"), QStringLiteral("handoff")).size(), 3u);
    EXPECT_EQ(service.requestsFor(QStringLiteral("usage")).size(), 2u);
    EXPECT_TRUE(service.requestsFor(QStringLiteral("auth")).empty());

    service.clearRequests();
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DevServiceHttp, SignInPageSendsAOneTimeCodeThatTheHandoffRedeemsWithTheVerifier) {
    using detail_DevServiceHttpTest::finish;
    using detail_DevServiceHttpTest::route;
    const QString verifier = QStringLiteral("verifier-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGH");
    const QString challenge =
        QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString state = QStringLiteral("0123456789abcdef0123456789abcdef");
    auto signInPage = [&](const QString& path, const QString& query) {
        QUrl url = service.baseUrl();
        url.setPath(path);
        url.setQuery(query);
        return get(url);
    };
    // The page sends the browser on to the app with a fresh code and the app's state.
    const QRegularExpression callback(QStringLiteral("zelvantone://auth\\?code=([0-9a-f]{32})&amp;state=") +
                                      state);
    QStringList codes;
    for (const QString& path : {QStringLiteral("/login.php"), QStringLiteral("/en/register.php")}) {
        const auto answer =
            signInPage(path, QStringLiteral("state=%1&code_challenge=%2").arg(state, challenge));
        EXPECT_EQ(answer.status, 200) << path.toStdString();
        EXPECT_TRUE(answer.header("Content-Type").startsWith("text/html"));
        const QRegularExpressionMatch match = callback.match(QString::fromUtf8(answer.body));
        ASSERT_TRUE(match.hasMatch()) << answer.body.toStdString();
        codes << match.captured(1);
    }
    EXPECT_NE(codes[0], codes[1]);
    EXPECT_EQ(signInPage(QStringLiteral("/login.php"), QStringLiteral("state=%1").arg(state)).status, 400)
        << "without a challenge there is nothing to redeem against";

    QNetworkRequest request(route(service, QStringLiteral("auth"), QStringLiteral("handoff")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    auto redeem = [&](const QString& code, const QString& withVerifier) {
        const QJsonObject body{{QStringLiteral("code"), code},
                               {QStringLiteral("code_verifier"), withVerifier}};
        return finish(nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    };
    EXPECT_EQ(redeem(codes[0], QStringLiteral("another-verifier")).status, 401);
    const auto taken = redeem(codes[0], verifier);
    ASSERT_EQ(taken.status, 200);
    // What the app's sign-in reads: a token and a complete profile.
    const auto session = decodeAuthResponse(taken.body);
    ASSERT_TRUE(session) << session.error().toStdString();
    EXPECT_EQ(session->token, QString::fromLatin1(kDevSessionToken));
    EXPECT_EQ(session->user.email, QString::fromLatin1(kDevUserEmail));
    EXPECT_EQ(redeem(codes[0], verifier).status, 401) << "a code is redeemed once";
    EXPECT_EQ(redeem(codes[1], verifier).status, 200);
}

TEST_F(DevServiceHttp, PathsAndUnknownRoutes) {
    service.setPathDefault(QStringLiteral("/update-policy.json"), {.body = R"({"minimum":"1.2"})"});
    service.scriptPath(QStringLiteral("/announcements.json"), {.status = 503});
    const QUrl base = service.baseUrl();

    EXPECT_EQ(get(base.resolved(QUrl(QStringLiteral("/update-policy.json")))).body, R"({"minimum":"1.2"})");
    EXPECT_EQ(get(base.resolved(QUrl(QStringLiteral("/update-policy.json")))).status, 200);
    EXPECT_EQ(get(base.resolved(QUrl(QStringLiteral("/announcements.json")))).status, 503);
    EXPECT_EQ(get(base.resolved(QUrl(QStringLiteral("/announcements.json")))).status, 404);
    EXPECT_EQ(get(service.routerUrl()).status, 404);                            // router without a resource
    EXPECT_EQ(get(base.resolved(QUrl(QStringLiteral("/stream")))).status, 404); // no upgrade asked for
    EXPECT_EQ(service.requests().size(), 6u);
}

TEST_F(DevServiceHttp, StalledRequestAbortedByClientLeavesServiceWorking) {
    service.script(QStringLiteral("llm"), {}, {.stall = true});
    QNetworkReply* stalled = nam.post(
        QNetworkRequest(detail_DevServiceHttpTest::route(service, QStringLiteral("llm"))), QByteArray("{}"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return service.requests().size() == 1; }));
    EXPECT_FALSE(stalled->isFinished());
    stalled->abort();
    EXPECT_EQ(detail_DevServiceHttpTest::finish(stalled).error, QNetworkReply::OperationCanceledError);

    EXPECT_EQ(get(detail_DevServiceHttpTest::route(service, QStringLiteral("llm"))).status, 200);
}

TEST_F(DevServiceHttp, HeldAnswersGoOutInTheOrderTheyAreReleased) {
    using detail_DevServiceHttpTest::route;
    service.script(QStringLiteral("a"), {}, {.body = "first", .heldUntil = QStringLiteral("one")});
    service.script(QStringLiteral("b"), {}, {.body = "second", .heldUntil = QStringLiteral("two")});
    service.setDefault(QStringLiteral("c"), {}, {.body = "third", .heldUntil = QStringLiteral("two")});
    QNetworkReply* first = nam.get(QNetworkRequest(route(service, QStringLiteral("a"))));
    QNetworkReply* second = nam.get(QNetworkRequest(route(service, QStringLiteral("b"))));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return service.requests().size() == 2; }));

    service.release(QStringLiteral("two"));
    EXPECT_EQ(detail_DevServiceHttpTest::finish(second).body, "second");
    EXPECT_FALSE(first->isFinished());
    EXPECT_EQ(get(route(service, QStringLiteral("c"))).body, "third"); // released before it came
    service.release(QStringLiteral("one"));
    EXPECT_EQ(detail_DevServiceHttpTest::finish(first).body, "first");
}

TEST_F(DevServiceHttp, DelayedAnswerAndCloseWithoutAnswer) {
    service.script(QStringLiteral("usage"), {}, {.status = 202, .delay = 150ms});
    // Every answer closes: the network stack sends a request whose connection closed unanswered
    // once more, then gives up; each attempt is recorded.
    service.setDefault(QStringLiteral("messages"), {}, {.closeWithoutAnswer = true});

    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(get(detail_DevServiceHttpTest::route(service, QStringLiteral("usage"))).status, 202);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 150ms);

    auto closed = get(detail_DevServiceHttpTest::route(service, QStringLiteral("messages")));
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.error, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(service.requestsFor(QStringLiteral("messages")).size(), 2u);
}

// Raw bytes over one connection: a request split across writes, a second one pipelined behind
// a delayed answer, then a malformed one that ends the connection.
TEST_F(DevServiceHttp, KeepAliveConnectionAnswersInOrder) {
    service.script(QStringLiteral("a"), {}, {.body = "first", .delay = 50ms});
    service.script(QStringLiteral("b"), {}, {.body = "second"});
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    ASSERT_TRUE(
        test::scheduler().pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));

    socket.write("POST /api/v1/router.php?r=a HTTP/1.1\r\nContent-Le");
    socket.flush();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return socket.bytesToWrite() == 0; }));
    socket.write("ngth: 5\r\n\r\nhel");
    socket.flush();
    socket.write("lo"
                 "GET /api/v1/router.php?r=b HTTP/1.1\r\n\r\n"
                 "BROKEN\r\n\r\n");
    QByteArray received;
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }));
    received += socket.readAll();

    const qsizetype first = received.indexOf("\r\n\r\nfirst");
    const qsizetype second = received.indexOf("\r\n\r\nsecond");
    const qsizetype bad = received.indexOf("HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(first > 0 && second > first && bad > second) << received.toStdString();
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests()[0].body, "hello");
    EXPECT_TRUE(service.requests()[1].body.isEmpty());
}

TEST(DevServiceProgram, ServesOnChosenPortAndStopsOnSignal) {
    const QString portFile = test::makeTempDir() + QStringLiteral("/port");
    QProcess program;
    program.start(test::binaryDir() + QStringLiteral("/zv-devservice"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile});
    QByteArray output;
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        output += program.readAllStandardOutput();
        return output.contains('\n') || program.state() == QProcess::NotRunning;
    }));
    QFile file(portFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray port = file.readAll().trimmed();
    EXPECT_EQ(output, "ZelvanVoice development service on http://127.0.0.1:" + port + "\n");

    QNetworkAccessManager nam;
    auto answer = detail_DevServiceHttpTest::finish(nam.get(QNetworkRequest(QUrl(
        QStringLiteral("http://127.0.0.1:%1/api/v1/router.php?r=usage").arg(QString::fromLatin1(port))))));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("display_name")).toString(),
              QStringLiteral("Entwicklung"))
        << "the program's account has a name, so a signed-in run shows no usage error";

    // Its clean-up returns the dictated words as a sentence, also from a transcript with context.
    for (const auto& [content, expected] :
         {std::pair{QStringLiteral("guten morgen"), QStringLiteral("Guten morgen.")},
          std::pair{
              QStringLiteral("<PRECEDING_TEXT>Hi</PRECEDING_TEXT>\n<TRANSCRIPT>wie geht es?</TRANSCRIPT>"),
              QStringLiteral("Wie geht es?")}}) {
        const QJsonObject body{{QStringLiteral("mode"), QStringLiteral("cleanup")},
                               {QStringLiteral("messages"),
                                QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                       {QStringLiteral("content"), content}}}}};
        QNetworkRequest request(QUrl(
            QStringLiteral("http://127.0.0.1:%1/api/v1/router.php?r=llm").arg(QString::fromLatin1(port))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        const auto cleaned = detail_DevServiceHttpTest::finish(
            nam.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        EXPECT_EQ(QJsonDocument::fromJson(cleaned.body).object().value(QStringLiteral("text")).toString(),
                  expected);
    }

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace zv::dev
