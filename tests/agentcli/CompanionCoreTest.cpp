// The companion's rules in-process: payload and output builders, and the long waits of the
// permission, stop and MCP verbs on a manual clock (a wait with nothing to read moves it).

#include "agent/wire/AgentReadingInstruction.h"
#include "zelvan-agent/BrowserHost.h"
#include "zelvan-agent/CommandLine.h"
#include "zelvan-agent/Verbs.h"

#include "CompanionFixture.h"
#include "agent/wire/AgentWireFrame.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

namespace zv::companion {

namespace detail_CompanionCoreTest {
using namespace std::chrono_literals;

// The app's end of one connection.
struct AppEnd {
    int fd = -1;
    wire::AgentFrameReader reader;
    std::vector<wire::AgentWireFrame> frames;

    void pump() {
        char buf[65536];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;)
            if (auto f = reader.append(std::string_view(buf, std::size_t(n))))
                frames.insert(frames.end(), f->begin(), f->end());
    }
    std::string nonce() const { return frames.empty() ? std::string() : test::nonceOf(frames[0].payload); }
    void reply(Json j) {
        j["request_nonce"] = nonce();
        const std::string frame = test::replyFrame(j.dump());
        (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    }
};

// A companion run against scripted app connections, on a manual clock.
struct CoreRun {
    test::ManualClock clock;
    Duration startUptime = clock.uptime();
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    std::vector<std::unique_ptr<AppEnd>> apps;
    std::vector<Duration> watchdogs;
    std::function<void(CoreRun&)> onIdle;
    int pollMs = 0; // the timeout of the poll that is idle right now
    // The run's system: no environment, watchdogs recorded, every connect a new scripted app.
    struct System final : CompanionSystem {
        CoreRun& run;
        explicit System(CoreRun& r) : run(r) {}
        std::optional<std::string> environment(const char*) override { return std::nullopt; }
        void armWatchdog(Duration d) override { run.watchdogs.push_back(d); }
        int connect(const std::string&, int) override {
            int pair[2];
            (void)::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
            run.apps.push_back(std::make_unique<AppEnd>());
            run.apps.back()->fd = pair[1];
            return pair[0];
        }
        // Nothing ready: the scripted app may act at this moment; if still nothing, time passes.
        int poll(pollfd* fds, nfds_t n, int ms) override {
            int r = ::poll(fds, n, 0);
            if (r != 0 || ms <= 0)
                return r;
            for (auto& a : run.apps)
                a->pump();
            run.pollMs = ms;
            if (run.onIdle)
                run.onIdle(run);
            r = ::poll(fds, n, 0);
            if (r == 0)
                run.clock.move(std::chrono::milliseconds(ms), 0ms);
            return r;
        }
    } system{*this};
    CompanionContext ctx;

    explicit CoreRun(const std::string& stdinBytes, bool closeInput = true) {
        (void)::pipe2(input, O_CLOEXEC);
        (void)::pipe2(output, O_CLOEXEC | O_NONBLOCK);
        (void)::write(input[1], stdinBytes.data(), stdinBytes.size());
        if (closeInput)
            closeStdin();
        const std::string dir =
            QFile::encodeName(test::makeTempDir(QStringLiteral("companion"))).toStdString();
        std::ofstream(dir + "/agent.token", std::ios::binary) << test::kAgentToken;
        ::chmod((dir + "/agent.token").c_str(), 0600);
        ctx.clock = &clock;
        ctx.directory = dir;
        ctx.workingDirectory = "/work/dir";
        ctx.input = input[0];
        ctx.output = output[1];
        ctx.system = &system;
    }
    ~CoreRun() {
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0)
                ::close(fd);
        for (auto& a : apps)
            ::close(a->fd);
    }
    void closeStdin() {
        if (input[1] >= 0)
            ::close(input[1]);
        input[1] = -1;
    }
    Duration elapsed() const { return clock.uptime() - startUptime; }
    std::string out() const {
        std::string s;
        char buf[65536];
        for (ssize_t n; (n = ::read(output[0], buf, sizeof buf)) > 0;)
            s.append(buf, std::size_t(n));
        return s;
    }
};

// A reply and a hook as the companion reads them from their bytes.
wire::AgentReply replyOf(const Json& j) {
    return wire::AgentReply::read(j.dump()).value();
}
wire::AgentHookEvent hookOf(const Json& j) {
    return wire::AgentHookEvent::lesen(j.dump()).value();
}

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kAllowLine =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})"
    "\n";

