#include "BridgeTestPeer.h"

#include "bridge/BrowserBridge.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zv {

using test::BridgeEventLog;
using test::BridgeTestPeer;
using test::scheduler;

class BrowserBridgeChromeTest : public ::testing::Test {
protected:
    void SetUp() override {
        support = test::makeShortSocketDir() + QStringLiteral("/s");
        QDir().mkpath(support);
    }
    std::unique_ptr<BrowserBridge>
    makeBridge(std::optional<QString> bundle = QStringLiteral("at.qelto.zelvan.zodi")) {
        BrowserBridge::Config c;
        c.bundleIdentifier = std::move(bundle);
        c.applicationSupport = support;
        c.events = log.sink();
        c.checks = test::sameUserChecks();
        return std::make_unique<BrowserBridge>(std::move(c));
    }
    QString socketPath() const { return support + QStringLiteral("/agent/browser.sock"); }

    // A started bridge with one ready connection.
    std::unique_ptr<BrowserBridge> readyBridge(std::unique_ptr<BridgeTestPeer>& peer) {
        auto bridge = makeBridge();
        EXPECT_TRUE(bridge->start());
        peer = std::make_unique<BridgeTestPeer>(socketPath());
        EXPECT_TRUE(peer->handshake());
        EXPECT_TRUE(log.waitForReadyHello());
        return bridge;
    }
    BrowserConnectionID handleOf(const BrowserBridge& bridge) {
        const auto list = bridge.connections();
        return list.empty() ? BrowserConnectionID{} : list.front().handle;
    }

    // Sends a request and returns a shared slot the completion fills.
    std::shared_ptr<std::optional<BrowserSendResult>>
    request(BrowserBridge& bridge, BrowserConnectionID to, const QJsonObject& message, double timeout = 2.0) {
        auto slot = std::make_shared<std::optional<BrowserSendResult>>();
        auto mutex = mutex_;
        bridge.send(QJsonDocument(message).toJson(QJsonDocument::Compact), to, timeout,
                    [slot, mutex](BrowserSendResult r) {
                        std::lock_guard lock(*mutex);
                        *slot = std::move(r);
                    });
        return slot;
    }
    bool waitResult(const std::shared_ptr<std::optional<BrowserSendResult>>& slot) {
        return scheduler().pumpUntil([&] {
            scheduler().settle();
            std::lock_guard lock(*mutex_);
            return slot->has_value();
        });
    }
    static std::optional<BrowserBridgeFailure> failureOf(const std::optional<BrowserSendResult>& r) {
        if (!r)
            return std::nullopt;
        if (const auto* f = std::get_if<BrowserBridgeFailure>(&*r))
            return *f;
        return std::nullopt;
    }

    QString support;
    BridgeEventLog log;
    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
};

