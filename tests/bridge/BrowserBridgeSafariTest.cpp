#include "BridgeTestPeer.h"

#include "bridge/BrowserBridge.h"
#include "bridge/SafariExtensionAccess.h"
#include "platform/safari/sim/SimSafariServices.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zv {

using test::BridgeEventLog;
using test::scheduler;

namespace detail_BrowserBridgeSafariTest {

// One relay connection as the handler makes it: wait for the greeting, write bytes, close.
// Returns the greeting byte, or -1 when the app closed first.
int relay(const QString& path, const QByteArray& bytes, bool closeAfter = true) {
    const auto address = wire::agentSocketAddress(QFile::encodeName(path).toStdString());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!address ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) {
        ::close(fd);
        return -1;
    }
    int greeting = -1;
    scheduler().pumpUntil([&] {
        unsigned char b = 0;
        const ssize_t n = ::recv(fd, &b, 1, MSG_DONTWAIT);
        if (n == 1)
            greeting = b;
        return n == 1 || n == 0;
    });
    if (greeting == 1 && !bytes.isEmpty())
        ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
    if (closeAfter)
        ::close(fd);
    return greeting;
}

QByteArray envelope(const QJsonObject& message, const QJsonValue& profile = QJsonValue::Null) {
    QJsonObject e{{QStringLiteral("message"), message}};
    if (!profile.isUndefined())
        e.insert(QStringLiteral("profile"), profile);
    return *BrowserFrames::frame(QJsonDocument(e).toJson(QJsonDocument::Compact), true);
}

QJsonObject hello(const QString& instance, double bootAt, const char* event = "hello") {
    return {{QStringLiteral("event"), QString::fromLatin1(event)},
            {QStringLiteral("instance"), instance},
            {QStringLiteral("protocol"), 1},
            {QStringLiteral("extensionVersion"), QStringLiteral("1.0")},
            {QStringLiteral("bootAt"), bootAt}};
}

} // namespace detail_BrowserBridgeSafariTest

using detail_BrowserBridgeSafariTest::envelope;
using detail_BrowserBridgeSafariTest::hello;
using detail_BrowserBridgeSafariTest::relay;

