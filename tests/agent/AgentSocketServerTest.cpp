#include "agent/AgentSocketServer.h"
#include "agent/wire/AgentSocket.h"
#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentWireFrame.h"
#include "support/StateOf.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zv {

namespace detail_AgentSocketServerTest {

using namespace std::chrono_literals;

struct Client {
    int fd = -1;
    explicit Client(const QString& path) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto address = wire::agentSocketAddress(QFile::encodeName(path).toStdString());
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Client() { hangUp(); }
    void hangUp() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    void send(const std::string& bytes) const {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // What has arrived so far, without waiting; `closed` tells whether the server closed its end.
    std::string received(bool* closed = nullptr) const {
        std::string out;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                out.append(buffer, std::size_t(n));
                continue;
            }
            if (closed)
                *closed = n == 0;
            return out;
        }
    }
    bool closedByServer() const {
        bool closed = false;
        received(&closed);
        return closed;
    }
};

struct Fixture {
    QString dir = test::makeShortSocketDir();
    struct Hook {
        std::optional<wire::AgentHookEvent> event;
        QString adapter;
    };
    std::vector<Hook> hooks;
    std::vector<std::pair<AgentFrameRejection, std::optional<QString>>> rejections;
    std::vector<std::shared_ptr<AgentMcpVerbindung>> requests;
    std::vector<std::optional<wire::AgentRequest>> requestValues;
    std::vector<std::optional<wire::AgentCancel>> cancels;
    AgentSocketServer server{dir};
    std::string token;

    Fixture() {
        QObject::connect(&server, &AgentSocketServer::hookPayload,
                         [this](const std::optional<wire::AgentHookEvent>& e, const QString& a) {
                             hooks.push_back({e, a});
                         });
        QObject::connect(&server, &AgentSocketServer::frameRejected,
                         [this](AgentFrameRejection r, const std::optional<QString>& a) {
                             rejections.emplace_back(r, a);
                         });
        QObject::connect(
            &server, &AgentSocketServer::mcpRequest,
            [this](const std::optional<wire::AgentRequest>& r, std::shared_ptr<AgentMcpVerbindung> h) {
                requestValues.push_back(r);
                requests.push_back(std::move(h));
            });
        QObject::connect(&server, &AgentSocketServer::mcpCancel,
                         [this](const std::optional<wire::AgentCancel>& c) { cancels.push_back(c); });
        EXPECT_TRUE(server.start());
        token = *wire::agentTokenLesen(wire::agentPfad(QFile::encodeName(dir).toStdString(), "agent.token"));
    }
    std::string frame(wire::AgentFrameType type, const std::string& payload, std::string tok = {}) const {
        return *wire::AgentWireFrame::kodieren(wire::toRaw(type), tok.empty() ? token : tok, payload);
    }
    std::unique_ptr<Client> connect() {
        const auto before = test::stateOf(server).counters.connectionsAccepted +
                            test::stateOf(server).counters.connectionsRejectedLimit +
                            test::stateOf(server).counters.connectionsRejectedPeer;
        auto client = std::make_unique<Client>(server.socketPath());
        EXPECT_GE(client->fd, 0);
        EXPECT_TRUE(test::scheduler().pumpUntil([&] {
            return test::stateOf(server).counters.connectionsAccepted +
                       test::stateOf(server).counters.connectionsRejectedLimit +
                       test::stateOf(server).counters.connectionsRejectedPeer >
                   before;
        }));
        return client;
    }
    bool pump(const std::function<bool()>& until) { return test::scheduler().pumpUntil(until); }
};

// Counts the hang-ups a held request's connection reports.
struct Abrisse final : AgentAbrissHoerer {
    int& zaehler;
    explicit Abrisse(int& anzahl) : zaehler(anzahl) {}
    void abgerissen() override { ++zaehler; }
};

} // namespace detail_AgentSocketServerTest

