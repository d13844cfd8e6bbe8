#include "devservice/DevService.h"
#include "devservice/DictationRoutes.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace zv::dev {

namespace detail_DevServiceStreamTest {

// A client that keeps everything the service sends, in order.
struct Client {
    QWebSocket socket;
    std::vector<WsMessage> received;
    bool connected = false;
    bool disconnected = false;
    bool failed = false;

    Client() {
        QObject::connect(&socket, &QWebSocket::connected, [this] { connected = true; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { disconnected = true; });
        QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this] { failed = true; });
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { received.push_back(WsMessage::text(text)); });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& data) { received.push_back(WsMessage::bytes(data)); });
    }

    bool open(const QUrl& url, const QByteArray& token = "t0k") {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token);
        socket.open(request);
        // A handshake that never ends fails here, not as a refusal.
        const bool ended =
            test::scheduler().pumpUntil([this] { return connected || disconnected || failed; });
        EXPECT_TRUE(ended) << "the handshake did not end";
        return ended && connected;
    }

    bool waitForMessages(std::size_t n) {
        return test::scheduler().pumpUntil([&] { return received.size() >= n; });
    }
};

} // namespace detail_DevServiceStreamTest

class DevServiceStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()); }

    StreamConnection connection(std::size_t i) const { return service.streamConnections().at(i); }

    DevService service;
};

TEST_F(DevServiceStream, RecordsHandshakeAndMessagesAndRunsScript) {
    service.onStreamConnect({{WsMessage::text(QStringLiteral(R"({"type":"hello"})"))}});
    service.onStreamMessage(2, {{WsMessage::bytes(QByteArray("\x00\x01", 2))}});
    service.onStreamText(QStringLiteral("finalize"),
                         {{WsMessage::text(QStringLiteral(R"({"type":"final","text":"Grüße"})"))},
                          StreamClose{4001, QStringLiteral("done")}});

    detail_DevServiceStreamTest::Client client;
    QUrl url = service.streamUrl();
    url.setQuery(QStringLiteral("lang=de"));
    ASSERT_TRUE(client.open(url));
    ASSERT_TRUE(client.waitForMessages(1));
    EXPECT_EQ(client.received[0], WsMessage::text(QStringLiteral(R"({"type":"hello"})")));

    client.socket.sendTextMessage(QStringLiteral(R"({"type":"config"})"));
    client.socket.sendBinaryMessage(QByteArray("\xff\x00opus", 6));
    ASSERT_TRUE(client.waitForMessages(2));
    EXPECT_EQ(client.received[1], WsMessage::bytes(QByteArray("\x00\x01", 2)));

    client.socket.sendTextMessage(QStringLiteral(R"({"type":"finalize"})"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return client.disconnected; }));
    ASSERT_EQ(client.received.size(), 3u);
    EXPECT_EQ(client.received[2].toText(), QStringLiteral(R"({"type":"final","text":"Grüße"})"));
    EXPECT_EQ(int(client.socket.closeCode()), 4001);
    EXPECT_EQ(client.socket.closeReason(), QStringLiteral("done"));

    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !connection(0).open; }));
    const StreamConnection record = connection(0);
    EXPECT_EQ(record.path, DevService::kStreamPath);
    EXPECT_EQ(queryValue(record.query, QStringLiteral("lang")), QStringLiteral("de"));
    EXPECT_EQ(record.header("authorization"), "Bearer t0k");
    EXPECT_TRUE(record.accepted);
    EXPECT_EQ(record.received,
              (std::vector<WsMessage>{WsMessage::text(QStringLiteral(R"({"type":"config"})")),
                                      WsMessage::bytes(QByteArray("\xff\x00opus", 6)),
                                      WsMessage::text(QStringLiteral(R"({"type":"finalize"})"))}));
    EXPECT_EQ(record.closedByService, (StreamClose{4001, QStringLiteral("done")}));
    EXPECT_FALSE(record.closedByClient);
}

TEST_F(DevServiceStream, SendAndCloseFromTestAndClientClose) {
    detail_DevServiceStreamTest::Client first;
    detail_DevServiceStreamTest::Client second;
    ASSERT_TRUE(first.open(service.streamUrl()));
    ASSERT_TRUE(second.open(service.streamUrl()));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return connection(1).open; }));

    service.sendToStream(1, WsMessage::text(QStringLiteral("partial")));
    service.closeStream(1, {1008, QStringLiteral("policy")});
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return second.disconnected; }));
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_EQ(second.received[0].toText(), QStringLiteral("partial"));
    EXPECT_EQ(int(second.socket.closeCode()), 1008);
    EXPECT_TRUE(first.received.empty());

    first.socket.close(QWebSocketProtocol::CloseCode(4000), QStringLiteral("bye"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !connection(0).open; }));
    EXPECT_EQ(connection(0).closedByClient, (StreamClose{4000, QStringLiteral("bye")}));
    EXPECT_FALSE(connection(0).closedByService);

    // Acting on a closed connection does nothing.
    service.sendToStream(1, WsMessage::text(QStringLiteral("late")));
    service.closeStream(0);
}