class BrowserBridgeSafariTest : public ::testing::Test {
protected:
    void SetUp() override {
        container = test::makeShortSocketDir() + QStringLiteral("/g");
        ASSERT_TRUE(QDir().mkdir(container));
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    std::unique_ptr<BrowserBridge> makeBridge(bool withSend = true) {
        BrowserBridge::Config c;
        c.bundleIdentifier = QStringLiteral("at.qelto.zelvan.zodi.dev");
        c.events = log.sink();
        c.checks = test::sameUserChecks();
        // The extension's side: keeps what it is sent, unless it refuses.
        struct Extension final : SafariExtensionMessages {
            explicit Extension(BrowserBridgeSafariTest& test) : test(test) {}
            bool sendToSafari(const QByteArray& m) override {
                std::lock_guard lock(test.mutex);
                if (test.refuseSend)
                    return false;
                test.sentToSafari.push_back(json::parseObject(m).value_or(QJsonObject()));
                return true;
            }
            BrowserBridgeSafariTest& test;
        };
        if (withSend)
            c.safari = std::make_shared<Extension>(*this);
        return std::make_unique<BrowserBridge>(std::move(c));
    }
    QString socketPath() const { return container + QStringLiteral("/zodi-dev.sock"); }

    // The clear_all the bridge sent to `instance`, once it is there.
    std::optional<QJsonObject> clearAllFor(const QString& instance) {
        std::optional<QJsonObject> found;
        scheduler().pumpUntil([&] {
            scheduler().settle();
            std::lock_guard lock(mutex);
            for (const auto& m : sentToSafari)
                if (m.value(u"type") == QStringLiteral("clear_all") && m.value(u"instance") == instance)
                    found = m;
            return found.has_value();
        });
        return found;
    }
    // A new instance through to ready.
    void confirm(const QString& instance, double bootAt, const QJsonValue& profile = QJsonValue::Null) {
        ASSERT_EQ(relay(socketPath(), envelope(hello(instance, bootAt), profile)), 1);
        const auto clear = clearAllFor(instance);
        ASSERT_TRUE(clear);
        ASSERT_EQ(relay(socketPath(), envelope({{QStringLiteral("instance"), instance},
                                                {QStringLiteral("id"), clear->value(u"id")},
                                                {QStringLiteral("result"), QStringLiteral("ok")}},
                                               profile)),
                  1);
    }
    std::vector<BrowserConnection> readySafari(const BrowserBridge& bridge) {
        std::vector<BrowserConnection> out;
        for (const auto& c : bridge.connections())
            if (c.browser == BrowserKind::safari && c.ready)
                out.push_back(c);
        return out;
    }

    QString container;
    BridgeEventLog log;
    std::mutex mutex;
    bool refuseSend = false;
    std::vector<QJsonObject> sentToSafari;
};

TEST_F(BrowserBridgeSafariTest, AnInstanceBecomesReadyAndTakesRequestsThroughTheSendOperation) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->startSafari(container));
    bridge->announceToSafari();
    scheduler().settle();
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(sentToSafari.size(), 1u);
        EXPECT_EQ(sentToSafari[0], (QJsonObject{{QStringLiteral("type"), QStringLiteral("hello")},
                                                {QStringLiteral("instance"), QStringLiteral("*")}}));
    }
    confirm(QStringLiteral("inst-1"), 100, QStringLiteral("Work"));
    ASSERT_TRUE(log.waitForReadyHello());
    const auto ready = readySafari(*bridge);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].profile, QStringLiteral("Work"));
    EXPECT_EQ(ready[0].hostPID, 0);
    EXPECT_EQ(ready[0].chromePID, 0);

    auto slot = std::make_shared<std::optional<BrowserSendResult>>();
    auto m = std::make_shared<std::mutex>();
    bridge->send(R"({"type":"context","token":"tk"})", ready[0].handle, 1, [slot, m](BrowserSendResult r) {
        std::lock_guard lock(*m);
        *slot = r;
    });
    std::optional<QJsonObject> request;
    scheduler().pumpUntil([&] {
        scheduler().settle();
        std::lock_guard lock(mutex);
        for (const auto& s : sentToSafari)
            if (s.value(u"type") == QStringLiteral("context"))
                request = s;
        return request.has_value();
    });
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value(u"instance").toString(), QStringLiteral("inst-1"));
    ASSERT_EQ(relay(socketPath(), envelope({{QStringLiteral("instance"), QStringLiteral("inst-1")},
                                            {QStringLiteral("id"), request->value(u"id")},
                                            {QStringLiteral("token"), QStringLiteral("tk")},
                                            {QStringLiteral("result"), QStringLiteral("ok")}},
                                           QStringLiteral("Work"))),
              1);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        std::lock_guard lock(*m);
        return slot->has_value();
    }));
    EXPECT_TRUE(std::holds_alternative<BrowserMessage>(**slot));

    // A refused hand-over fails before sending and keeps the record.
    {
        std::lock_guard lock(mutex);
        refuseSend = true;
    }
    auto refused = std::make_shared<std::optional<BrowserSendResult>>();
    bridge->send(R"({"type":"context","token":"tk"})", ready[0].handle, 1, [refused, m](BrowserSendResult r) {
        std::lock_guard lock(*m);
        *refused = r;
    });
    scheduler().settle();
    ASSERT_TRUE(refused->has_value());
    EXPECT_EQ(std::get<BrowserBridgeFailure>(**refused), BrowserBridgeFailure::connectionLostBeforeSend);
    EXPECT_EQ(readySafari(*bridge).size(), 1u);

    // Quitting Safari drops every instance.
    bridge->dropSafariConnections();
    ASSERT_TRUE(log.waitFor(
        [](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Disconnected>().empty(); }));
    EXPECT_TRUE(bridge->connections().empty());
}

