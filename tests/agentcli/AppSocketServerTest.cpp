// The built companion against the app's real socket server: both ends share one frame and
// token definition, and this shows they meet.

#include "CompanionFixture.h"

#include "agent/AgentSocketServer.h"
#include "support/TestEnvironment.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AppSocketServerTest {
using namespace std::chrono_literals;

TEST(CompanionWithAppServer, HookAndPermissionReachTheRealServer) {
    CompanionFolder folder;
    std::vector<std::pair<QByteArray, QString>> hooks;
    AgentSocketServer server(QString::fromStdString(folder.path()));
    QObject::connect(
        &server, &AgentSocketServer::hookPayload,
        [&](const QByteArray& payload, const QString& adapter) { hooks.emplace_back(payload, adapter); });
    std::shared_ptr<AgentMcpVerbindung> held;
    QByteArray request;
    QObject::connect(&server, &AgentSocketServer::mcpRequest,
                     [&](const QByteArray& payload, std::shared_ptr<AgentMcpVerbindung> handle) {
                         request = payload;
                         held = std::move(handle);
                     });
    QObject::connect(&server, &AgentSocketServer::mcpCancel, [](const QByteArray&) {});
    ASSERT_TRUE(server.start());

    // Repeated only when the hook's watchdog ended the run first (see repeatAfterWatchdog).
    for (int repeats = 0;;) {
        Child hook(folder.companion(), {"hook", "grok"}, {}, R"({"event":"done"})");
        hook.closeInput();
        ASSERT_EQ(hook.wait(10s), 0);
        // The run has ended, so a frame it sent is already waiting on the server's socket.
        if (scheduler().pumpUntil([&] { return !hooks.empty(); }, 3s) ||
            !repeatAfterWatchdog(hook.elapsed(), repeats))
            break;
    }
    ASSERT_FALSE(hooks.empty());
    EXPECT_EQ(hooks[0].first, QByteArray(R"({"event":"done"})"));
    EXPECT_EQ(hooks[0].second, QStringLiteral("grok"));

    Child permission(folder.companion(), {"permission"}, {}, R"({"tool_name":"Bash"})");
    permission.closeInput();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return held != nullptr; }));
    const auto nonce = nonceOf(request.toStdString());
    bool written = false;
    held->antworten(
        QByteArray::fromStdString(
            nlohmann::json{{"request_nonce", nonce}, {"status", "answered"}, {"decision", "allow"}}.dump()),
        [&](bool ok) { written = ok; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return written; }));
    EXPECT_EQ(permission.wait(10s), 0);
    EXPECT_EQ(
        permission.out(),
        R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"
        "\n");
    server.stoppen();
}

} // namespace detail_AppSocketServerTest
} // namespace zv::test