TEST(AgentSocketServer, HookFramesSplitAndPipelined) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    EXPECT_EQ(QFileInfo(f.server.socketPath()).permissions() & QFile::ReadGroup, 0);
    auto client = f.connect();
    const std::string one = f.frame(wire::AgentFrameType::claudeHook, R"({"n":1})");
    client->send(one.substr(0, 10));
    client->send(one.substr(10, 20));
    test::scheduler().settle();
    EXPECT_TRUE(f.hooks.empty());
    client->send(one.substr(30));
    ASSERT_TRUE(f.pump([&] { return f.hooks.size() == 1; }));
    client->send(f.frame(wire::AgentFrameType::codexHook, "2") +
                 f.frame(wire::AgentFrameType::grokHook, "3"));
    ASSERT_TRUE(f.pump([&] { return f.hooks.size() == 3; }));
    EXPECT_EQ(f.hooks[0].adapter, QStringLiteral("claude_code"));
    EXPECT_EQ(f.hooks[0].event, wire::AgentHookEvent::lesen(R"({"n":1})"));
    EXPECT_EQ(f.hooks[1].adapter, QStringLiteral("codex"));
    EXPECT_EQ(f.hooks[2].adapter, QStringLiteral("grok"));
    EXPECT_EQ(f.hooks[2].event, std::nullopt) << "not an object: handed on as none";

    // A largest frame followed by the start of the next in one stream is not refused.
    const std::string big =
        f.frame(wire::AgentFrameType::claudeHook, std::string(wire::kAgentWireMaxPayload, 'x'));
    const std::string next = f.frame(wire::AgentFrameType::claudeHook, "vierter Rahmen");
    // More than the socket buffer holds: written from a thread while the server reads.
    std::thread writer([&] { client->send(big + next.substr(0, 30)); });
    const bool arrived = f.pump([&] { return f.hooks.size() == 4; });
    writer.join();
    ASSERT_TRUE(arrived);
    client->send(next.substr(30));
    ASSERT_TRUE(f.pump([&] { return f.hooks.size() == 5; }));
    EXPECT_EQ(test::stateOf(f.server).counters.framesRejectedOversized, 0);

    // The peer hangs up: the server closes its side.
    client->hangUp();
    EXPECT_TRUE(f.pump([&] { return int(test::stateOf(f.server).connections.size()) == 0; }));
    EXPECT_EQ(test::stateOf(f.server).counters.framesAccepted, 5);
}

TEST(AgentSocketServer, RefusedFrames) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    std::string wrong = f.token;
    wrong.back() = char(wrong.back() ^ 1);
    struct Case {
        std::string bytes;
        std::optional<AgentFrameRejection> rejection;
        std::optional<QString> adapter;
    };
    std::string badMagic = f.frame(wire::AgentFrameType::claudeHook, "x");
    badMagic[0] = 'Y';
    std::string badVersion = f.frame(wire::AgentFrameType::claudeHook, "x");
    badVersion[4] = 2;
    std::string oversized = f.frame(wire::AgentFrameType::claudeHook, "");
    oversized[22] = 0, oversized[23] = 4, oversized[24] = 0, oversized[25] = 0; // 262144 announced
    const Case cases[] = {
        {f.frame(wire::AgentFrameType::codexHook, "x", wrong), AgentFrameRejection::token,
         QStringLiteral("codex")},
        {f.frame(wire::AgentFrameType::request, "x", wrong), AgentFrameRejection::token, std::nullopt},
        {badMagic, AgentFrameRejection::malformed, std::nullopt},
        {badVersion, AgentFrameRejection::malformed, std::nullopt},
        {oversized, AgentFrameRejection::malformed, std::nullopt},
        {f.frame(wire::AgentFrameType::reply, "x"), std::nullopt, std::nullopt},
        {*wire::AgentWireFrame::kodieren(9, f.token, "x"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        f.rejections.clear();
        auto client = f.connect();
        // A valid frame before a refused one in the same read is delivered unless the stream itself is
        // broken (then nothing of that read is trusted); frames after it never are.
        const auto hooks = f.hooks.size();
        client->send(f.frame(wire::AgentFrameType::claudeHook, "ok") + c.bytes +
                     f.frame(wire::AgentFrameType::claudeHook, "late"));
        ASSERT_TRUE(f.pump([&] { return client->closedByServer(); }));
        const bool streamBroken = c.rejection == AgentFrameRejection::malformed;
        EXPECT_EQ(f.hooks.size(), hooks + (streamBroken ? 0 : 1));
        if (c.rejection) {
            ASSERT_EQ(f.rejections.size(), 1u);
            EXPECT_EQ(f.rejections[0].first, *c.rejection);
            EXPECT_EQ(f.rejections[0].second, c.adapter);
        } else {
            EXPECT_TRUE(f.rejections.empty());
        }
    }
    const auto& n = test::stateOf(f.server).counters;
    EXPECT_EQ(n.framesRejectedToken, 2);
    EXPECT_EQ(n.framesRejectedMalformed, 2);
    EXPECT_EQ(n.framesRejectedOversized, 1);
    EXPECT_EQ(n.framesRejectedUnexpectedType, 2);
    EXPECT_TRUE(
        test::logs().containsAnywhere(QStringLiteral("Agent-Socket: Frame ohne gültiges Token abgewiesen.")));
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("Agent-Socket: ungültiger Rahmen abgewiesen.")));
    EXPECT_TRUE(test::logs().containsAnywhere(
        QStringLiteral("Agent-Socket: Frame über der Größengrenze abgewiesen.")));
}