TEST_F(BrowserBridgeSafariTest, EnvelopesThatAreIgnoredOrMalformed) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->startSafari(container));
    struct Case {
        const char* name;
        QByteArray frame;
        bool malformed;
    };
    const QJsonObject okHello = hello(QStringLiteral("i"), 1);
    const Case cases[] = {
        {"profile of 65 bytes", envelope(okHello, QString(65, QLatin1Char('p'))), false},
        {"profile missing", envelope(okHello, QJsonValue::Undefined), false},
        {"profile a number", envelope(okHello, 5), false},
        {"message not an object", *BrowserFrames::frame(R"({"message":[1],"profile":null})", true), false},
        {"instance of 65 bytes", envelope(hello(QString(65, QLatin1Char('i')), 1)), false},
        {"unknown instance, other event",
         envelope({{QStringLiteral("event"), QStringLiteral("anchor_lost")},
                   {QStringLiteral("instance"), QStringLiteral("x")},
                   {QStringLiteral("token"), QStringLiteral("t")}}),
         false},
        {"unknown instance, a reply",
         envelope({{QStringLiteral("instance"), QStringLiteral("x")},
                   {QStringLiteral("id"), QStringLiteral("1")}}),
         false},
        {"heartbeat without hello fields",
         envelope({{QStringLiteral("event"), QStringLiteral("heartbeat")},
                   {QStringLiteral("instance"), QStringLiteral("i")}}),
         true},
        {"hello without bootAt",
         envelope({{QStringLiteral("event"), QStringLiteral("hello")},
                   {QStringLiteral("instance"), QStringLiteral("i")},
                   {QStringLiteral("protocol"), 1},
                   {QStringLiteral("extensionVersion"), QStringLiteral("1")}}),
         true},
        {"frame of length zero", QByteArray::fromHex("00000000"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        ASSERT_EQ(relay(socketPath(), c.frame), 1);
        if (c.malformed) {
            EXPECT_TRUE(log.waitForDiagnostic("malformed_frame"));
        } else {
            // A later valid-but-unknown reply is a marker that the earlier frame was handled.
            scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(50));
            scheduler().settle();
            EXPECT_TRUE(log.events().empty());
        }
    }
    EXPECT_TRUE(bridge->connections().empty());

    // A heartbeat carrying the hello fields creates the record like a hello.
    ASSERT_EQ(relay(socketPath(), envelope(hello(QStringLiteral("hb"), 1, "heartbeat"))), 1);
    ASSERT_TRUE(
        log.waitFor([](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Connected>().empty(); }));
}

TEST_F(BrowserBridgeSafariTest, RelaysEndAfterOneFrameTwoSecondsOrAtTheLimit) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->startSafari(container));
    // Two frames in one write: only the first is used.
    ASSERT_EQ(relay(socketPath(), envelope(hello(QStringLiteral("a"), 1)) +
                                      envelope(hello(QStringLiteral("b"), 1), QStringLiteral("P"))),
              1);
    ASSERT_TRUE(
        log.waitFor([](const BridgeEventLog& l) { return !l.all<BrowserBridgeEvent::Connected>().empty(); }));
    scheduler().settle();
    EXPECT_EQ(log.all<BrowserBridgeEvent::Connected>().size(), 1u);

    // A relay that stays silent is closed after 2 s.
    log.clear();
    const auto address = wire::agentSocketAddress(QFile::encodeName(socketPath()).toStdString());
    std::vector<int> open;
    for (int i = 0; i < 33; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length), 0);
        open.push_back(fd);
    }
    // The 33rd open at the same moment is refused.
    ASSERT_TRUE(log.waitForDiagnostic("relay_rejected"));
    scheduler().advance(std::chrono::seconds(2));
    ASSERT_TRUE(log.waitFor([](const BridgeEventLog& l) {
        int n = 0;
        for (const auto& d : l.diagnostics())
            n += d == QStringLiteral("relay_timeout") ? 1 : 0;
        return n == 32;
    }));
    for (int fd : open)
        ::close(fd);
    // One that closes without a frame ends without a diagnostic.
    log.clear();
    ASSERT_EQ(relay(socketPath(), QByteArray::fromHex("0000")), 1);
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    scheduler().settle();
    EXPECT_TRUE(log.events().empty());
}

