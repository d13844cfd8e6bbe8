// The browser's native-messaging host: little-endian frames on standard input and output,
// relayed to the app's browser bridge only when the listener is the app installed beside it.

#include "CompanionFixture.h"

#include "support/TestEnvironment.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::test {

namespace detail_BrowserHostProcessTest {
using Json = nlohmann::json;
using namespace std::chrono_literals;

const std::string kOrigin = "chrome-extension://testextension/";

std::string leFrame(const std::string& payload) {
    const auto n = std::uint32_t(payload.size());
    const char prefix[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    return std::string(prefix, 4) + payload;
}

std::string built(const char* name) {
    return QFile::encodeName(binaryDir()).toStdString() + "/tests/" + name;
}

// A folder laid out like an installation: the host build of the companion beside the app's
// executable, and the app's support folder for browser.sock.
struct HostFolder {
    CompanionFolder folder;
    std::string host = folder.path() + "/zelvan-agent";
    std::string app = folder.path() + "/ZelvanVoice";
    std::string support = folder.path() + "/h";
    std::string socket = support + "/agent/browser.sock";

    explicit HostFolder(bool withApp = true) {
        std::filesystem::remove(host);
        std::filesystem::copy_file(built("zelvan-agent-hosttest"), host);
        if (withApp)
            std::filesystem::copy_file(built("agentcli-fakebrowserapp"), app);
        std::filesystem::create_directories(support + "/agent");
    }
    std::map<std::string, std::string> env() const { return {{"ZV_HOME", support}, {"GROK_HOOK_EVENT", ""}}; }
};

// Reads one little-endian frame from the child's output.
struct FrameReader {
    Child& child;
    std::string buffer;
    std::optional<Json> next(std::chrono::milliseconds limit = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            if (buffer.size() >= 4) {
                const auto* b = reinterpret_cast<const unsigned char*>(buffer.data());
                const std::uint32_t n = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
                if (buffer.size() >= 4 + n) {
                    auto j = Json::parse(buffer.substr(4, n), nullptr, false);
                    buffer.erase(0, 4 + n);
                    return j;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms)
                return std::nullopt;
            buffer += child.readSome(left);
        }
    }
};

TEST(CompanionBrowserHost, StartsOnlyForTheConfiguredExtensionInsideTheInstallation) {
    struct Case {
        const char* name;
        bool withApp;
        std::string origin;
    };
    const Case cases[] = {
        {"origin without the trailing slash", true, "chrome-extension://testextension"},
        {"other extension", true, "chrome-extension://other/"},
        {"copy without the app beside it", false, kOrigin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostFolder f(c.withApp);
        const auto r =
            runChild(f.host, {.args = {c.origin}, .keepInputOpen = true, .env = f.env(), .limit = 5s});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
    }
}

TEST(CompanionBrowserHost, SpeaksForTheAppWhileAwayAndRelaysOnceItIsThere) {
    HostFolder f;
    Child host(f.host, {kOrigin}, f.env());
    FrameReader chrome{host};
    EXPECT_EQ(chrome.next(), R"({"event":"app","state":"unavailable"})"_json);

    const std::string hello = R"({"event":"hello","protocol":2,"extensionVersion":"1.0"})";
    host.write(leFrame(R"({"id":7,"kind":"x"})"));
    host.write(leFrame(hello));
    host.write(leFrame(R"({"event":"hello","protocol":"2","extensionVersion":"1.0"})"));      // dropped
    host.write(leFrame(R"({"event":"hello","protocolVersion":2,"extensionVersion":"1.0"})")); // dropped
    EXPECT_EQ(chrome.next(), R"({"id":7,"result":"app_unavailable"})"_json);

    // The app starts: the next attempt connects, announces it and hands over the held hello.
    Child app(f.app, {f.socket}, {});
    ASSERT_EQ(app.readLine(), "listening");
    EXPECT_EQ(chrome.next(10s), R"({"event":"app","state":"connected"})"_json);
    const auto relayed = chrome.next();
    ASSERT_TRUE(relayed);
    EXPECT_EQ((*relayed)["got"], hello);

    // Connected: messages go through unchanged, a largest frame included.
    const std::string big = R"({"pad":")" + std::string(65532 - 10, 'p') + "\"}";
    ASSERT_EQ(big.size(), 65532u);
    host.write(leFrame(big));
    const auto bigEcho = chrome.next();
    ASSERT_TRUE(bigEcho);
    EXPECT_EQ((*bigEcho)["gotBytes"], 65532);

    // A frame one byte too long ends the host.
    host.write(std::string("\xFD\xFF\x00\x00", 4));
    EXPECT_EQ(host.wait(10s), 0);
    app.closeInput();
    app.wait(10s);
}

TEST(CompanionBrowserHost, NeverTalksToAListenerThatIsNotTheApp) {
    HostFolder f;
    // A listener of the same user that is not the installed app.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, f.socket.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    Child host(f.host, {kOrigin}, f.env());
    FrameReader chrome{host};
    EXPECT_EQ(chrome.next(), R"({"event":"app","state":"unavailable"})"_json);
    host.write(leFrame(R"({"id":"q"})"));
    EXPECT_EQ(chrome.next(), R"({"id":"q","result":"app_unavailable"})"_json);

    // Nothing was written to the impostor.
    const int conn = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
    if (conn >= 0) {
        char buf[16];
        EXPECT_LE(::read(conn, buf, sizeof buf), 0);
        ::close(conn);
    }
    host.closeInput();
    EXPECT_EQ(host.wait(10s), 0);
    ::close(listener);
}

TEST(CompanionBrowserHost, EndsOnMalformedFrames) {
    const std::string cases[] = {
        std::string(4, '\0'),               // length 0
        leFrame("[1,2]"),                   // not an object
        std::string("\xFD\xFF\x00\x00", 4), // 65533
    };
    for (const auto& bytes : cases) {
        HostFolder f;
        Child host(f.host, {kOrigin}, f.env());
        FrameReader chrome{host};
        EXPECT_EQ(chrome.next(), R"({"event":"app","state":"unavailable"})"_json);
        host.write(bytes);
        EXPECT_EQ(host.wait(10s), 0);
    }
}

} // namespace detail_BrowserHostProcessTest
} // namespace zv::test
