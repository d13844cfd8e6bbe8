#include "stream/StreamingClient.h"

#include "support/ManualScheduler.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>

namespace zv {

using namespace std::chrono_literals;

namespace detail_StreamingClientTest {

// What the client reported, from whichever thread it reported on.
struct Events {
    std::mutex mutex;
    std::vector<StreamMessage> messages;
    std::vector<int> configSent;
    std::vector<std::pair<int, int>> closed; // code, generation
    std::vector<int> transportErrors;        // generation
    std::vector<int> encodingFailures;
    std::vector<QString> order;

    template <class F> auto read(F f) {
        std::lock_guard lock(mutex);
        return f();
    }
};

class StreamingClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_unique<StreamingClient>(*StreamingClient::streamUrl(QUrl(fixture.baseURL())));
        QObject::connect(
            client.get(), &StreamingClient::messageReceived, client.get(),
            [e = events](const StreamMessage& m, int) {
                std::lock_guard lock(e->mutex);
                e->messages.push_back(m);
            },
            Qt::DirectConnection);
        QObject::connect(
            client.get(), &StreamingClient::configSent, client.get(),
            [e = events](int g) {
                std::lock_guard lock(e->mutex);
                e->configSent.push_back(g);
            },
            Qt::DirectConnection);
        QObject::connect(
            client.get(), &StreamingClient::closed, client.get(),
            [e = events](int code, int g) {
                std::lock_guard lock(e->mutex);
                e->closed.emplace_back(code, g);
                e->order.push_back(QStringLiteral("closed"));
            },
            Qt::DirectConnection);
        QObject::connect(
            client.get(), &StreamingClient::transportFailed, client.get(),
            [e = events](const StreamTransportError&, int g) {
                std::lock_guard lock(e->mutex);
                e->transportErrors.push_back(g);
                e->order.push_back(QStringLiteral("error"));
            },
            Qt::DirectConnection);
        QObject::connect(
            client.get(), &StreamingClient::audioEncodingFailed, client.get(),
            [e = events](int epoch) {
                std::lock_guard lock(e->mutex);
                e->encodingFailures.push_back(epoch);
            },
            Qt::DirectConnection);
    }

    dev::DevService& service() { return fixture.service(); }
    dev::StreamConnection connection(std::size_t i) {
        auto all = service().streamConnections();
        return i < all.size() ? all[i] : dev::StreamConnection{};
    }
    bool pump(const std::function<bool()>& until) { return test::scheduler().pumpUntil(until); }
    bool received(std::size_t i, std::size_t n) {
        return pump([&] { return connection(i).received.size() >= n; });
    }

    // The start of a dictation in the order its driver uses; held audio goes out only with the flush.
    void start(std::unique_ptr<OpusUplinkEncoder> encoder, DictationConfig config = {}) {
        client->beginSendEpoch();
        client->connect(QStringLiteral("token-1"));
        client->beginAudio(std::move(encoder));
        client->sendConfig(config);
    }
    int awaitConfigSent(std::size_t n = 1) {
        EXPECT_TRUE(pump([&] { return events->read([&] { return events->configSent.size() >= n; }); }));
        return events->read([&] { return events->configSent.empty() ? -1 : events->configSent.back(); });
    }

    static QByteArray speech(int milliseconds) {
        QByteArray pcm(milliseconds * 32, '\0');
        auto* samples = reinterpret_cast<qint16*>(pcm.data());
        for (int i = 0; i < milliseconds * 16; ++i)
            samples[i] = qint16(6000 * std::sin(2 * M_PI * 300 * i / 16000.0));
        return pcm;
    }

    test::ServiceFixture fixture;
    std::shared_ptr<Events> events = std::make_shared<Events>();
    std::unique_ptr<StreamingClient> client;
};

} // namespace detail_StreamingClientTest

using detail_StreamingClientTest::StreamingClientTest;