TEST_F(BrowserBridgeSafariTest, NewestInstanceOfAProfileWinsAndAtMostSixteen) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->startSafari(container));
    confirm(QStringLiteral("old"), 100);
    ASSERT_TRUE(log.waitForReadyHello(1));
    const auto oldHandle = readySafari(*bridge).front().handle;
    // Not later than a known one of the same (no) profile: ignored.
    ASSERT_EQ(relay(socketPath(), envelope(hello(QStringLiteral("same"), 100))), 1);
    // Later: replaces the old one once confirmed.
    confirm(QStringLiteral("new"), 200);
    ASSERT_TRUE(log.waitForReadyHello(2));
    ASSERT_TRUE(log.waitFor([oldHandle](const BridgeEventLog& l) {
        for (const auto& d : l.all<BrowserBridgeEvent::Disconnected>())
            if (d.handle == oldHandle)
                return true;
        return false;
    }));
    const auto ready = readySafari(*bridge);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(bridge->connections().size(), 1u);

    // Fifteen more profiles fill the table; a 17th instance is refused even for a new profile.
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(relay(socketPath(),
                        envelope(hello(QStringLiteral("p%1").arg(i), 1), QStringLiteral("P%1").arg(i))),
                  1);
    ASSERT_TRUE(log.waitFor(
        [](const BridgeEventLog& l) { return l.all<BrowserBridgeEvent::Connected>().size() >= 17; }));
    ASSERT_EQ(relay(socketPath(), envelope(hello(QStringLiteral("x"), 1), QStringLiteral("Fresh"))), 1);
    EXPECT_TRUE(log.waitForDiagnostic("safari_instances_full"));
    EXPECT_EQ(bridge->connections().size(), 16u);
}

TEST_F(BrowserBridgeSafariTest, SilentInstancesAreNotReadyThenDroppedAtTheNextTick) {
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->startSafari(container));
    scheduler().advance(std::chrono::seconds(3)); // ticks fall at 5, 10, ... after the start
    confirm(QStringLiteral("quiet"), 1);
    ASSERT_TRUE(log.waitForReadyHello());
    const auto handle = readySafari(*bridge).front().handle;
    scheduler().advance(std::chrono::seconds(46)); // 49 s after start, 46 s of silence
    auto slot = std::make_shared<std::optional<BrowserSendResult>>();
    auto m = std::make_shared<std::mutex>();
    bridge->send(R"({"type":"focus","token":"t"})", handle, 1, [slot, m](BrowserSendResult r) {
        std::lock_guard lock(*m);
        *slot = r;
    });
    scheduler().settle();
    ASSERT_TRUE(slot->has_value());
    EXPECT_EQ(std::get<BrowserBridgeFailure>(**slot), BrowserBridgeFailure::notReady);
    EXPECT_FALSE(log.hasDiagnostic("safari_silent"));
    scheduler().advance(std::chrono::seconds(1)); // the tick at 50 s
    EXPECT_TRUE(log.waitForDiagnostic("safari_silent"));
    EXPECT_TRUE(bridge->connections().empty());
}