TEST(CompanionPermissionWait, HeldRepliesMoveTheDeadlineUpToTheHardLimit) {
    struct Step {
        double at; // seconds after the request was written
        Json reply;
    };
    struct Case {
        const char* name;
        std::vector<Step> script;
        double endsAt;
        std::string out;
    };
    const Json held300 = {{"status", "held"}, {"expires_in_seconds", 300}};
    const Case cases[] = {
        {"no reply", {}, 105, ""},
        {"held 300 s", {{10, held300}}, 325, ""},
        {"held 5000 s is capped", {{10, {{"status", "held"}, {"expires_in_seconds", 5000}}}}, 1825, ""},
        {"held without expiry shortens the wait", {{10, {{"status", "held"}}}}, 25, ""},
        {"held 0 s", {{10, {{"status", "held"}, {"expires_in_seconds", 0}}}}, 25, ""},
        {"held again and again",
         {{100, {{"status", "held"}, {"expires_in_seconds", 1800}}},
          {1000, {{"status", "held"}, {"expires_in_seconds", 1800}}},
          {1800, {{"status", "held"}, {"expires_in_seconds", 1800}}}},
         2235,
         ""},
        {"held, then allowed",
         {{10, held300}, {200, {{"status", "answered"}, {"decision", "allow"}}}},
         200,
         kAllowLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRun run(R"({"tool_name":"Bash"})");
        std::size_t next = 0;
        run.onIdle = [&](CoreRun& r) {
            while (next < c.script.size() && !r.apps.empty() && r.elapsed() >= fromSeconds(c.script[next].at))
                r.apps[0]->reply(c.script[next++].reply);
        };
        EXPECT_EQ(runPermissionCommand(run.ctx), 0);
        EXPECT_NEAR(toSeconds(run.elapsed()), c.endsAt, 0.5);
        EXPECT_EQ(run.out(), c.out);
        // Input phase bounded on its own; the wait has the hard limit behind it.
        EXPECT_EQ(run.watchdogs, (std::vector<Duration>{1s, 2240s}));
        ASSERT_EQ(run.apps.size(), 1u);
        const auto request = Json::parse(run.apps[0]->frames.at(0).payload);
        EXPECT_EQ(
            request["budget_ende_ns"].get<std::uint64_t>(),
            std::uint64_t(std::chrono::nanoseconds(run.clock.continuous() - run.elapsed() + 2220s).count()));
    }
}

TEST(CompanionStopWait, AnAcceptedHoldEndsSilentlyAfterItsDeadline) {
    CoreRun run(R"({"hook_event_name":"Stop"})");
    bool answered = false;
    run.onIdle = [&](CoreRun& r) {
        // Hands-free is on; the hold itself is never answered.
        if (!answered && r.apps.size() == 1 && !r.apps[0]->frames.empty()) {
            r.apps[0]->reply({{"status", "answered"}, {"freisprechen", true}});
            answered = true;
        }
    };
    EXPECT_EQ(runStopCommand(run.ctx, Adapter::grok), 0);
    EXPECT_EQ(run.out(), "");
    ASSERT_EQ(run.apps.size(), 2u); // the query and the hold; nothing forwarded afterwards
    EXPECT_NEAR(toSeconds(run.elapsed()), 585.0, 0.5);
    EXPECT_EQ(run.watchdogs, (std::vector<Duration>{590s}));
    const auto hold = Json::parse(run.apps[1]->frames.at(0).payload);
    EXPECT_EQ(hold["kind"], "stop_hold");
    EXPECT_EQ(hold["adapter"], "grok");
    EXPECT_EQ(hold["hook"], R"({"hook_event_name":"Stop"})"_json);
}

TEST(CompanionStateQuery, AnAnswerAfterTheShortWaitIsNeverRead) {
    struct Case {
        const char* name;
        bool stop;
        Duration answerAt; // after the query was written
        bool handsFree;    // the answer took effect
    };
    const Case cases[] = {
        {"context, at once", false, 0ms, true},     {"context, just in time", false, 299ms, true},
        {"context, too late", false, 450ms, false}, {"stop, just in time", true, 280ms, true},
        {"stop, too late", true, 450ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoreRun run(c.stop ? R"({"hook_event_name":"Stop"})" : R"({"hook_event_name":"UserPromptSubmit"})");
        bool answered = false;
        run.onIdle = [&](CoreRun& r) {
            if (r.apps.empty() || r.apps[0]->frames.empty())
                return;
            // A real poll returns at its timeout, before an answer that comes later.
            if (!answered && r.elapsed() + std::chrono::milliseconds(r.pollMs) >= c.answerAt) {
                r.clock.move(c.answerAt - r.elapsed(), 0ms);
                r.apps[0]->reply({{"status", "answered"}, {"freisprechen", true}});
                answered = true;
            } else if (r.apps.size() == 2 && !r.apps[1]->frames.empty()) {
                r.apps[1]->reply({{"status", "cancelled"}});
                r.apps[1]->frames.clear();
            }
        };
        if (c.stop) {
            EXPECT_EQ(runStopCommand(run.ctx, Adapter::claudeCode), 0);
            EXPECT_EQ(run.out(), "");
            for (auto& a : run.apps)
                a->pump();
            // Held: the query and the hold. Too late: the query, then the stop as a hook event.
            ASSERT_EQ(run.apps.size(), 2u);
            const auto& second = run.apps[1]->frames;
            if (c.handsFree) {
                EXPECT_TRUE(second.empty()); // the hold, answered and cleared above
            } else {
                ASSERT_EQ(second.size(), 1u);
                EXPECT_EQ(second[0].type, 1);
                EXPECT_EQ(second[0].payload, R"({"hook_event_name":"Stop"})");
            }
        } else {
            EXPECT_EQ(runContextCommand(run.ctx, Adapter::claudeCode), 0);
            EXPECT_EQ(run.out().find("Kurzfassung:") != std::string::npos, c.handsFree);
            EXPECT_LE(run.elapsed(), 300ms);
        }
    }
}

TEST(CompanionMcpWait, AnUnansweredCallTimesOutThirtySecondsAfterItsExpiry) {
    const std::string call =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"zelvan_request_user_input","arguments":{"question":"Q","expires_in_seconds":60}}})"
        "\n";
    CoreRun run(call, false);
    std::optional<Duration> answeredAfter;
    std::optional<Duration> writtenAt;
    std::string out;
    run.onIdle = [&](CoreRun& r) {
        if (!writtenAt && !r.apps.empty())
            writtenAt = r.elapsed();
        out += r.out();
        if (!answeredAfter && !out.empty()) {
            answeredAfter = r.elapsed() - writtenAt.value_or(Duration{});
            r.closeStdin();
        }
    };
    EXPECT_EQ(runMcpServer(run.ctx, std::nullopt), 0);
    ASSERT_TRUE(answeredAfter);
    EXPECT_NEAR(toSeconds(*answeredAfter), 90.0, 0.5);
    const auto response = Json::parse(out);
    EXPECT_EQ(Json::parse(response["result"]["content"][0]["text"].get<std::string>()),
              R"({"status":"timed_out","channel":"mac_text","retry":"new_request"})"_json);
}