TEST(StreamingClientUrl, SecureOrLoopbackOnly) {
    struct Case {
        const char* base;
        const char* stream; // empty: none
    };
    const Case cases[] = {
        {"https://speech.example.org", "wss://speech.example.org/stream"},
        {"https://speech.example.org:8443/api?x=1", "wss://speech.example.org:8443/stream"},
        {"http://127.0.0.1:8787", "ws://127.0.0.1:8787/stream"},
        {"http://localhost:1", "ws://localhost:1/stream"},
        {"http://[::1]:9", "ws://[::1]:9/stream"},
        {"http://speech.example.org", ""},
        {"ftp://127.0.0.1", ""},
        {"not a url", ""},
    };
    for (const Case& c : cases) {
        const auto url = StreamingClient::streamUrl(QUrl(QString::fromLatin1(c.base)));
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.stream)) << c.base;
    }
}

TEST_F(StreamingClientTest, WireOrderConfigurationHeldOpusAudioFinalizeAndNormalClose) {
    DictationConfig config;
    config.audioCodec = QStringLiteral("opus");
    start(OpusUplinkEncoder::create(), config);
    // Captured before the configuration is out: held, with the finalize behind it.
    const QByteArray audio = speech(1000);
    for (qsizetype at = 0; at < audio.size(); at += 320) // 10 ms capture frames
        client->sendAudio(audio.mid(at, 320));
    client->finalize();
    const int g = awaitConfigSent();
    ASSERT_EQ(g, client->currentGeneration());
    ASSERT_TRUE(fixture.roundTrip());
    EXPECT_EQ(connection(0).received.size(), 1u) << "only the configuration goes out before the flush";
    client->flushSendBuffer(g);
    ASSERT_TRUE(pump([&] { return connection(0).finalized; }));

    const dev::StreamConnection stream = connection(0);
    EXPECT_EQ(stream.header("Authorization"), QByteArray("Bearer token-1"));
    EXPECT_EQ(stream.configuration, config.toJson());
    EXPECT_TRUE(stream.faults.isEmpty()) << stream.faults.join(u"; ").toStdString();
    EXPECT_EQ(stream.audioMessages, 17); // 50 packets of 20 ms: 16 bundles of three, one of two
    EXPECT_EQ(stream.packetSamples, std::vector<int>(50, 320));
    EXPECT_EQ(stream.received.back(), dev::WsMessage::text(QStringLiteral(R"({"type":"finalize"})")));

    // Control frames go out as they are asked for, in their exact form.
    client->suppress(7);
    client->sendProbeDecision(12, ProbeOutcome::Keep);
    client->sendProbeDecision(-3, ProbeOutcome::Consume);
    client->sendProbeDecision(4, ProbeOutcome::Barrier);
    ASSERT_TRUE(received(0, stream.received.size() + 4));
    const auto tail = connection(0).received;
    const std::vector<dev::WsMessage> controls(tail.end() - 4, tail.end());
    EXPECT_EQ(controls, (std::vector<dev::WsMessage>{
                            dev::WsMessage::text(QStringLiteral(R"({"type":"suppress","cmd_seq":7})")),
                            dev::WsMessage::text(
                                QStringLiteral(R"({"type":"probe_decision","cmd_seq":12,"outcome":"keep"})")),
                            dev::WsMessage::text(QStringLiteral(
                                R"({"type":"probe_decision","cmd_seq":-3,"outcome":"consume"})")),
                            dev::WsMessage::text(QStringLiteral(
                                R"({"type":"probe_decision","cmd_seq":4,"outcome":"barrier"})")),
                        }));

    client->close();
    ASSERT_TRUE(pump([&] { return !connection(0).open; }));
    EXPECT_EQ(connection(0).closedByClient, (dev::StreamClose{1000, {}}));
    EXPECT_TRUE(events->read([&] { return events->transportErrors.empty() && events->closed.empty(); }));
}

TEST_F(StreamingClientTest, RawPcmWithoutEncoderGoesOutUnchangedAfterTheFlush) {
    start(nullptr);
    const QByteArray audio = speech(200);
    client->sendAudio(audio.left(1000));
    const int g = awaitConfigSent();
    client->flushSendBuffer(g);
    client->sendAudio(audio.mid(1000));
    client->finalize();
    ASSERT_TRUE(pump([&] { return connection(0).finalized; }));
    const auto stream = connection(0);
    EXPECT_TRUE(stream.faults.isEmpty()) << stream.faults.join(u"; ").toStdString();
    EXPECT_EQ(stream.audio, audio);
    EXPECT_EQ(stream.received.size(), 4u); // configuration, two chunks, finalize
}