TEST(AgentSocketServer, RateLimitAcrossConnections) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    auto a = f.connect();
    auto b = f.connect();
    std::string burst;
    for (int i = 0; i < 12; ++i)
        burst += f.frame(wire::AgentFrameType::claudeHook, std::to_string(i));
    a->send(burst);
    b->send(burst + f.frame(wire::AgentFrameType::cancel, "c")); // cancels are never limited
    ASSERT_TRUE(f.pump(
        [&] { return test::stateOf(f.server).counters.framesDroppedByRate == 4 && f.cancels.size() == 1; }));
    EXPECT_EQ(f.hooks.size(), 20u);
    test::scheduler().advance(1s);
    a->send(f.frame(wire::AgentFrameType::claudeHook, "neu"));
    ASSERT_TRUE(f.pump([&] { return f.hooks.size() == 21; }));
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 2); // dropping does not close
}

TEST(AgentSocketServer, IdleAndConnectionLimits) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 65; ++i)
        clients.push_back(f.connect());
    EXPECT_EQ(test::stateOf(f.server).counters.connectionsAccepted, 64);
    EXPECT_EQ(test::stateOf(f.server).counters.connectionsRejectedLimit, 1);
    EXPECT_TRUE(f.pump([&] { return clients.back()->closedByServer(); }));
    test::scheduler().advance(1999ms);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 64);
    test::scheduler().advance(1ms);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 0);
    EXPECT_EQ(test::stateOf(f.server).counters.connectionsTimedOut, 64);
}