TEST_F(BrowserBridgeChromeTest, HandshakeMakesTheConnectionReadyAndRequestsCarryTheirReplies) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->start());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::stat(QFile::encodeName(support + QStringLiteral("/agent")).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    BridgeTestPeer peer(socketPath());
    ASSERT_TRUE(peer.connected());
    const auto hello = peer.next();
    const auto app = peer.next();
    ASSERT_TRUE(hello && app);
    EXPECT_EQ(*hello, (QJsonObject{{QStringLiteral("type"), QStringLiteral("hello")},
                                   {QStringLiteral("protocol"), 1},
                                   {QStringLiteral("state"), QStringLiteral("connected")}}));
    EXPECT_EQ(*app, (QJsonObject{{QStringLiteral("event"), QStringLiteral("app")},
                                 {QStringLiteral("protocol"), 1},
                                 {QStringLiteral("state"), QStringLiteral("connected")}}));
    ASSERT_TRUE(log.waitForDiagnostic("host_and_chrome_verified"));
    EXPECT_FALSE(bridge->connections().front().ready);

    // The greeting, split in the middle of its length field.
    const QByteArray frame =
        *BrowserFrames::frame(R"({"event":"hello","extensionVersion":"2.1","protocol":1})", true);
    peer.sendBytes(frame.left(2));
    peer.sendBytes(frame.mid(2));
    ASSERT_TRUE(peer.next()); // app state again
    const auto clear = peer.next();
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->value(u"type").toString(), QStringLiteral("clear_all"));
    EXPECT_FALSE(clear->contains(u"sentAt"));
    EXPECT_EQ(clear->value(u"id").toString().size(), 36);
    EXPECT_EQ(clear->value(u"id").toString(), clear->value(u"id").toString().toUpper());

    // A request before the confirmation is refused without being sent.
    const BrowserConnectionID handle = handleOf(*bridge);
    const auto early = request(
        *bridge, handle,
        {{QStringLiteral("type"), QStringLiteral("write")}, {QStringLiteral("token"), QStringLiteral("t")}});
    ASSERT_TRUE(waitResult(early));
    EXPECT_EQ(failureOf(*early), BrowserBridgeFailure::notReady);

    peer.send(
        {{QStringLiteral("id"), clear->value(u"id")}, {QStringLiteral("result"), QStringLiteral("ok")}});
    ASSERT_TRUE(log.waitForReadyHello());
    const auto connection = bridge->connections().front();
    EXPECT_TRUE(connection.ready);
    EXPECT_EQ(connection.extensionVersion, QStringLiteral("2.1"));
    EXPECT_EQ(connection.protocolVersion, 1);
    EXPECT_EQ(connection.chromePID, 4242);
    EXPECT_TRUE(log.hasDiagnostic("clear_all_confirmed"));

    const auto pending = request(*bridge, handle,
                                 {{QStringLiteral("type"), QStringLiteral("context")},
                                  {QStringLiteral("token"), QStringLiteral("tok")}});
    const auto sent = peer.next();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value(u"token").toString(), QStringLiteral("tok"));
    EXPECT_TRUE(sent->value(u"sentAt").isDouble());
    EXPECT_EQ(sent->value(u"deadline").toInteger() - sent->value(u"sentAt").toInteger(), 2000);
    EXPECT_FALSE(sent->contains(u"instance"));
    // A reply with a foreign token or an unknown id is ignored; the right one completes.
    peer.send({{QStringLiteral("id"), sent->value(u"id")},
               {QStringLiteral("token"), QStringLiteral("other")},
               {QStringLiteral("result"), QStringLiteral("ok")}});
    peer.send(
        {{QStringLiteral("id"), QStringLiteral("nope")}, {QStringLiteral("token"), QStringLiteral("tok")}});
    peer.send({{QStringLiteral("id"), sent->value(u"id")},
               {QStringLiteral("token"), QStringLiteral("tok")},
               {QStringLiteral("result"), QStringLiteral("ok")},
               {QStringLiteral("before"), QStringLiteral("x")}});
    ASSERT_TRUE(waitResult(pending));
    const auto* reply = std::get_if<BrowserMessage>(&**pending);
    ASSERT_TRUE(reply);
    EXPECT_EQ(json::parseObject(reply->data)->value(u"before").toString(), QStringLiteral("x"));
}

