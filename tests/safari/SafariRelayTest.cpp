#include "ZelvanVoiceSafari/SafariRelay.h"

#include "agent/wire/AgentSocket.h"
#include "bridge/BridgeBuildSettings.h"
#include "bridge/BrowserBridge.h"
#include "bridge/BrowserPeerVerifier.h"
#include "foundation/Json.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

using test::scheduler;

namespace detail_SafariRelayTest {

using Json = nlohmann::json;

QString handlerBinary() {
    return test::binaryDir() + QStringLiteral("/src/ZelvanVoiceSafari/ZelvanVoiceSafari");
}

struct Container {
    QString runtime = test::makeShortSocketDir();
    QString folder = runtime + QLatin1Char('/') + QString::fromUtf8(bridgesettings::kAppGroupIdentifier);
    Container() {
        QDir().mkdir(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    safari::RelayContext context(const char* id = "at.qelto.zelvan.zodi.safari") const {
        return {id, runtime.toStdString(), bridgesettings::kAppGroupIdentifier};
    }
    QString socket() const { return folder + QStringLiteral("/zodi.sock"); }
};

// A scripted app end: listens on the relay socket and lets the test decide what to do.
struct ScriptedApp {
    int fd = -1;
    explicit ScriptedApp(const QString& path) {
        const auto address = wire::agentSocketAddress(QFile::encodeName(path).toStdString());
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length);
        ::listen(fd, 8);
    }
    ~ScriptedApp() { ::close(fd); }
    int accept() {
        int client = -1;
        scheduler().pumpUntil([&] { return (client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; });
        return client;
    }
};

struct Run {
    QString out;
    QString err;
    int exitCode = -1;
};

std::unique_ptr<QProcess> startHandler(const Container& c, const QByteArray& request) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
    p->setProcessEnvironment(env);
    p->start(handlerBinary(), {});
    p->waitForStarted(5000);
    p->write(request);
    p->closeWriteChannel();
    return p;
}

Run finish(QProcess& p) {
    scheduler().pumpUntil([&] { return p.state() == QProcess::NotRunning; });
    p.waitForFinished(5000);
    return {QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed(),
            p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1};
}

const char* const kConnected = R"({"userInfo":{"message":{"app":"connected"}}})";
const char* const kUnavailable = R"({"userInfo":{"message":{"app":"unavailable"}}})";

} // namespace detail_SafariRelayTest

using detail_SafariRelayTest::Container;
using detail_SafariRelayTest::finish;
using detail_SafariRelayTest::Json;
using detail_SafariRelayTest::ScriptedApp;
using detail_SafariRelayTest::startHandler;

TEST(SafariRelay, RelayObjectFromTheRequest) {
    struct Case {
        const char* request;
        const char* relay;
    };
    const Case cases[] = {
        {R"({})", R"({"message":null,"profile":null})"},
        {R"({"inputItems":[]})", R"({"message":null,"profile":null})"},
        {R"({"inputItems":["not an item"]})", R"({"message":null,"profile":null})"},
        {R"({"inputItems":[{"userInfo":{"message":"just text","profile":"Work"}}]})",
         R"({"message":"just text","profile":"Work"})"},
        {R"({"inputItems":[{"userInfo":{"message":[1,2],"profile":{"uuid":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}}}]})",
         R"({"message":[1,2],"profile":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})"},
        {R"({"inputItems":[{"userInfo":{"message":3.5,"profile":7}}]})", R"({"message":3.5,"profile":null})"},
        {R"({"inputItems":[{"userInfo":{"profile":"P"}},{"userInfo":{"message":1}}]})",
         R"({"message":null,"profile":"P"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safari::relayObject(Json::parse(c.request)), Json::parse(c.relay)) << c.request;
}

TEST(SafariRelay, StagesThatFailBeforeAnythingIsSent) {
    Container c;
    // JSON of 65533 bytes fails at "frame" before any socket.
    const Json big = {
        {"message", std::string(65533 - std::string(R"({"message":"","profile":null})").size(), 'x')},
        {"profile", nullptr}};
    ASSERT_EQ(big.dump().size(), 65533u);
    EXPECT_EQ(safari::sendToApp(big, c.context()), std::optional<std::string>("frame"));
    // Another identifier, a missing or open container: "path".
    EXPECT_EQ(safari::sendToApp(Json::object(), c.context("org.other.safari")),
              std::optional<std::string>("path"));
    ::chmod(QFile::encodeName(c.folder).constData(), 0755);
    EXPECT_EQ(safari::sendToApp(Json::object(), c.context()), std::optional<std::string>("path"));
    ::chmod(QFile::encodeName(c.folder).constData(), 0700);
    // No listener: "connect".
    EXPECT_EQ(safari::sendToApp(Json::object(), c.context()), std::optional<std::string>("connect"));
    // A path of 103 bytes is used, one of 104 is not.
    for (std::size_t length : {103u, 104u}) {
        Container deep;
        const std::size_t tail =
            std::strlen(bridgesettings::kAppGroupIdentifier) + std::strlen("/zodi.sock") + 1;
        const std::string pad(length - tail - deep.runtime.size() - 1, 'r');
        const QString runtime = deep.runtime + QLatin1Char('/') + QString::fromStdString(pad);
        const QString folder =
            runtime + QLatin1Char('/') + QString::fromUtf8(bridgesettings::kAppGroupIdentifier);
        ASSERT_TRUE(QDir().mkpath(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        safari::RelayContext ctx{"at.qelto.zelvan.zodi.safari", runtime.toStdString(),
                                 bridgesettings::kAppGroupIdentifier};
        const auto path = safari::safariSocketPath(ctx);
        if (length == 103) {
            ASSERT_TRUE(path);
            EXPECT_EQ(path->size(), 103u);
        } else {
            EXPECT_FALSE(path);
            EXPECT_EQ(safari::sendToApp(Json::object(), ctx), std::optional<std::string>("path"));
        }
    }
}

TEST(SafariRelay, TheLargestFrameArrivesWholeThroughSmallReads) {
    Container c;
    ScriptedApp app(c.socket());
    const std::string shell = R"({"message":"","profile":null})";
    const Json largest = {{"message", std::string(65532 - shell.size(), 'y')}, {"profile", nullptr}};
    auto child = startHandler(
        c, QByteArray::fromStdString(
               Json{{"inputItems", {{{"userInfo", {{"message", largest["message"]}}}}}}}.dump()));
    const int fd = app.accept();
    ASSERT_GE(fd, 0);
    const char greeting = 0x01;
    ASSERT_EQ(::send(fd, &greeting, 1, MSG_NOSIGNAL), 1);
    std::string received;
    scheduler().pumpUntil([&] {
        char piece[512];
        const ssize_t n = ::recv(fd, piece, sizeof piece, MSG_DONTWAIT);
        if (n > 0)
            received.append(piece, std::size_t(n));
        return n == 0;
    });
    ::close(fd);
    ASSERT_EQ(received.size(), 65536u);
    EXPECT_EQ(received.substr(0, 4), std::string("\x00\x00\xFF\xFC", 4));
    EXPECT_EQ(Json::parse(received.substr(4)), largest);
    const auto run = finish(*child);
    EXPECT_EQ(run.out, QString::fromLatin1(detail_SafariRelayTest::kConnected));
    EXPECT_TRUE(run.err.isEmpty());
}

TEST(SafariRelay, AGreetingThatIsWrongOrMissingFailsAtAck) {
    Container c;
    ScriptedApp app(c.socket());
    struct Case {
        const char* name;
        int greeting; // -1: close without one, -2: stay silent
    };
    for (const Case& k : {Case{"other byte", 0x02}, Case{"closed", -1}, Case{"silent", -2}}) {
        SCOPED_TRACE(k.name);
        auto child = startHandler(c, R"({"inputItems":[{"userInfo":{"message":{"event":"x"}}}]})");
        const int fd = app.accept();
        ASSERT_GE(fd, 0);
        if (k.greeting >= 0) {
            const char b = char(k.greeting);
            ::send(fd, &b, 1, MSG_NOSIGNAL);
        }
        if (k.greeting != -2)
            ::close(fd);
        // The silent case ends by the handler's own one-second receive limit.
        const auto run = finish(*child);
        if (k.greeting == -2)
            ::close(fd);
        EXPECT_EQ(run.out, QString::fromLatin1(detail_SafariRelayTest::kUnavailable));
        EXPECT_EQ(run.err, QStringLiteral("not delivered at ack"));
    }
    // No listener at all.
    Container empty;
    const auto run = finish(*startHandler(empty, "garbage"));
    EXPECT_EQ(run.out, QString::fromLatin1(detail_SafariRelayTest::kUnavailable));
    EXPECT_EQ(run.err, QStringLiteral("not delivered at connect"));
}

// A request larger than any relay the app accepts is refused after reading one byte more than the
// limit, and one nested beyond the parsers' bound before it is parsed (both once overflowed the
// stack or took gigabytes): answered "unavailable", named in one line, and the run fails.
TEST(SafariRelay, ARequestTooLargeOrTooDeepIsRefusedBeforeItIsParsed) {
    Container c;
    ScriptedApp app(c.socket()); // a listener that would take a relay: nothing may reach it
    const QByteArray head = R"({"inputItems":[{"userInfo":{"message":)";
    const QByteArray tail = "}}]}";
    struct Case {
        const char* name;
        QByteArray request;
        QString line;
    };
    const Case cases[] = {
        {"50 MB", head + '"' + QByteArray(50 << 20, 'x') + '"' + tail,
         QStringLiteral("request refused: larger than %1 bytes").arg(safari::kMaxRequestBytes)},
        {"nested 5000 levels", head + QByteArray(5000, '[') + QByteArray(5000, ']') + tail,
         QStringLiteral("request refused: nested deeper than 256 levels")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto run = finish(*startHandler(c, k.request));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, QString::fromLatin1(detail_SafariRelayTest::kUnavailable));
        EXPECT_EQ(run.err, k.line);
    }
    EXPECT_LT(::accept4(app.fd, nullptr, nullptr, SOCK_CLOEXEC), 0);
    // The largest request that can still be forwarded is read and handled.
    const std::string shell = R"({"message":"","profile":null})";
    const Json largest = {
        {"inputItems", {{{"userInfo", {{"message", std::string(65532 - shell.size(), 'y')}}}}}}};
    ASSERT_LE(largest.dump().size(), safari::kMaxRequestBytes);
    EXPECT_FALSE(safari::refusalOf(largest.dump()));
}

TEST(SafariRelay, TheAppTakesTheRelayedHelloFromTheRealHandler) {
    Container c;
    std::mutex mutex;
    std::vector<BrowserBridgeEvent> events;
    BrowserPeerVerifier::Config vc;
    vc.safariHandlerPath = detail_SafariRelayTest::handlerBinary();
    BrowserBridge::Config config;
    config.bundleIdentifier = QStringLiteral("at.qelto.zelvan.zodi");
    struct TakesAll final : SafariExtensionMessages {
        bool sendToSafari(const QByteArray&) override { return true; }
    };
    config.safari = std::make_shared<TakesAll>();
    struct Collects final : BrowserBridgeEvents {
        Collects(std::mutex& m, std::vector<BrowserBridgeEvent>& into) : mutex(m), events(into) {}
        void bridgeEvent(const BrowserBridgeEvent& e) override {
            std::lock_guard lock(mutex);
            events.push_back(e);
        }
        std::mutex& mutex;
        std::vector<BrowserBridgeEvent>& events;
    };
    config.events = std::make_shared<Collects>(mutex, events);
    // The real relay check; no Chrome peer passes.
    struct SafariOnlyChecks final : BrowserPeerChecks {
        explicit SafariOnlyChecks(BrowserPeerVerifier v) : verifier(std::move(v)) {}
        std::optional<std::pair<std::int32_t, std::int32_t>> verifyChromePeer(int) const override {
            return std::nullopt;
        }
        bool verifySafariRelay(int fd, const QString& id) const override {
            return verifier.verifySafariRelay(fd, id);
        }
        BrowserPeerVerifier verifier;
    };
    config.checks = std::make_shared<SafariOnlyChecks>(BrowserPeerVerifier(vc));
    BrowserBridge bridge(std::move(config));
    ASSERT_TRUE(bridge.startSafari(c.folder));

    const Json hello = {
        {"event", "hello"}, {"instance", "i1"}, {"protocol", 1}, {"extensionVersion", "1"}, {"bootAt", 5}};
    const auto run = finish(*startHandler(
        c, QByteArray::fromStdString(
               Json{{"inputItems", {{{"userInfo", {{"message", hello}, {"profile", "Home"}}}}}}}.dump())));
    EXPECT_EQ(run.out, QString::fromLatin1(detail_SafariRelayTest::kConnected));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        std::lock_guard lock(mutex);
        return !events.empty();
    }));
    const auto connections = bridge.connections();
    ASSERT_EQ(connections.size(), 1u);
    EXPECT_EQ(connections[0].profile, QStringLiteral("Home"));

    // A copy of the handler is refused before the greeting.
    const QString copy = c.runtime + QStringLiteral("/ZelvanVoiceSafari");
    ASSERT_TRUE(QFile::copy(detail_SafariRelayTest::handlerBinary(), copy));
    QFile::setPermissions(copy, QFile::permissions(detail_SafariRelayTest::handlerBinary()));
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), c.runtime);
    p->setProcessEnvironment(env);
    p->start(copy, {});
    p->waitForStarted(5000);
    p->write("{}");
    p->closeWriteChannel();
    const auto refused = finish(*p);
    EXPECT_EQ(refused.out, QString::fromLatin1(detail_SafariRelayTest::kUnavailable));
    EXPECT_EQ(refused.err, QStringLiteral("not delivered at ack"));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        std::lock_guard lock(mutex);
        for (const auto& e : events)
            if (const auto* d = std::get_if<BrowserBridgeEvent::Diagnostic>(&e.value);
                d && d->text == QLatin1String("relay_rejected"))
                return true;
        return false;
    }));
}

} // namespace zv