TEST(CompanionRequests, AreWrittenAsTheAppReadsThem) {
    // Compact, keys ascending; the nonce of each run stands as "N".
    const auto written = [](const AppEnd& app, std::size_t frame = 0) {
        std::string payload = app.frames.at(frame).payload;
        const std::string nonce = app.nonce();
        for (auto at = payload.find(nonce); !nonce.empty() && at != std::string::npos;
             at = payload.find(nonce))
            payload.replace(at, nonce.size(), "N");
        return payload;
    };
    {
        CoreRun run(
            R"({"cwd":"/c","extra":1,"hook_event_name":"UserPromptSubmit","prompt":"<task-notification> x",)"
            R"("session_id":"s","transcript_path":"/t/x.jsonl"})");
        EXPECT_EQ(runContextCommand(run.ctx, Adapter::codex), 0);
        ASSERT_EQ(run.apps.size(), 1u);
        run.apps[0]->pump();
        EXPECT_EQ(
            written(*run.apps[0]),
            R"({"adapter":"codex","cwd":"/c","fremde_eingabe":true,"hook_event_name":"UserPromptSubmit",)"
            R"("kind":"state_query","request_nonce":"N","session_id":"s","transcript_path":"/t/x.jsonl"})");
    }
    {
        CoreRun run(R"({"hook_event_name":"Stop","text":"ä/\"\n"})");
        std::size_t answered = 0;
        run.onIdle = [&](CoreRun& r) {
            // The query hears hands-free, the hold is let go.
            if (answered < r.apps.size() && !r.apps[answered]->frames.empty()) {
                r.apps[answered]->reply(
                    {{"status", answered == 0 ? "answered" : "released"}, {"freisprechen", true}});
                ++answered;
            }
        };
        EXPECT_EQ(runStopCommand(run.ctx, Adapter::grok), 0);
        ASSERT_EQ(run.apps.size(), 2u);
        EXPECT_EQ(written(*run.apps[0]), R"({"adapter":"grok","kind":"state_query","request_nonce":"N"})");
        EXPECT_EQ(written(*run.apps[1]),
                  R"({"adapter":"grok","hook":{"hook_event_name":"Stop","text":"ä/\"\n"},"kind":"stop_hold",)"
                  R"("request_nonce":"N"})");
    }
    {
        CoreRun run(R"({"agent_id":"a","cwd":"/c","session_id":"s","tool_input":{"command":"ls"},)"
                    R"("tool_name":"Bash","tool_use_id":"t"})");
        const auto budget = std::chrono::nanoseconds(run.clock.continuous() + 2220s).count();
        EXPECT_EQ(runPermissionCommand(run.ctx), 0);
        ASSERT_EQ(run.apps.size(), 1u);
        EXPECT_EQ(written(*run.apps[0]),
                  R"({"agent_id":"a","budget_ende_ns":)" + std::to_string(budget) +
                      R"(,"cwd":"/c","expires_in_seconds":90,"kind":"permission_request",)"
                      R"("request_nonce":"N","session_id":"s","tool_input":"{\"command\":\"ls\"}",)"
                      R"("tool_name":"Bash","tool_use_id":"t"})");
    }
    {
        // The agent asks and gives the call up at once: both lines are read together, so the call
        // sees the cancellation right after its request went out.
        CoreRun run(
            R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"zelvan_request_user_input",)"
            R"("arguments":{"question":"Q?","summary":"S","urgency":"high","sensitive":false,"expires_in_seconds":120,)"
            R"("choices":[{"id":"a","label":"A"}],"unknown":1}}})"
            "\n"
            R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":7}})"
            "\n",
            false);
        run.onIdle = [](CoreRun& r) {
            if (!r.apps.empty() && r.apps[0]->frames.size() == 2)
                r.closeStdin();
        };
        EXPECT_EQ(runMcpServer(run.ctx, std::nullopt), 0);
        ASSERT_EQ(run.apps.size(), 1u);
        run.apps[0]->pump();
        ASSERT_EQ(run.apps[0]->frames.size(), 2u);
        EXPECT_EQ(
            written(*run.apps[0]),
            R"({"choices":[{"id":"a","label":"A"}],"cwd":"/work/dir","expires_in_seconds":120,"question":"Q?",)"
            R"("request_nonce":"N","sensitive":false,"summary":"S","urgency":"high"})");
        EXPECT_EQ(run.apps[0]->frames[1].type, wire::toRaw(wire::AgentFrameType::cancel));
        EXPECT_EQ(written(*run.apps[0], 1), R"({"request_nonce":"N"})");
    }
}