TEST_F(BrowserBridgeChromeTest, RequestRefusalsBeforeAnythingIsSent) {
    std::unique_ptr<BridgeTestPeer> peer;
    auto bridge = readyBridge(peer);
    const BrowserConnectionID handle = handleOf(*bridge);
    const qint64 wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(scheduler().wallNow().time_since_epoch())
            .count();
    struct Case {
        const char* name;
        QJsonObject message;
        BrowserConnectionID to;
        double timeout;
        BrowserBridgeFailure expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QJsonObject ok{{QStringLiteral("type"), QStringLiteral("write")},
                         {QStringLiteral("token"), QStringLiteral("t")}};
    const Case cases[] = {
        {"zero timeout", ok, handle, 0, BrowserBridgeFailure::invalidRequest},
        {"negative timeout", ok, handle, -1, BrowserBridgeFailure::invalidRequest},
        {"infinite timeout", ok, handle, inf, BrowserBridgeFailure::invalidRequest},
        {"NaN timeout", ok, handle, nan, BrowserBridgeFailure::invalidRequest},
        {"600.5 s", ok, handle, 600.5, BrowserBridgeFailure::invalidRequest},
        {"clear_all from outside",
         {{QStringLiteral("type"), QStringLiteral("clear_all")},
          {QStringLiteral("token"), QStringLiteral("t")}},
         handle,
         1,
         BrowserBridgeFailure::invalidRequest},
        {"empty token",
         {{QStringLiteral("type"), QStringLiteral("write")}, {QStringLiteral("token"), QStringLiteral("")}},
         handle,
         1,
         BrowserBridgeFailure::invalidRequest},
        {"unknown type",
         {{QStringLiteral("type"), QStringLiteral("delete")}, {QStringLiteral("token"), QStringLiteral("t")}},
         handle,
         1,
         BrowserBridgeFailure::invalidRequest},
        {"other run", ok, {handle.id, handle.run + 1}, 1, BrowserBridgeFailure::connectionLostBeforeSend},
        {"unknown id",
         ok,
         {QUuid::createUuid(), handle.run},
         1,
         BrowserBridgeFailure::connectionLostBeforeSend},
        {"deadline 1 ms ago",
         {{QStringLiteral("type"), QStringLiteral("write")},
          {QStringLiteral("token"), QStringLiteral("t")},
          {QStringLiteral("deadline"), wallMs - 1}},
         handle,
         1,
         BrowserBridgeFailure::expiredBeforeSend},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = request(*bridge, c.to, c.message, c.timeout);
        ASSERT_TRUE(waitResult(r));
        EXPECT_EQ(failureOf(*r), c.expected);
    }
    EXPECT_TRUE(peer->drain().empty());

    // 600 s is accepted, and a sender's own sentAt is kept.
    const auto kept = request(*bridge, handle,
                              {{QStringLiteral("type"), QStringLiteral("write")},
                               {QStringLiteral("token"), QStringLiteral("t")},
                               {QStringLiteral("sentAt"), 5}},
                              600);
    const auto sent = peer->next();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value(u"sentAt").toInteger(), 5);
}