TEST_F(BrowserBridgeSafariTest, StartRules) {
    using C = BrowserBridgeStartError::Case;
    EXPECT_EQ(makeBridge(false)->startSafari(container).error().kind, C::invalidBundle);
    // The container must be private.
    QFile::setPermissions(container,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    EXPECT_EQ(makeBridge()->startSafari(container).error().kind, C::unsafeDirectory);
    QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto bridge = makeBridge();
    ASSERT_TRUE(bridge->startSafari(container));
    EXPECT_EQ(bridge->startSafari(container).error().kind, C::alreadyRunning);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SafariExtensionAccess, FactsAboutSafari) {
    EXPECT_EQ(SafariExtensionAccess::safariExtensionBundleIdentifier(QStringLiteral("at.qelto.zelvan.zodi")),
              QStringLiteral("at.qelto.zelvan.zodi.safari"));
    EXPECT_EQ(
        SafariExtensionAccess::safariExtensionBundleIdentifier(QStringLiteral("at.qelto.zelvan.zodi.dev")),
        QStringLiteral("at.qelto.zelvan.zodi.dev.safari"));
    EXPECT_FALSE(SafariExtensionAccess::safariExtensionBundleIdentifier(QStringLiteral("org.other")));
    EXPECT_FALSE(SafariExtensionAccess::safariExtensionBundleIdentifier(std::nullopt));

    const std::pair<const char*, bool> versions[] = {{"26.2", true},    {"26.2.1", true}, {"27", true},
                                                     {"27.0", true},    {"26", false},    {"26.1", false},
                                                     {"26.1.9", false}, {"18.6", false},  {"abc", false}};
    for (const auto& [v, ok] : versions)
        EXPECT_EQ(SafariExtensionAccess::versionSupportsExtension(QString::fromLatin1(v)), ok) << v;

    auto shared = std::make_shared<sim::SimSafariServices>();
    sim::SimSafariServices& safari = *shared;
    const QString s = QStringLiteral("com.apple.Safari");
    const QString tp = QStringLiteral("com.apple.SafariTechnologyPreview");
    struct Case {
        QStringList running;
        std::optional<QString> defaultBrowser;
        bool expected;
    };
    const Case cases[] = {
        {{}, s, false}, {{s, tp}, s, false}, {{s}, s, true}, {{s}, std::nullopt, true}, {{s}, tp, false},
    };
    for (const Case& c : cases) {
        safari.running = c.running;
        safari.defaultBrowser = c.defaultBrowser;
        EXPECT_EQ(SafariExtensionAccess::canMessageSafariExtension(safari), c.expected)
            << c.running.join(QLatin1Char(',')).toStdString();
    }

    // The send operation wraps the text as "m" of a message named "zv"; a failed dispatch is logged.
    safari.running = {s};
    safari.defaultBrowser = std::nullopt;
    safari.dispatchError = QStringLiteral("boom");
    EXPECT_TRUE(SafariExtensionSender(shared).sendToSafari(R"({"type":"hello"})"));
    ASSERT_EQ(shared->messages().size(), 1u);
    EXPECT_EQ(shared->messages()[0].name, QStringLiteral("zv"));
    EXPECT_EQ(json::parseObject(shared->messages()[0].userInfo)->value(u"m").toString(),
              QStringLiteral(R"({"type":"hello"})"));
    scheduler().settle();
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("dispatch_error")));
    shared->running.clear();
    EXPECT_FALSE(SafariExtensionSender(shared).sendToSafari(R"({"type":"hello"})"));
}

TEST(SafariExtensionAccess, ContainerIsAPrivateFolderInTheRuntimeFolder) {
    const QString runtime = test::makeShortSocketDir();
    const auto container = SafariExtensionAccess::appGroupContainerURL(runtime, QStringLiteral("T.group"));
    ASSERT_TRUE(container);
    EXPECT_EQ(*container, runtime + QStringLiteral("/T.group"));
    EXPECT_EQ(QFile::permissions(*container) & 0x0077, 0);
    // A link in its place is refused.
    QDir(*container).removeRecursively();
    ASSERT_TRUE(QFile::link(test::makeShortSocketDir(), *container));
    EXPECT_FALSE(SafariExtensionAccess::appGroupContainerURL(runtime, QStringLiteral("T.group")));
    EXPECT_FALSE(SafariExtensionAccess::appGroupContainerURL(runtime, QStringLiteral("../up")));
}

} // namespace zv
