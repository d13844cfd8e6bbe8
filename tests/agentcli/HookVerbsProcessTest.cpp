// The companion as the agent tools run it: a child process beside its token and the app's
// socket, checked by the frames that reach the app and by what it prints.

#include "CompanionFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::test {

namespace detail_HookVerbsProcessTest {
using Json = nlohmann::json;
using namespace std::chrono_literals;

AppReaction answer(const ReceivedFrame& f, Json reply) {
    reply["request_nonce"] = nonceOf(f.payload);
    return {{{replyFrame(reply.dump())}}, false};
}

Json payloadOf(const ReceivedFrame& f) {
    return Json::parse(f.payload, nullptr, false);
}

// Runs a hook verb until its frame reaches the app. Only a run that its watchdog ended is
// repeated (see repeatAfterWatchdog); any other run without a frame fails the test.
ChildResult runUntilDelivered(const CompanionFolder& folder, const FakeAgentApp& app, const ChildRun& run) {
    const std::size_t before = app.frames().size();
    int repeats = 0;
    while (true) {
        ChildResult r = folder.run(run);
        if (r.status != 0)
            return r;
        EXPECT_TRUE(app.settle());
        if (app.frames().size() > before || !repeatAfterWatchdog(r.elapsed, repeats))
            return r;
    }
}

TEST(CompanionCommandLine, VersionSelftestAndUnknownVerbs) {
    CompanionFolder folder;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{}, 0, "", ""},
        {{"frobnicate"}, 0, "", ""},
        {{"version"}, 0, "zelvan-agent Protokollversion 1\n", ""},
        {{"selftest"}, 2, "", "zelvan-agent selftest: nur im Prüfbau (-D DEBUG) verfügbar\n"},
        // The default build serves no browser extension.
        {{"chrome-extension://abc/"}, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const auto r = folder.run({.args = c.args});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(CompanionHook, ForwardsOneFramePerEventByteForByte) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string input;
        std::uint8_t type;
        std::string payload;
    };
    const Case cases[] = {
        {"codex, not JSON", {"hook", "codex"}, {}, "not json \x01\xff", 5, "not json \x01\xff"},
        {"grok under its own hook variable",
         {"hook", "grok"},
         {{"GROK_HOOK_EVENT", ""}},
         "{ \"e\" : 1 }",
         6,
         "{ \"e\" : 1 }"},
        {"claude, messaging socket only",
         {"hook"},
         {{"CLAUDE_CODE_MESSAGING_SOCKET", "/tmp/m.sock"}},
         R"({"b":1,"a":"x/y"})",
         1,
         R"({"a":"x/y","b":1,"messaging_socket":"/tmp/m.sock"})"},
        {"claude, token replaces the member",
         {"hook", "anything"},
         {{"CLAUDE_CODE_MESSAGING_TOKEN", "T2"}},
         R"({"messaging_token":"T1"})",
         1,
         R"({"messaging_token":"T2"})"},
        {"claude, empty variables leave the bytes alone",
         {"hook"},
         {{"CLAUDE_CODE_MESSAGING_SOCKET", ""}, {"CLAUDE_CODE_MESSAGING_TOKEN", ""}},
         "{ \"z\" : 1 }",
         1,
         "{ \"z\" : 1 }"},
        {"claude, not an object", {"hook"}, {{"CLAUDE_CODE_MESSAGING_SOCKET", "/s"}}, "[1,2]", 1, "[1,2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionFolder folder;
        FakeAgentApp app(folder.socketPath());
        const auto r = runUntilDelivered(folder, app, {.args = c.args, .input = c.input, .env = c.env});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        ASSERT_TRUE(app.waitForFrames(1));
        const auto frames = app.frames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].type, c.type);
        EXPECT_EQ(frames[0].token, kAgentToken);
        EXPECT_EQ(frames[0].payload, c.payload);
        // On the wire: magic, version, type, token, big-endian length, payload, and nothing more.
        const auto n = std::uint32_t(c.payload.size());
        const std::string header = std::string("ZVAG\x01", 5) + char(c.type) + kAgentToken + char(n >> 24) +
                                   char((n >> 16) & 0xFF) + char((n >> 8) & 0xFF) + char(n & 0xFF);
        EXPECT_EQ(app.received(frames[0].connection), header + c.payload);
    }

    // The largest input goes out whole; one byte more is not sent at all.
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    EXPECT_EQ(folder.run({.args = {"hook", "codex"}, .input = std::string(262119, 'y')}).status, 0);
    ASSERT_TRUE(app.settle());
    EXPECT_TRUE(app.frames().empty());
    EXPECT_EQ(
        runUntilDelivered(folder, app, {.args = {"hook", "codex"}, .input = std::string(262118, 'x')}).status,
        0);
    ASSERT_TRUE(app.waitForFrames(1));
    EXPECT_EQ(app.frames().size(), 1u);
    EXPECT_EQ(app.frames()[0].payload, std::string(262118, 'x'));
}