TEST_F(BrowserBridgeChromeTest, TimeoutsLimitsAndARepeatedHello) {
    std::unique_ptr<BridgeTestPeer> peer;
    auto bridge = readyBridge(peer);
    const BrowserConnectionID handle = handleOf(*bridge);

    // 64 requests may wait; the 65th is busy; one completing makes room again.
    std::vector<std::shared_ptr<std::optional<BrowserSendResult>>> waiting;
    for (int i = 0; i < 64; ++i)
        waiting.push_back(request(*bridge, handle,
                                  {{QStringLiteral("type"), QStringLiteral("focus")},
                                   {QStringLiteral("token"), QString::number(i)}}));
    const auto busy = request(
        *bridge, handle,
        {{QStringLiteral("type"), QStringLiteral("focus")}, {QStringLiteral("token"), QStringLiteral("x")}});
    ASSERT_TRUE(waitResult(busy));
    EXPECT_EQ(failureOf(*busy), BrowserBridgeFailure::busy);
    std::vector<QJsonObject> sent;
    scheduler().pumpUntil([&] {
        for (auto& m : peer->drain())
            sent.push_back(m);
        return sent.size() == 64;
    });
    ASSERT_EQ(sent.size(), 64u);
    peer->send({{QStringLiteral("id"), sent[0].value(u"id")},
                {QStringLiteral("token"), QStringLiteral("0")},
                {QStringLiteral("result"), QStringLiteral("ok")}});
    ASSERT_TRUE(waitResult(waiting[0]));
    const auto room = request(
        *bridge, handle,
        {{QStringLiteral("type"), QStringLiteral("focus")}, {QStringLiteral("token"), QStringLiteral("y")}});
    ASSERT_TRUE(peer->next());

    // The rest time out at their deadline (virtual time).
    scheduler().advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(failureOf(*waiting[1]), BrowserBridgeFailure::timedOut);
    EXPECT_EQ(failureOf(*room), BrowserBridgeFailure::timedOut);

    // A second hello ends the old run: pending requests fail, a new run follows under the same id.
    const auto across = request(
        *bridge, handle,
        {{QStringLiteral("type"), QStringLiteral("focus")}, {QStringLiteral("token"), QStringLiteral("z")}});
    ASSERT_TRUE(peer->next());
    log.clear();
    peer->send({{QStringLiteral("event"), QStringLiteral("hello")},
                {QStringLiteral("protocol"), 1},
                {QStringLiteral("extensionVersion"), QStringLiteral("3")}});
    ASSERT_TRUE(waitResult(across));
    EXPECT_EQ(failureOf(*across), BrowserBridgeFailure::connectionLost);
    ASSERT_TRUE(
        log.waitFor([](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Hello>().empty(); }));
    const auto disconnected = log.all<BrowserBridgeEvent::Disconnected>();
    ASSERT_EQ(disconnected.size(), 1u);
    EXPECT_EQ(disconnected[0].handle, handle);
    const auto hello = log.all<BrowserBridgeEvent::Hello>().front().connection;
    EXPECT_EQ(hello.handle.id, handle.id);
    EXPECT_GT(hello.handle.run, handle.run);
    EXPECT_FALSE(hello.ready);
    const auto stale = request(
        *bridge, handle,
        {{QStringLiteral("type"), QStringLiteral("focus")}, {QStringLiteral("token"), QStringLiteral("w")}});
    ASSERT_TRUE(waitResult(stale));
    EXPECT_EQ(failureOf(*stale), BrowserBridgeFailure::connectionLostBeforeSend);
}

TEST_F(BrowserBridgeChromeTest, HandshakeVariants) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->start());

    // Protocol 2: the app state comes back, no clear_all, never ready.
    BridgeTestPeer two(socketPath());
    two.next();
    two.next();
    two.send({{QStringLiteral("event"), QStringLiteral("hello")},
              {QStringLiteral("protocol"), 2},
              {QStringLiteral("extensionVersion"), QStringLiteral("1")}});
    ASSERT_TRUE(two.next());
    ASSERT_TRUE(
        log.waitFor([](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Hello>().empty(); }));
    const auto handle = bridge->connections().front().handle;
    BrowserBridge* b = bridge.get();
    auto slot = std::make_shared<std::optional<BrowserSendResult>>();
    b->send(R"({"type":"write","token":"t"})", handle, 1, [slot, m = mutex_](BrowserSendResult r) {
        std::lock_guard lock(*m);
        *slot = r;
    });
    ASSERT_TRUE(waitResult(slot));
    EXPECT_EQ(failureOf(*slot), BrowserBridgeFailure::unsupportedProtocol);
    EXPECT_TRUE(two.drain().empty());
    // An anchor_lost from a connection that is not ready is no event.
    two.send({{QStringLiteral("event"), QStringLiteral("anchor_lost")},
              {QStringLiteral("token"), QStringLiteral("t")}});

    // A refused clear_all drops the connection; so does no answer within 2 s.
    BridgeTestPeer refused(socketPath());
    refused.next();
    refused.next();
    refused.send({{QStringLiteral("event"), QStringLiteral("hello")},
                  {QStringLiteral("protocol"), 1},
                  {QStringLiteral("extensionVersion"), QStringLiteral("1")}});
    refused.next();
    const auto clear = refused.next();
    ASSERT_TRUE(clear);
    refused.send(
        {{QStringLiteral("id"), clear->value(u"id")}, {QStringLiteral("result"), QStringLiteral("no")}});
    EXPECT_TRUE(refused.waitClosed());

    BridgeTestPeer silent(socketPath());
    silent.next();
    silent.next();
    silent.send({{QStringLiteral("event"), QStringLiteral("hello")},
                 {QStringLiteral("protocol"), 1},
                 {QStringLiteral("extensionVersion"), QStringLiteral("1")}});
    silent.next();
    ASSERT_TRUE(silent.next());
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(silent.waitClosed());

    // A 65-byte extension version is a malformed hello.
    BridgeTestPeer longVersion(socketPath());
    longVersion.next();
    longVersion.next();
    longVersion.send({{QStringLiteral("event"), QStringLiteral("hello")},
                      {QStringLiteral("protocol"), 1},
                      {QStringLiteral("extensionVersion"), QString(65, QLatin1Char('v'))}});
    EXPECT_TRUE(longVersion.waitClosed());
    EXPECT_TRUE(log.waitForDiagnostic("malformed_frame"));
    EXPECT_TRUE(log.all<BrowserBridgeEvent::AnchorLost>().empty());
    EXPECT_EQ(bridge->connections().size(), 1u); // the protocol-2 connection stays
}

