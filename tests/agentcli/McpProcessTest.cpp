// The MCP server over a real child's standard input and output, one JSON-RPC message a line.

#include "CompanionFixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_McpProcessTest {
using Json = nlohmann::json;
using namespace std::chrono_literals;

Json readMessage(Child& child) {
    const auto line = child.readLine();
    if (!line)
        return Json();
    return Json::parse(*line, nullptr, false);
}

// The tool result's text, parsed.
Json resultText(const Json& response) {
    return Json::parse(response["result"]["content"][0]["text"].get<std::string>(), nullptr, false);
}

std::string call(const Json& id, Json arguments) {
    return Json{{"jsonrpc", "2.0"},
                {"id", id},
                {"method", "tools/call"},
                {"params", {{"name", "zelvan_request_user_input"}, {"arguments", std::move(arguments)}}}}
               .dump() +
           "\n";
}

TEST(CompanionMcp, AnswersProtocolMessagesLineByLine) {
    CompanionFolder folder;
    Child child(folder.companion(), {"mcp"}, {});
    struct Case {
        std::string request;
        Json response; // null: no answer expected
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"1999-01-01"}})",
         R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"1999-01-01","capabilities":{"tools":{}},"serverInfo":{"name":"zelvanvoice-agent","version":"1"}}})"_json},
        {R"({"id":2,"method":"initialize","params":{"protocolVersion":5}})",
         R"({"jsonrpc":"2.0","id":2,"result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{}},"serverInfo":{"name":"zelvanvoice-agent","version":"1"}}})"_json},
        {R"({"method":"ping"})", R"({"jsonrpc":"2.0","id":null,"result":{}})"_json},
        {R"({"method":"resources/list"})", nullptr},
        {"not json at all", nullptr},
        {R"({"id":"a","method":"resources/list"})",
         R"({"jsonrpc":"2.0","id":"a","error":{"code":-32601,"message":"method not found"}})"_json},
        {R"({"id":3,"method":"tools/call","params":{"name":"other"}})",
         R"({"jsonrpc":"2.0","id":3,"error":{"code":-32602,"message":"unknown tool"}})"_json},
        {R"({"id":4,"method":"tools/call","params":{"name":"zelvan_request_user_input"}})",
         R"({"jsonrpc":"2.0","id":4,"error":{"code":-32602,"message":"question is required"}})"_json},
        {call(5, {{"question", " \t "}}),
         R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"question is required"}})"_json},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        child.write(c.request + (c.request.ends_with("\n") ? "" : "\n"));
        if (!c.response.is_null()) {
            EXPECT_EQ(readMessage(child), c.response);
        }
    }
    // Unanswered lines left nothing behind: the next answer is the next request's.
    child.write(R"({"id":9,"method":"tools/list"})"
                "\n");
    const auto list = readMessage(child);
    EXPECT_EQ(list["id"], 9);
    EXPECT_EQ(list["result"]["tools"][0]["name"], "zelvan_request_user_input");
    EXPECT_EQ(list["result"]["tools"][0]["inputSchema"]["required"], Json::array({"question"}));

    // Without an app, a call returns at once with a local result.
    child.write(call(10, {{"question", "Weiter?"}}));
    const auto unavailable = readMessage(child);
    EXPECT_EQ(unavailable["result"]["isError"], false);
    EXPECT_EQ(
        resultText(unavailable),
        R"({"status":"unavailable","channel":"mac_text","retry":"none","reason":"app_not_running"})"_json);

    child.closeInput();
    EXPECT_EQ(child.wait(10s), 0);
}