TEST(AgentSocketServer, HeldRequestsRepliesAndHangUps) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    // Interim reply announcing 1800 s: the quiet window becomes 1860 s.
    auto client = f.connect();
    client->send(f.frame(wire::AgentFrameType::request, R"({"question":"Welche?","request_nonce":"n"})"));
    ASSERT_TRUE(f.pump([&] { return f.requests.size() == 1; }));
    // The request is handed on as it was read.
    ASSERT_TRUE(f.requestValues[0]);
    EXPECT_EQ(f.requestValues[0]->nonce, "n");
    EXPECT_EQ(std::get<wire::AgentQuestion>(f.requestValues[0]->body).question, "Welche?");
    auto handle = f.requests[0];
    int hangUps = 0;
    handle->beiAbriss(std::make_shared<Abrisse>(hangUps));
    f.server.zwischenantwort(handle, wire::AgentReply{.status = wire::AgentReplyStatus::held}, 1800);
    test::scheduler().settle();
    auto decoded = wire::AgentWireFrame::dekodieren(client->received());
    ASSERT_TRUE(decoded && decoded->frames.size() == 1);
    EXPECT_EQ(decoded->frames[0].type, 3);
    test::scheduler().advance(1859s);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 1);
    test::scheduler().advance(1s);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 0);
    EXPECT_EQ(hangUps, 1);
    bool late = true;
    handle->antworten({}, [&](bool ok) { late = ok; });
    test::scheduler().settle();
    EXPECT_FALSE(late);

    // Without an interim reply the held connection lasts 660 s.
    auto second = f.connect();
    second->send(f.frame(wire::AgentFrameType::request, "{}"));
    ASSERT_TRUE(f.pump([&] { return f.requests.size() == 2; }));
    EXPECT_EQ(f.requestValues[1], std::nullopt) << "malformed: handed on as none, for the owner to close";
    test::scheduler().advance(659s);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 1);
    test::scheduler().advance(1s);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 0);

    // The final reply is written once; a second one reports false and does not run the hang-up handler.
    auto third = f.connect();
    third->send(f.frame(wire::AgentFrameType::request, "{}") + f.frame(wire::AgentFrameType::cancel, "c"));
    ASSERT_TRUE(f.pump([&] { return f.requests.size() == 3 && f.cancels.size() == 1; }));
    int thirdHangUps = 0;
    f.requests[2]->beiAbriss(std::make_shared<Abrisse>(thirdHangUps));
    std::vector<bool> results;
    f.requests[2]->antworten({.answer = "ja"}, [&](bool ok) { results.push_back(ok); });
    f.requests[2]->antworten({.answer = "nein"}, [&](bool ok) { results.push_back(ok); });
    test::scheduler().settle();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_EQ(thirdHangUps, 0);
    bool closed = false;
    decoded = wire::AgentWireFrame::dekodieren(third->received(&closed));
    EXPECT_TRUE(closed);
    ASSERT_TRUE(decoded && decoded->frames.size() == 1);
    EXPECT_EQ(decoded->frames[0].payload, R"({"answer":"ja","status":"answered"})");
    EXPECT_EQ(decoded->frames[0].token, f.token);

    // A hook frame on a held connection closes it; a handler registered afterwards runs at once, once.
    auto fourth = f.connect();
    fourth->send(f.frame(wire::AgentFrameType::request, "{}") +
                 f.frame(wire::AgentFrameType::claudeHook, "x"));
    ASSERT_TRUE(f.pump([&] { return fourth->closedByServer(); }));
    int lateHandler = 0;
    f.requests[3]->beiAbriss(std::make_shared<Abrisse>(lateHandler));
    f.requests[3]->beiAbriss(std::make_shared<Abrisse>(lateHandler));
    EXPECT_EQ(lateHandler, 1);
    EXPECT_EQ(test::stateOf(f.server).counters.framesRejectedUnexpectedType, 1);

    // A final reply too large for one frame is not sent: the connection closes and the owner hears
    // false, not a hang-up.
    auto oversized = f.connect();
    oversized->send(f.frame(wire::AgentFrameType::request, "{}"));
    ASSERT_TRUE(f.pump([&] { return f.requests.size() == 5; }));
    int oversizedHangUps = 0;
    f.requests[4]->beiAbriss(std::make_shared<Abrisse>(oversizedHangUps));
    std::optional<bool> sent;
    f.requests[4]->antworten({.answer = std::string(wire::kAgentWireMaxPayload, 'x')},
                             [&](bool ok) { sent = ok; });
    test::scheduler().settle();
    EXPECT_EQ(sent, false);
    EXPECT_EQ(oversizedHangUps, 0);
    bool oversizedClosed = false;
    EXPECT_TRUE(oversized->received(&oversizedClosed).empty());
    EXPECT_TRUE(oversizedClosed);

    // Stopping closes held connections (running their handlers) and removes the socket file.
    auto fifth = f.connect();
    fifth->send(f.frame(wire::AgentFrameType::request, "{}"));
    ASSERT_TRUE(f.pump([&] { return f.requests.size() == 6; }));
    int stopped = 0;
    f.requests[5]->beiAbriss(std::make_shared<Abrisse>(stopped));
    f.server.stoppen();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(QFileInfo::exists(f.server.socketPath()));
}

TEST(AgentSocketServer, StartChecks) {
    using namespace detail_AgentSocketServerTest;
    using Case = AgentSocketStartError::Case;
    const QString dir = test::makeShortSocketDir();
    {
        AgentSocketServer server(dir, {});
        ASSERT_TRUE(server.start());
        EXPECT_EQ(server.start().error().kind, Case::alreadyRunning);
    }
    // The destroyed server left its socket file: the next start removes it and counts it.
    AgentSocketServer again(dir, {});
    ASSERT_TRUE(again.start());
    EXPECT_EQ(test::stateOf(again).counters.staleSocketRemoved, 1);
    again.stoppen();

    const QString occupied = test::makeShortSocketDir();
    QFile file(occupied + QStringLiteral("/agent.sock"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    AgentSocketServer blocked(occupied, {});
    EXPECT_EQ(blocked.start().error().kind, Case::unsafeSocketPath);
    EXPECT_EQ(test::stateOf(blocked).counters.startRefusedUnsafePath, 1);
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral(
        "Agent-Socket nicht gestartet: Support-Pfad besteht die Eigentümer-/Typprüfung nicht.")));

    EXPECT_EQ(AgentSocketServer(std::nullopt, {}).start().error().kind, Case::supportDirectoryUnavailable);

    // "/agent.sock" is 11 bytes: a 92-byte folder gives a 103-byte path, 93 bytes give 104.
    const QString base = test::makeShortSocketDir();
    const auto folderOf = [&](int length) {
        QString path = base + QLatin1Char('/');
        path += QString(length - path.size(), QLatin1Char('d'));
        return path;
    };
    AgentSocketServer longest(folderOf(92), {});
    EXPECT_TRUE(longest.start());
    longest.stoppen();
    const QString tooLong = folderOf(93);
    EXPECT_EQ(AgentSocketServer(tooLong, {}).start().error().kind, Case::socketPathTooLong);
    EXPECT_FALSE(QFileInfo::exists(tooLong));
}