TEST_F(StreamingClientTest, PreOpenBufferIsDiscardedWhenItWouldPassFourMebibytes) {
    start(nullptr);
    awaitConfigSent();
    const QByteArray frame(4096, '\x02');
    for (int i = 1; i <= StreamingClient::kSendBufferLimit / 4096; ++i) { // exactly at the limit: held
        client->sendAudio(frame);
        if (i % 128 == 0) { // at capture pace, the hand-off never fills
            ASSERT_TRUE(pump([&] { return client->audioCounts().handled == quint64(i); }));
        }
    }
    EXPECT_EQ(client->audioCounts().dropped, 0u);
    ASSERT_TRUE(fixture.roundTrip());
    client->suppress(1); // a marker on the wire that nothing held went out before it
    ASSERT_TRUE(received(0, 2));
    client->sendAudio(QByteArray(1, '\x03')); // one byte more: the buffer goes, this goes direct
    ASSERT_TRUE(received(0, 3));
    client->flushSendBuffer(client->currentGeneration()); // nothing left to flush
    client->suppress(2);
    ASSERT_TRUE(received(0, 4));
    const auto stream = connection(0);
    ASSERT_EQ(stream.received.size(), 4u);
    EXPECT_EQ(stream.received[2], dev::WsMessage::bytes(QByteArray(1, '\x03')));
    EXPECT_EQ(stream.received[3].toText(), QStringLiteral(R"({"type":"suppress","cmd_seq":2})"));
}

TEST_F(StreamingClientTest, ConnectRetryKeepsHeldAudioForTheNewConnection) {
    service().refuseStream({.status = 503});
    start(nullptr);
    client->sendAudio(QByteArray(640, '\x05'));
    ASSERT_TRUE(pump([&] { return events->read([&] { return events->transportErrors.size() == 1; }); }));
    EXPECT_TRUE(client->hasReportedTransportError());
    client->connect(QStringLiteral("token-2"));
    EXPECT_FALSE(client->hasReportedTransportError());
    client->sendConfig({});
    const int g = awaitConfigSent();
    client->flushSendBuffer(g);
    ASSERT_TRUE(received(1, 2));
    EXPECT_EQ(connection(1).received[1], dev::WsMessage::bytes(QByteArray(640, '\x05')));
    EXPECT_FALSE(connection(0).accepted);
}

TEST_F(StreamingClientTest, MessagesDecodeLenientlyAndOnlyForTheCurrentConnection) {
    service().onStreamMessage(
        1,
        {{dev::WsMessage::text(QStringLiteral("kein json")),
          dev::WsMessage::bytes(QByteArray(R"({"type":"ack"})")), dev::WsMessage::text(QStringLiteral("[1]")),
          dev::WsMessage::text(QStringLiteral(R"({"final_text":"Hallo","finished":true})"))}});
    start(nullptr);
    ASSERT_TRUE(pump([&] { return events->read([&] { return events->messages.size() == 2; }); }));
    events->read([&] {
        EXPECT_TRUE(events->messages[0].isAck());
        EXPECT_EQ(events->messages[1].finalText, QStringLiteral("Hallo"));
    });

    client->close();
    service().sendToStream(0, dev::WsMessage::text(QStringLiteral(R"({"ready":true})")));
    service().closeStream(0, {4001});
    ASSERT_TRUE(fixture.roundTrip());
    ASSERT_TRUE(pump([&] { return !connection(0).open; }));
    events->read([&] {
        EXPECT_EQ(events->messages.size(), 2u);
        EXPECT_TRUE(events->closed.empty());
        EXPECT_TRUE(events->transportErrors.empty());
    });
}

// A service close is reported as such, also when the connection then fails on the client's side:
// an expired sign-in must never read as a lost connection.
TEST_F(StreamingClientTest, ServiceCloseIsReportedBeforeAndInsteadOfTheTrailingFailure) {
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "connection cut after the close frame" : "orderly close");
        events = std::make_shared<detail_StreamingClientTest::Events>();
        SetUp();
        service().clearStreamScript();
        service().onStreamMessage(1, {{}, dev::StreamClose{4001, QStringLiteral("expired"), cut}});
        const std::size_t index = service().streamConnections().size();
        start(nullptr);
        const int g = client->currentGeneration();
        ASSERT_TRUE(pump([&] { return events->read([&] { return !events->closed.empty(); }); }));
        ASSERT_TRUE(pump([&] { return !connection(index).open; }));
        ASSERT_TRUE(fixture.roundTrip());
        client->sendAudio(QByteArray(640, '\0')); // sends on the dead connection fail quietly
        client->flushSendBuffer(g);
        client->finalize();
        ASSERT_TRUE(fixture.roundTrip());
        events->read([&] {
            EXPECT_EQ(events->closed, (std::vector<std::pair<int, int>>{{4001, g}}));
            EXPECT_EQ(events->order, std::vector<QString>{QStringLiteral("closed")});
        });
        client->close();
    }
}