TEST_F(BrowserBridgeChromeTest, FramesThatEndTheConnection) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->start());
    struct Case {
        const char* name;
        QByteArray bytes;
        bool closeAfter;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"oversized length", QByteArray::fromHex("0000FFFD"), false, "malformed_frame"},
        {"zero length", QByteArray::fromHex("00000000"), false, "malformed_frame"},
        {"array payload", QByteArray::fromHex("00000002") + "[]", false, "malformed_frame"},
        {"end inside a frame", QByteArray::fromHex("00000010") + "{\"a\"", true, "partial_eof"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        BridgeTestPeer peer(socketPath());
        peer.next();
        peer.next();
        peer.sendBytes(c.bytes);
        if (c.closeAfter)
            ::shutdown(peer.fd(), SHUT_WR);
        ASSERT_TRUE(peer.waitClosed());
        ASSERT_TRUE(log.waitForDiagnostic(c.diagnostic));
        EXPECT_TRUE(log.waitFor(
            [](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Disconnected>().empty(); }));
    }
    EXPECT_TRUE(bridge->connections().empty());
}

TEST_F(BrowserBridgeChromeTest, EightConnectionsAtMost) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->start());
    std::vector<std::unique_ptr<BridgeTestPeer>> peers;
    for (int i = 0; i < 8; ++i) {
        peers.push_back(std::make_unique<BridgeTestPeer>(socketPath()));
        ASSERT_TRUE(peers.back()->next());
    }
    ASSERT_TRUE(log.waitFor(
        [](const BridgeEventLog& l) { return l.all<BrowserBridgeEvent::Connected>().size() == 8; }));
    log.clear();
    BridgeTestPeer ninth(socketPath());
    EXPECT_TRUE(ninth.waitClosed());
    scheduler().settle();
    EXPECT_TRUE(log.events().empty());

    peers[0]->close();
    ASSERT_TRUE(log.waitFor(
        [](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Disconnected>().empty(); }));
    BridgeTestPeer tenth(socketPath());
    EXPECT_TRUE(tenth.next());
}