TEST(AgentSocketServer, ASecondServerNeverTakesOverALiveSocket) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    AgentSocketServer second(f.dir, {});
    const auto refused = second.start();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (AgentSocketStartError{AgentSocketStartError::Case::bindFailed, EADDRINUSE}));
    second.stoppen();
    // The first still owns its file and its token, and still serves.
    EXPECT_EQ(*wire::agentTokenLesen(wire::agentPfad(QFile::encodeName(f.dir).toStdString(), "agent.token")),
              f.token);
    auto client = f.connect();
    client->send(f.frame(wire::AgentFrameType::claudeHook, "{}"));
    EXPECT_TRUE(f.pump([&] { return f.hooks.size() == 1; }));

    // Someone removed the first server's file and a new server bound the name: stopping the
    // first leaves the newcomer's socket in place.
    ASSERT_EQ(::unlink(QFile::encodeName(f.server.socketPath()).constData()), 0);
    AgentSocketServer third(f.dir, {});
    ASSERT_TRUE(third.start());
    f.server.stoppen();
    EXPECT_TRUE(QFileInfo::exists(third.socketPath()));
    EXPECT_GE(Client(third.socketPath()).fd, 0);
    third.stoppen();
    EXPECT_FALSE(QFileInfo::exists(third.socketPath()));
}

TEST(AgentSocketServer, RepliesToAPeerThatDoesNotReadNeverBlockTheMainThread) {
    using namespace detail_AgentSocketServerTest;
    Fixture f;
    // Three replies of the largest size are more than the socket buffers hold.
    const wire::AgentReply large{.answer = std::string(wire::kAgentWireMaxPayload - 33, 'x')};
    ASSERT_EQ(large.write()->size(), wire::kAgentWireMaxPayload);
    const auto sendReplies = [&](Client& client, std::optional<bool>& done) {
        client.send(f.frame(wire::AgentFrameType::request, "{}"));
        const std::size_t before = f.requests.size();
        EXPECT_TRUE(f.pump([&] { return f.requests.size() == before + 1; }));
        const auto handle = f.requests.back();
        f.server.zwischenantwort(handle, large, 60);
        f.server.zwischenantwort(handle, large, 60);
        handle->antworten(large, [&done](bool ok) { done = ok; });
        test::scheduler().settle(); // returns: nothing waits for the peer
        EXPECT_FALSE(done.has_value());
    };

    // A peer that reads late gets every reply, in order, and then the close.
    auto reader = f.connect();
    std::optional<bool> delivered;
    sendReplies(*reader, delivered);
    std::string bytes;
    bool closed = false;
    ASSERT_TRUE(f.pump([&] {
        bytes += reader->received(&closed);
        return closed;
    }));
    EXPECT_EQ(delivered, true);
    const auto frames = wire::AgentWireFrame::dekodieren(bytes);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->frames.size(), 3u);
    EXPECT_TRUE(frames->rest.empty());

    // A peer that never reads loses the connection at the write deadline of 2 s.
    auto stalled = f.connect();
    std::optional<bool> abandoned;
    sendReplies(*stalled, abandoned);
    test::scheduler().advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 1);
    test::scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(abandoned, false);
    EXPECT_EQ(int(test::stateOf(f.server).connections.size()), 0);
}

TEST(AgentSocketServer, OtherUsersAreRefused) {
    using namespace detail_AgentSocketServerTest;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    Fixture f;
    // Let another user reach the socket at all; the peer check must still refuse it.
    ::chmod(QFile::encodeName(f.dir).constData(), 0711);
    ::chmod(QFile::encodeName(f.server.socketPath()).constData(), 0666);
    const std::string path = QFile::encodeName(f.server.socketPath()).toStdString();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto address = wire::agentSocketAddress(path);
        ::_exit(::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) == 0
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(f.pump([&] { return test::stateOf(f.server).counters.connectionsRejectedPeer == 1; }));
    EXPECT_EQ(test::stateOf(f.server).counters.connectionsAccepted, 0);
}

} // namespace zv