TEST_F(StreamingClientTest, OneTransportErrorPerConnectionAndNoneAfterClose) {
    service().refuseStream({.status = 401});
    service().refuseStream({.status = 401});
    start(nullptr);
    const int g1 = client->currentGeneration();
    ASSERT_TRUE(pump([&] { return events->read([&] { return events->transportErrors.size() == 1; }); }));
    client->sendConfig({}); // a second failure on the same connection
    ASSERT_TRUE(fixture.roundTrip());
    client->connect(QStringLiteral("t"));
    const int g2 = client->currentGeneration();
    ASSERT_TRUE(pump([&] { return events->read([&] { return events->transportErrors.size() == 2; }); }));
    EXPECT_EQ(events->read([&] { return events->transportErrors; }), (std::vector<int>{g1, g2}));

    client->connect(QStringLiteral("t"));
    ASSERT_TRUE(pump([&] { return connection(2).open; }));
    client->close();
    service().closeStream(2, {1011});
    ASSERT_TRUE(pump([&] { return !connection(2).open; }));
    ASSERT_TRUE(fixture.roundTrip());
    EXPECT_EQ(events->read([&] { return events->transportErrors.size(); }), 2u);
    EXPECT_TRUE(events->read([&] { return events->closed.empty(); }));
}

TEST_F(StreamingClientTest, HandshakeThatNeverCompletesIsAbortedAfterSixtySeconds) {
    service().refuseStream({.stall = true});
    start(nullptr);
    ASSERT_TRUE(pump([&] { return service().streamConnections().size() == 1; }));
    test::scheduler().advance(59s);
    ASSERT_TRUE(fixture.roundTrip());
    EXPECT_TRUE(events->read([&] { return events->transportErrors.empty(); }));
    test::scheduler().advance(1s);
    ASSERT_TRUE(pump([&] { return events->read([&] { return events->transportErrors.size() == 1; }); }));
    EXPECT_TRUE(events->read([&] { return events->configSent.empty(); }));
}

TEST_F(StreamingClientTest, EncoderFailureEndsAudioAndFinalize) {
    struct Failing : OpusFrameEncoder {
        std::expected<std::vector<QByteArray>, int> encode(std::span<const qint16>, bool) override {
            return std::unexpected(-3);
        }
    };
    DictationConfig config;
    config.audioCodec = QStringLiteral("opus");
    start(OpusUplinkEncoder::create([] { return std::make_unique<Failing>(); }), config);
    client->sendAudio(QByteArray(1280, '\0'));
    client->sendAudio(QByteArray(1280, '\0'));
    const int g = awaitConfigSent();
    client->flushSendBuffer(g);
    client->finalize();
    ASSERT_TRUE(pump([&] { return events->read([&] { return !events->encodingFailures.empty(); }); }));
    client->suppress(1);
    ASSERT_TRUE(received(0, 2));
    EXPECT_EQ(connection(0).received.size(), 2u); // the configuration and the marker only
    EXPECT_EQ(events->read([&] { return events->encodingFailures; }), std::vector<int>{client->audioEpoch()});
}

TEST_F(StreamingClientTest, AbandonDropsHeldAudioAndClosesNormally) {
    start(nullptr);
    client->sendAudio(QByteArray(640, '\x01'));
    ASSERT_TRUE(pump([&] { return connection(0).open; }));
    const int before = client->audioEpoch();
    client->abandon();
    EXPECT_EQ(client->audioEpoch(), before + 1);
    ASSERT_TRUE(pump([&] { return !connection(0).open; }));
    EXPECT_EQ(connection(0).closedByClient, (dev::StreamClose{1000, {}}));
    EXPECT_LE(connection(0).received.size(), 1u);
}

} // namespace zv