TEST(CompanionMcp, CallWaitsForTheMatchingReplyAndKeepsAnsweringPing) {
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    // The reaction runs on the app's thread: it keeps nothing of the test's.
    app.setReaction([](const ReceivedFrame& f) {
        const std::string nonce = nonceOf(f.payload);
        // Another nonce first; the real answer when the test sends it.
        return AppReaction{
            {{replyFrame(Json{{"request_nonce", "X"}, {"status", "answered"}}.dump())},
             {replyFrame(Json{{"request_nonce", nonce}, {"status", "answered"}, {"answer", "ja"}}.dump()),
              400ms}}};
    });
    Child child(folder.companion(), {"mcp", "codex"}, {{"CLAUDE_CODE_SESSION_ID", "SESS"}});
    child.write(call("c1", {{"question", " Weiter? "},
                            {"expires_in_seconds", 5},
                            {"urgency", "sehr"},
                            {"choices", Json::array({{{"id", "a"}, {"label", "A"}}})},
                            {"sensitive", false},
                            {"summary", 3}}));
    ASSERT_TRUE(app.waitForFrames(1));
    child.write(R"({"id":"p","method":"ping"})"
                "\n");
    child.write(call("c2", {{"question", "Zweite"}}));
    EXPECT_EQ(readMessage(child), R"({"jsonrpc":"2.0","id":"p","result":{}})"_json);

    const auto first = readMessage(child);
    EXPECT_EQ(first["id"], "c1");
    EXPECT_EQ(resultText(first), R"({"status":"answered","answer":"ja"})"_json);

    const auto request = Json::parse(app.frames()[0].payload);
    EXPECT_EQ(request["question"], " Weiter? ");
    EXPECT_EQ(request["expires_in_seconds"], 60);
    EXPECT_EQ(request["adapter"], "codex");
    EXPECT_EQ(request["urgency"], "sehr");
    EXPECT_EQ(request["sensitive"], false);
    EXPECT_EQ(request["session_id"], "SESS");
    EXPECT_FALSE(request.contains("summary"));
    EXPECT_EQ(request["choices"][0]["id"], "a");
    EXPECT_TRUE(request["cwd"].is_string());

    // The second call was held back until the first ended; it gets its own reply.
    ASSERT_TRUE(app.waitForFrames(2));
    const auto second = readMessage(child);
    EXPECT_EQ(second["id"], "c2");
    EXPECT_EQ(Json::parse(app.frames()[1].payload)["expires_in_seconds"], 600);
    child.closeInput();
    EXPECT_EQ(child.wait(10s), 0);
}

TEST(CompanionMcp, CancellationReachesTheAppAndEndsTheCall) {
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    Child child(folder.companion(), {"mcp"}, {});
    child.write(call("7", {{"question", "Q"}}));
    ASSERT_TRUE(app.waitForFrames(1));
    const std::string nonce = nonceOf(app.frames()[0].payload);

    // Another request id is consumed without effect; the number 7 matches the text "7".
    child.write(R"({"method":"notifications/cancelled","params":{"requestId":8}})"
                "\n");
    child.write(R"({"method":"notifications/cancelled","params":{"requestId":7}})"
                "\n");
    ASSERT_TRUE(app.waitForFrames(2));
    EXPECT_EQ(app.frames()[1].type, 4);
    EXPECT_EQ(app.frames()[1].payload, Json({{"request_nonce", nonce}}).dump());
    EXPECT_EQ(app.frames()[1].connection, app.frames()[0].connection);

    // No response for the cancelled call; the server goes on.
    child.write(R"({"id":"after","method":"ping"})"
                "\n");
    EXPECT_EQ(readMessage(child)["id"], "after");

    // Closing the input while a call waits cancels it and ends the process.
    child.write(call(8, {{"question", "Q2"}}));
    ASSERT_TRUE(app.waitForFrames(3));
    child.closeInput();
    EXPECT_EQ(child.wait(10s), 0);
    ASSERT_TRUE(app.waitForFrames(4));
    EXPECT_EQ(app.frames()[3].type, 4);
    EXPECT_EQ(child.out(), "");
}

TEST(CompanionMcp, AppGoingAwayEndsTheCallWithALocalResult) {
    CompanionFolder folder;
    FakeAgentApp app(folder.socketPath());
    app.setReaction([](const ReceivedFrame&) { return AppReaction{{{"garbage that is no frame at all!"}}}; });
    Child child(folder.companion(), {"mcp"}, {});
    child.write(call(1, {{"question", "Q"}}));
    EXPECT_EQ(resultText(readMessage(child))["reason"], "protocol_error");

    app.setReaction([](const ReceivedFrame&) { return AppReaction{{}, true}; });
    child.write(call(2, {{"question", "Q"}}));
    EXPECT_EQ(resultText(readMessage(child)),
              R"({"status":"cancelled","channel":"mac_text","retry":"none","reason":"app_closed"})"_json);
    child.closeInput();
    EXPECT_EQ(child.wait(10s), 0);
}

} // namespace detail_McpProcessTest
} // namespace zv::test