TEST(CompanionHook, FailsSilentlyWhenTheAppCannotBeTrusted) {
    struct Case {
        const char* name;
        std::function<void(const CompanionFolder&)> prepare;
        ChildRun run;
    };
    const Case cases[] = {
        {"token readable by others",
         [](const CompanionFolder& f) { f.writeToken(kAgentToken, 0644); },
         {.args = {"hook"}, .input = "{}"}},
        {"token of 15 bytes",
         [](const CompanionFolder& f) { f.writeToken("ABCDEFGHIJKLMNO"); },
         {.args = {"hook"}, .input = "{}"}},
        {"folder open to others",
         [](const CompanionFolder& f) { ::chmod(f.path().c_str(), 0755); },
         {.args = {"hook"}, .input = "{}"}},
        {"run by Grok for another adapter",
         {},
         {.args = {"hook"}, .input = "{}", .env = {{"GROK_HOOK_EVENT", ""}}}},
        {"stop by Grok for codex",
         {},
         {.args = {"stop", "codex"}, .input = "{}", .env = {{"GROK_HOOK_EVENT", "x"}}}},
        {"empty input", {}, {.args = {"hook", "codex"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionFolder folder;
        if (c.prepare)
            c.prepare(folder);
        FakeAgentApp app(folder.socketPath());
        const auto r = folder.run(c.run);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(app.connections(), 0);
    }
}

TEST(CompanionHook, AListenerOfAnotherUserIsNotTheApp) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "listening as another user needs root";
    CompanionFolder folder;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The kernel records the listener's credentials when it starts listening: bind as this
    // user, then listen as another one.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, folder.socketPath().c_str(), sizeof addr.sun_path - 1);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setuid(65534) != 0 ||
            ::listen(fd, 4) != 0)
            ::_exit(1);
        (void)::write(report[1], "L", 1);
        const int conn = ::accept(fd, nullptr, nullptr);
        char buf[256];
        const ssize_t n = ::read(conn, buf, sizeof buf);
        (void)::write(report[1], n > 0 ? "D" : "0", 1);
        ::_exit(0);
    }
    ::close(report[1]); // a listener that could not start ends the read below
    report[1] = -1;
    char state = 0;
    ASSERT_EQ(::read(report[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    const auto r = folder.run({.args = {"hook"}, .input = R"({"a":1})"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    // The run has ended, so its connection is closed: the listener reports at once.
    pollfd p{report[0], POLLIN, 0};
    const bool reported = ::poll(&p, 1, 10000) == 1 && ::read(report[0], &state, 1) == 1;
    ::kill(pid, SIGKILL);
    ::close(report[0]);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(reported) << "the listener never saw the companion connect";
    EXPECT_EQ(state, '0'); // connected, then left without sending a byte
}

TEST(CompanionHook, EndsQuicklyWithoutAppOrWithInputThatNeverEnds) {
    CompanionFolder folder;
    const auto noApp = folder.run({.args = {"hook"}, .input = R"({"a":1})"});
    EXPECT_EQ(noApp.status, 0);
    EXPECT_EQ(noApp.out + noApp.err, "");

    FakeAgentApp app(folder.socketPath());
    const auto held = folder.run({.args = {"hook"}, .input = R"({"a":1})", .keepInputOpen = true});
    EXPECT_EQ(held.status, 0);
    // Status 0 means the run ended on its own; the fixture kills a run that outlives its limit.
    EXPECT_GE(held.elapsed, 140ms);
    EXPECT_EQ(app.connections(), 0);
}

TEST(CompanionHook, ClaudeInPrintModeGetsNoForwarding) {
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    // A shell named "claude" started with -p runs the companion as its child.
    const auto underPrintMode = [&](const std::string& adapter) {
        const std::string inner = folder.companion() + " hook " + adapter + "; true";
        return ChildRun{.args = {"-c", "exec -a claude /bin/bash -c '" + inner + "' x -p"},
                        .input = R"({"a":1})",
                        .program = "/bin/bash"};
    };
    EXPECT_EQ(folder.run(underPrintMode("")).status, 0);
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.connections(), 0);
    EXPECT_EQ(runUntilDelivered(folder, app, underPrintMode("codex")).status, 0);
    ASSERT_EQ(app.frames().size(), 1u);
    EXPECT_EQ(app.frames()[0].type, 5);
    EXPECT_EQ(app.frames()[0].connection, 1); // the print-mode run never connected
}

TEST(CompanionPermission, PrintsTheUsersDecision) {
    const Json allow = {{"status", "answered"}, {"decision", "allow"}};
    const std::string allowLine =
        R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"
        "\n";
    const std::string denyLine =
        R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Vom Nutzer über ZelvanVoice abgelehnt."},"hookEventName":"PermissionRequest"}})"
        "\n";
    struct Case {
        const char* name;
        std::function<AppReaction(const ReceivedFrame&)> reaction;
        std::string out;
    };
    const auto withNonce = [](const ReceivedFrame& f, Json j) {
        j["request_nonce"] = nonceOf(f.payload);
        return j.dump();
    };
    const Case cases[] = {
        {"allow", [&](const ReceivedFrame& f) { return answer(f, allow); }, allowLine},
        {"deny",
         [&](const ReceivedFrame& f) {
             return answer(f, {{"status", "answered"}, {"decision", "deny"}});
         },
         denyLine},
        {"held, then allow in the same write",
         [&](const ReceivedFrame& f) {
             return AppReaction{
                 {{replyFrame(withNonce(f, {{"status", "held"}, {"expires_in_seconds", 300}})) +
                   replyFrame(withNonce(f, allow))}}};
         },
         allowLine},
        {"other nonce, other token and hook type are skipped",
         [&](const ReceivedFrame& f) {
             Json other = allow;
             other["request_nonce"] = "00000000-0000-4000-8000-000000000000";
             return AppReaction{
                 {{replyFrame(other.dump())},
                  {replyFrame(withNonce(f, allow), "ZZZZZZZZZZZZZZZZ")},
                  {replyFrame(withNonce(f, allow), kAgentToken, 1)},
                  {replyFrame(withNonce(f, {{"status", "answered"}, {"decision", "deny"}})), 50ms}}};
         },
         denyLine},
        {"unclear decision",
         [&](const ReceivedFrame& f) {
             return answer(f, {{"status", "answered"}, {"decision", "maybe"}});
         },
         ""},
        {"app hangs up",
         [](const ReceivedFrame&) {
             return AppReaction{{}, true};
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionFolder folder;
        FakeAgentApp app(folder.socketPath());
        app.setReaction(c.reaction);
        const auto r = folder.run(
            {.args = {"permission"},
             .input =
                 R"({"tool_name":"Bash","tool_input":{"command":"ls /tmp"},"cwd":"/w","session_id":7})"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(app.frames().size(), 1u);
        const auto request = payloadOf(app.frames()[0]);
        EXPECT_EQ(app.frames()[0].type, 2);
        EXPECT_EQ(request["kind"], "permission_request");
        EXPECT_EQ(request["tool_name"], "Bash");
        EXPECT_EQ(request["expires_in_seconds"], 90);
        EXPECT_EQ(request["tool_input"], R"({"command":"ls /tmp"})");
        EXPECT_EQ(request["cwd"], "/w");
        EXPECT_FALSE(request.contains("session_id")); // not a text
        EXPECT_TRUE(request["budget_ende_ns"].is_number_unsigned());
        EXPECT_EQ(nonceOf(app.frames()[0].payload).size(), 36u);
    }
}

TEST(CompanionPermission, SendsNothingWithoutToolNameAndIsBoundedWhileReadingInput) {
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    for (const char* input : {R"({"tool_input":{}})", R"({"tool_name":""})", "not json"})
        EXPECT_EQ(folder.run({.args = {"permission"}, .input = input}).status, 0);
    EXPECT_EQ(app.connections(), 0);

    const auto held =
        folder.run({.args = {"permission"}, .input = R"({"tool_name":"Bash"})", .keepInputOpen = true});
    EXPECT_EQ(held.status, 0);
    EXPECT_GE(held.elapsed, 900ms); // ended on its own (status 0), after its read budget
    EXPECT_EQ(app.connections(), 0);
}

TEST(CompanionContext, AnswersWithTheReadingInstructionWhenHandsFree) {
    // The app answers on receipt; what a late answer does is decided on a manual clock.
    struct Case {
        const char* name;
        Json reply;
        const char* instruction; // none: no output
    };
    const Case cases[] = {
        {"kurz",
         {{"status", "answered"}, {"freisprechen", true}, {"umfang", "kurz"}},
         "Kurzfassung:` and contains"},
        {"no scope", {{"status", "answered"}, {"freisprechen", true}}, "Kurzfassung:` and contains"},
        {"meldung",
         {{"status", "answered"}, {"freisprechen", true}, {"umfang", "meldung"}},
         "short status notice"},
        {"hands-free off", {{"status", "answered"}, {"freisprechen", false}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionFolder folder;
        FakeAgentApp app(folder.socketPath());
        app.setReaction([&](const ReceivedFrame& f) { return answer(f, c.reply); });
        const auto r = folder.run(
            {.args = {"context", "codex"},
             .input =
                 R"({"hook_event_name":"UserPromptSubmit","prompt":"  <task-notification> x","session_id":"S"})"});
        EXPECT_EQ(r.status, 0);
        if (c.instruction) {
            const auto out = Json::parse(r.out, nullptr, false);
            EXPECT_EQ(out["hookSpecificOutput"]["hookEventName"], "UserPromptSubmit");
            EXPECT_NE(out["hookSpecificOutput"]["additionalContext"].get<std::string>().find(c.instruction),
                      std::string::npos);
            EXPECT_EQ(r.out.back(), '\n');
            EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
        } else {
            EXPECT_EQ(r.out, "");
        }
        ASSERT_EQ(app.frames().size(), 1u);
        const auto query = payloadOf(app.frames()[0]);
        EXPECT_EQ(query["kind"], "state_query");
        EXPECT_EQ(query["adapter"], "codex");
        EXPECT_EQ(query["session_id"], "S");
        EXPECT_EQ(query["fremde_eingabe"], true);
    }

    // Events that take no context send nothing.
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    EXPECT_EQ(folder.run({.args = {"context"}, .input = R"({"hook_event_name":"Stop"})"}).out, "");
    EXPECT_EQ(app.connections(), 0);
}

TEST(CompanionStop, HoldsTheStopOrForwardsItAsAHookEvent) {
    const Json handsFree = {{"status", "answered"}, {"freisprechen", true}};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Json queryReply; // answered on receipt
        std::optional<Json> holdReply;
        std::string out;
        std::vector<std::uint8_t> types; // frames the app receives, in order
    };
    const Case cases[] = {
        {"hands-free off", {"stop"}, {{"status", "answered"}, {"freisprechen", false}}, {}, "", {2, 1}},
        {"hands-free off, grok", {"stop", "grok"}, {{"status", "answered"}}, {}, "", {2, 6}},
        {"held and answered",
         {"stop"},
         handsFree,
         Json{{"status", "answered"}, {"reason", "Mach weiter/bitte"}},
         R"({"decision":"block","reason":"Mach weiter/bitte"})"
         "\n",
         {2, 2}},
        {"held and cancelled", {"stop"}, handsFree, Json{{"status", "cancelled"}}, "", {2, 2}},
        {"held, blank reason",
         {"stop", "codex"},
         handsFree,
         Json{{"status", "answered"}, {"reason", " \n "}},
         "",
         {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionFolder folder;
        FakeAgentApp app(folder.socketPath());
        app.setReaction([&](const ReceivedFrame& f) {
            const auto kind = payloadOf(f)["kind"];
            if (kind == "state_query")
                return answer(f, c.queryReply);
            if (kind == "stop_hold" && c.holdReply)
                return answer(f, *c.holdReply);
            return AppReaction{};
        });
        const auto r =
            folder.run({.args = c.args, .input = R"({"hook_event_name":"Stop","session_id":"S"})"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        ASSERT_TRUE(app.waitForFrames(c.types.size()));
        const auto frames = app.frames();
        ASSERT_EQ(frames.size(), c.types.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].type, c.types[i]) << i;
        EXPECT_EQ(payloadOf(frames[0]).contains("session_id"), false); // the query carries no hook fields
        if (c.types.back() != 2)
            EXPECT_EQ(frames.back().payload, R"({"hook_event_name":"Stop","session_id":"S"})");
        else
            EXPECT_EQ(payloadOf(frames.back())["hook"]["session_id"], "S");
    }

    // No app: ends at once, nothing forwarded anywhere.
    CompanionFolder folder;
    const auto r = folder.run({.args = {"stop"}, .input = "{}"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
}

// 10^5 levels of arrays in 200 KB, within the hook input limit: the JSON parser once overflowed
// the stack on it. Too deep is invalid JSON, handled as any other unreadable input.
TEST(CompanionBadInput, DeeplyNestedInputIsInvalidJsonNotACrash) {
    const std::string nested = R"({"hook_event_name":"Stop","tool_name":"Bash","x":)" +
                               std::string(100'000, '[') + std::string(100'000, ']') + "}";
    const Json handsFree = {{"status", "answered"}, {"freisprechen", true}};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::vector<std::uint8_t> types; // frames the app receives
    };
    const Case cases[] = {
        // Not readable: nothing is asked.
        {"permission", {"permission"}, {}, {}},
        // The messaging fields cannot be added: the event goes on as it came.
        {"hook with messaging variables",
         {"hook"},
         {{"CLAUDE_CODE_MESSAGING_SOCKET", "/tmp/m.sock"}, {"CLAUDE_CODE_MESSAGING_TOKEN", "t"}},
         {1}},
        // Hands-free, but the stop cannot be held: forwarded as a hook event.
        {"stop when the app answers", {"stop"}, {}, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionFolder folder;
        FakeAgentApp app(folder.socketPath());
        app.setReaction([&](const ReceivedFrame& f) {
            return payloadOf(f)["kind"] == "state_query" ? answer(f, handsFree) : AppReaction{};
        });
        const ChildRun run{.args = c.args, .input = nested, .env = c.env};
        // The hook verb's 150 ms watchdog may end a run on a stalled machine; that run is repeated.
        const auto r = c.types.size() == 1 ? runUntilDelivered(folder, app, run) : folder.run(run);
        EXPECT_EQ(r.status, 0); // -1 or a signal would be a crash or a hang
        EXPECT_EQ(r.out, "");
        if (!c.types.empty()) {
            ASSERT_TRUE(app.waitForFrames(c.types.size()));
        }
        const auto frames = app.frames();
        ASSERT_EQ(frames.size(), c.types.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].type, c.types[i]) << i;
        if (!frames.empty() && frames.back().type == 1) {
            EXPECT_EQ(frames.back().payload, nested);
        }
    }
}

} // namespace detail_HookVerbsProcessTest
} // namespace zv::test
