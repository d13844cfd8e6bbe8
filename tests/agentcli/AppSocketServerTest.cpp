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
    std::vector<std::pair<std::optional<wire::AgentHookEvent>, QString>> hooks;
    AgentSocketServer server(QString::fromStdString(folder.path()));
    QObject::connect(&server, &AgentSocketServer::hookPayload,
                     [&](const std::optional<wire::AgentHookEvent>& event, const QString& adapter) {
                         hooks.emplace_back(event, adapter);
                     });
    std::shared_ptr<AgentMcpVerbindung> held;
    std::optional<wire::AgentRequest> request;
    QObject::connect(
        &server, &AgentSocketServer::mcpRequest,
        [&](const std::optional<wire::AgentRequest>& value, std::shared_ptr<AgentMcpVerbindung> handle) {
            request = value;
            held = std::move(handle);
        });
    QObject::connect(&server, &AgentSocketServer::mcpCancel, [](const std::optional<wire::AgentCancel>&) {});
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
    EXPECT_EQ(hooks[0].first, wire::AgentHookEvent::lesen(R"({"event":"done"})"));
    EXPECT_EQ(hooks[0].second, QStringLiteral("grok"));

    Child permission(folder.companion(), {"permission"}, {}, R"({"tool_name":"Bash"})");
    permission.closeInput();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return held != nullptr; }));
    ASSERT_TRUE(request);
    const auto* asked = std::get_if<wire::AgentPermissionRequest>(&request->body);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->toolName, "Bash");
    bool written = false;
    held->antworten({.nonce = request->nonce, .decision = "allow"}, [&](bool ok) { written = ok; });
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