TEST_F(BrowserBridgeChromeTest, OutputThatDoesNotDrainStallsOrOverflows) {
    std::unique_ptr<BridgeTestPeer> peer;
    auto bridge = readyBridge(peer);
    const BrowserConnectionID handle = handleOf(*bridge);
    // Large requests the peer never reads: the socket buffer fills, then the queue.
    const QString big(60000, QLatin1Char('x'));
    std::vector<std::shared_ptr<std::optional<BrowserSendResult>>> sent;
    std::optional<BrowserBridgeFailure> refusal;
    for (int i = 0; i < 40 && !refusal; ++i) {
        auto r = request(*bridge, handle,
                         {{QStringLiteral("type"), QStringLiteral("write")},
                          {QStringLiteral("token"), QStringLiteral("t")},
                          {QStringLiteral("text"), big}},
                         30);
        scheduler().settle();
        std::lock_guard lock(*mutex_);
        if (r->has_value())
            refusal = failureOf(*r);
        sent.push_back(r);
    }
    EXPECT_EQ(refusal, BrowserBridgeFailure::busy);
    EXPECT_EQ(bridge->connections().size(), 1u);
    // Nothing drained for 2 s: the connection is dropped and its requests end.
    scheduler().advance(std::chrono::seconds(2));
    ASSERT_TRUE(log.waitForDiagnostic("write_stall"));
    EXPECT_TRUE(bridge->connections().empty());
    EXPECT_EQ(failureOf(*sent.front()), BrowserBridgeFailure::connectionLost);
}

TEST_F(BrowserBridgeChromeTest, AnchorLostFromAReadyConnection) {
    std::unique_ptr<BridgeTestPeer> peer;
    auto bridge = readyBridge(peer);
    peer->send({{QStringLiteral("event"), QStringLiteral("anchor_lost")}});
    peer->send({{QStringLiteral("event"), QStringLiteral("anchor_lost")},
                {QStringLiteral("token"), QStringLiteral("abc")}});
    ASSERT_TRUE(log.waitFor(
        [](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::AnchorLost>().empty(); }));
    const auto lost = log.all<BrowserBridgeEvent::AnchorLost>();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(json::parseObject(lost[0].message.data)->value(u"token").toString(), QStringLiteral("abc"));
}

TEST_F(BrowserBridgeChromeTest, ListenerStartRules) {
    using C = BrowserBridgeStartError::Case;
    // Another bundle identifier has no socket.
    EXPECT_EQ(makeBridge(QStringLiteral("org.other"))->start().error().kind, C::invalidBundle);

    // A stale socket (nobody listening) is replaced; a live one or a plain file is left alone.
    QDir().mkpath(support + QStringLiteral("/agent"));
    {
        const auto address = wire::agentSocketAddress(QFile::encodeName(socketPath()).toStdString());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length), 0);
        ::close(fd);
    }
    {
        auto bridge = makeBridge();
        ASSERT_TRUE(bridge->start());
        EXPECT_EQ(bridge->start().error().kind, C::alreadyRunning);
        EXPECT_EQ(makeBridge()->start().error().kind, C::occupiedSocket);
    }
    EXPECT_FALSE(QFile::exists(socketPath())); // removed with its bridge
    QFile plain(socketPath());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(makeBridge()->start().error().kind, C::occupiedSocket);
    EXPECT_TRUE(QFile::exists(socketPath()));
    QFile::remove(socketPath());

    // A socket folder that is a link is unsafe.
    const QString other = test::makeShortSocketDir();
    QDir(support).removeRecursively();
    QDir().mkpath(support);
    ASSERT_TRUE(QFile::link(other, support + QStringLiteral("/agent")));
    EXPECT_EQ(makeBridge()->start().error().kind, C::unsafeDirectory);
}

TEST_F(BrowserBridgeChromeTest, SocketPathOf103BytesWorksAnd104DoNot) {
    const QString base = test::makeShortSocketDir();
    const QString tail = QStringLiteral("/agent/browser.sock");
    for (int length : {103, 104}) {
        SCOPED_TRACE(length);
        const int pad = length - int(base.toUtf8().size()) - int(tail.size()) - 1;
        ASSERT_GT(pad, 0);
        support = base + QLatin1Char('/') + QString(pad, QLatin1Char(length == 103 ? 'a' : 'b'));
        ASSERT_EQ(int((support + tail).toUtf8().size()), length);
        const auto started = makeBridge()->start();
        if (length == 103)
            EXPECT_TRUE(started);
        else
            EXPECT_EQ(started.error().kind, BrowserBridgeStartError::Case::pathTooLong);
    }
}

} // namespace zv