TEST_F(DevServiceStream, RefusedHandshakeIsRecordedAndUsedOnce) {
    service.refuseStream({.status = 401, .body = R"({"success":false,"error":"unauthorized"})"});

    detail_DevServiceStreamTest::Client refused;
    EXPECT_FALSE(refused.open(service.streamUrl(), "expired"));
    detail_DevServiceStreamTest::Client accepted;
    EXPECT_TRUE(accepted.open(service.streamUrl()));

    const auto records = service.streamConnections();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].accepted);
    EXPECT_EQ(records[0].header("Authorization"), "Bearer expired");
    EXPECT_TRUE(records[1].accepted);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DevServiceStream, StopsWithOpenConnections) {
    detail_DevServiceStreamTest::Client client;
    ASSERT_TRUE(client.open(service.streamUrl()));
    service.script(QStringLiteral("llm"), {}, {.stall = true});
    QTcpSocket pending;
    pending.connectToHost(QHostAddress::LocalHost, service.port());
    pending.write("GET /api/v1/router.php?r=llm HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return service.requests().size() == 1; }));

    service.stop();
    EXPECT_TRUE(test::scheduler().pumpUntil(
        [&] { return client.disconnected && pending.state() == QAbstractSocket::UnconnectedState; }));
    service.stop();
}

TEST_F(DevServiceStream, ReportsStreamsThatBreakTheProtocol) {
    detail_DevServiceStreamTest::Client audioFirst;
    ASSERT_TRUE(audioFirst.open(service.streamUrl()));
    audioFirst.socket.sendBinaryMessage(QByteArray(640, '\0'));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !connection(0).faults.isEmpty(); }));
    EXPECT_EQ(connection(0).faults,
              QStringList{QStringLiteral("the first message is not the configuration")});

    detail_DevServiceStreamTest::Client opus;
    ASSERT_TRUE(opus.open(service.streamUrl()));
    opus.socket.sendTextMessage(QStringLiteral(R"({"audioCodec":"opus"})"));
    opus.socket.sendBinaryMessage(QByteArray::fromHex("0005aabb")); // a packet longer than the bundle
    opus.socket.sendTextMessage(QStringLiteral(R"({"type":"finalize"})"));
    opus.socket.sendBinaryMessage(QByteArray::fromHex("0001f8")); // audio after the finalize
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return connection(1).received.size() == 4; }));
    const StreamConnection stream = connection(1);
    EXPECT_EQ(stream.configuration, QByteArray(R"({"audioCodec":"opus"})"));
    EXPECT_TRUE(stream.finalized);
    ASSERT_EQ(stream.faults.size(), 2);
    EXPECT_TRUE(stream.faults[0].startsWith(QStringLiteral("bundle 1: bad packet length 5")));
    EXPECT_EQ(stream.faults[1], QStringLiteral("audio after finalize"));
}

TEST_F(DevServiceStream, DelayedHandshakeStillOpens) {
    service.delayStream(std::chrono::milliseconds(50));
    detail_DevServiceStreamTest::Client client;
    EXPECT_TRUE(client.open(service.streamUrl()));
    EXPECT_TRUE(connection(0).accepted);
}

TEST_F(DevServiceStream, TheProgramsStreamAnswersEveryFinalizeWithItsFinalText) {
    installDictationRoutes(service);
    detail_DevServiceStreamTest::Client client;
    ASSERT_TRUE(client.open(service.streamUrl()));
    client.socket.sendTextMessage(QStringLiteral(R"({"type":"config"})"));
    client.socket.sendTextMessage(QStringLiteral("\"finalize\""));
    ASSERT_TRUE(client.waitForMessages(1));
    const QJsonArray tokens =
        QJsonDocument::fromJson(client.received[0].data).object().value(QStringLiteral("tokens")).toArray();
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0].toObject().value(QStringLiteral("text")).toString(),
              QString::fromUtf8(kDevDictationText));
    EXPECT_TRUE(tokens[0].toObject().value(QStringLiteral("is_final")).toBool());
    EXPECT_EQ(tokens[1].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("<fin>"));
    EXPECT_EQ(QJsonDocument::fromJson(client.received[0].data).object().value(QStringLiteral("final_text")).toString(),
              QString::fromUtf8(kDevDictationText))
        << "the segment is committed, which live output types";
}

} // namespace zv::dev