TEST(CompanionToolInput, KeepsWhatFitsAndDropsTheLargestMembersFirst) {
    const std::string fallback = R"({"_gekuerzt":["*"]})";
    // A thumbs-up with a skin tone: one character, several code points.
    const std::string thumbs = repeat("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 3990);
    struct Case {
        const char* name;
        Json input;
        std::string expected;
    };
    const Case cases[] = {
        {"fits: sorted, solidus unescaped",
         {{"b", "x/" + std::string(2900, 'y')}, {"a", 1}},
         R"({"a":1,"b":"x/)" + std::string(2900, 'y') + "\"}"},
        {"counted in characters, not bytes", {{"k", thumbs}}, "{\"k\":\"" + thumbs + "\"}"},
        {"one long member",
         {{"long", std::string(10000, 'l')}, {"short", "s"}},
         R"({"_gekuerzt":["long"],"short":"s"})"},
        {"equal sizes: the first in key order goes",
         {{"b", std::string(2500, 'b')}, {"a", std::string(2500, 'a')}, {"c", "s"}},
         R"({"_gekuerzt":["a"],"b":")" + std::string(2500, 'b') + R"(","c":"s"})"},
        {"still too long after one drop",
         {{"b", std::string(4500, 'b')}, {"a", std::string(5000, 'a')}, {"c", "s"}},
         R"({"_gekuerzt":["a","b"],"c":"s"})"},
        {"only a large _gekuerzt", {{"_gekuerzt", std::string(5000, 'g')}}, fallback},
        {"a large _gekuerzt is replaced at the first drop",
         {{"_gekuerzt", std::string(3000, 'g')}, {"big", std::string(3000, 'b')}, {"x", "s"}},
         R"({"_gekuerzt":["big"],"x":"s"})"},
        {"text", "just text", fallback},
        {"number", 5, fallback},
        {"null", nullptr, fallback},
        {"short list", Json::array({1, "a/b"}), R"([1,"a/b"])"},
        {"long list", Json::array({std::string(5000, 'x')}), fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reduceToolInput(c.input), c.expected);
    }
}

TEST(CompanionOutputs, StopContextAndPromptRules) {
    // A decomposed "é" is one character: 9400 of them survive, with both code points each.
    const std::string e = "e\xCC\x81";
    const auto cut = stopHookOutput(replyOf({{"status", "answered"}, {"reason", repeat(e, 10000)}}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(Json::parse(*cut)["reason"], repeat(e, 9400));
    EXPECT_FALSE(stopHookOutput(replyOf({{"status", "answered"}, {"reason", " \n\t\u3000"}})));
    EXPECT_FALSE(stopHookOutput(replyOf({{"status", "cancelled"}, {"reason", "x"}})));

    const auto hook = hookOf({{"hook_event_name", "SessionStart"}});
    EXPECT_EQ(
        contextHookOutput(hook,
                          replyOf({{"status", "answered"}, {"freisprechen", true}, {"umfang", "meldung"}})),
        Json({{"hookSpecificOutput",
               {{"additionalContext", wire::kAgentMeldungAnweisung}, {"hookEventName", "SessionStart"}}}})
            .dump());
    EXPECT_FALSE(contextHookOutput(hook, replyOf({{"status", "answered"}, {"freisprechen", "true"}})));
    EXPECT_FALSE(contextHookOutput(hookOf({{"hook_event_name", "Stop"}}),
                                   replyOf({{"status", "answered"}, {"freisprechen", true}})));

    EXPECT_TRUE(isForeignPrompt(" \n <task-notification> done"));
    EXPECT_TRUE(isForeignPrompt("Another Claude session sent a message: hi"));
    EXPECT_TRUE(isForeignPrompt("<cross-session-message from=x>"));
    EXPECT_FALSE(isForeignPrompt("see <task-notification>"));
    EXPECT_EQ(
        Json::parse(*stateQueryPayload("N", hookOf({{"prompt", "hi"}, {"cwd", "/c"}, {"session_id", 3}}),
                                       std::nullopt)
                         .write()),
        R"({"kind":"state_query","request_nonce":"N","cwd":"/c"})"_json);
}

TEST(CompanionPrintModeFilter, RecognisesClaudeAmongTheFirstFourAncestors) {
    struct Args {
        std::vector<std::string> args;
        bool claude;
    };
    const Args samples[] = {
        {{"/usr/local/bin/claude", "--resume"}, true},
        {{"node", "/opt/lib/claude-code/cli.js"}, true},
        {{"/home/u/claude-code/bin/x"}, true},
        {{"node", "/opt/lib/claude-codex/cli.js"}, false},
        {{"node", "x", "/opt/claude-code/"}, false}, // only arguments 0 and 1 count
        {{"claudette"}, false},
        {{}, false},
    };
    for (const auto& s : samples)
        EXPECT_EQ(isClaudeProcess(s.args), s.claude) << (s.args.empty() ? "" : s.args[0]);
    EXPECT_TRUE(isNonInteractiveClaude({"claude", "--print"}));
    EXPECT_FALSE(isNonInteractiveClaude({"claude", "-px"}));
    EXPECT_FALSE(isNonInteractiveClaude({"-p"}));

    // Ancestors 100 → 101 → 102 → 103 → 104: claude -p placed at each depth.
    for (pid_t claudeAt = 100; claudeAt <= 104; ++claudeAt) {
        struct Ahnen final : ProcessTable {
            pid_t claudeAt;
            explicit Ahnen(pid_t at) : claudeAt(at) {}
            std::optional<std::vector<std::string>> arguments(pid_t pid) const override {
                if (pid == claudeAt)
                    return std::vector<std::string>{"claude", "-p"};
                return std::vector<std::string>{"/bin/sh"};
            }
            std::optional<pid_t> parent(pid_t pid) const override { return pid + 1; }
        } table(claudeAt);
        EXPECT_EQ(parentIsNonInteractiveClaude(100, table), claudeAt <= 103) << claudeAt;
    }
    // An interactive claude nearer than a print-mode one decides.
    struct Verschachtelt final : ProcessTable {
        std::optional<std::vector<std::string>> arguments(pid_t pid) const override {
            return std::vector<std::string>{"claude", pid == 100 ? "--resume" : "-p"};
        }
        std::optional<pid_t> parent(pid_t pid) const override { return pid + 1; }
    } nested;
    EXPECT_FALSE(parentIsNonInteractiveClaude(100, nested));
}

TEST(CompanionBrowserFrames, LimitsAndByteOrder) {
    EXPECT_EQ(encodeHostFrame(R"({"a":1})", false).value(),
              std::string("\x07\x00\x00\x00", 4) + R"({"a":1})");
    EXPECT_EQ(encodeHostFrame(R"({"a":1})", true).value(), std::string("\x00\x00\x00\x07", 4) + R"({"a":1})");
    EXPECT_EQ(encodeHostFrame("", false).error(), BrowserHostFailure::oversized);
    EXPECT_EQ(encodeHostFrame("[1]", false).error(), BrowserHostFailure::malformed);

    BrowserHostFrames frames{true, {}};
    const std::string two =
        encodeHostFrame(R"({"a":1})", true).value() + encodeHostFrame(R"({"b":2})", true).value();
    EXPECT_EQ(frames.next(two.substr(0, 5)).value(), std::vector<std::string>{});
    EXPECT_EQ(frames.next(two.substr(5)).value(), (std::vector<std::string>{R"({"a":1})", R"({"b":2})"}));
    EXPECT_EQ(frames.next(std::string(65537, 'x')).error(), BrowserHostFailure::oversized);

    BrowserHostOutput out;
    EXPECT_TRUE(out.enqueue(std::string(262144, 'x'), 5s));
    EXPECT_EQ(out.since, Duration(5s));
    EXPECT_FALSE(out.enqueue("y", 6s));
    EXPECT_EQ(out.bytes.size(), 262144u);
}

} // namespace detail_CompanionCoreTest
} // namespace zv::companion
