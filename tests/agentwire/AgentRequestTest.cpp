#include "agent/wire/AgentRequest.h"
#include "agent/wire/AgentReply.h"

#include <gtest/gtest.h>

namespace zv::wire {

TEST(AgentRequest, TheKindOrAQuestionDecidesWhatARequestIs) {
    struct Case {
        const char* bytes;
        int alternative; // index in the body's variant; -1: not a request
    };
    const Case cases[] = {
        {R"({"kind":"state_query","request_nonce":"n"})", 0},
        {R"({"kind":"stop_hold","request_nonce":"n"})", 1},
        {R"({"kind":"permission_request","request_nonce":"n","question":"x"})", 2},
        {R"({"kind":"other","request_nonce":"n","question":"x"})", 3},
        {R"({"request_nonce":"n","question":""})", 3},
        {R"({"request_nonce":"n","question":7})", -1},
        {R"({"request_nonce":"n"})", -1},
        {R"({"request_nonce":"","question":"x"})", -1},
        {R"({"request_nonce":5,"question":"x"})", -1},
        {R"({"question":"x"})", -1},
        {R"([{"request_nonce":"n","question":"x"}])", -1},
        {R"({"request_nonce":"n","question":"x")", -1},
    };
    for (const Case& c : cases) {
        const auto request = AgentRequest::read(c.bytes);
        EXPECT_EQ(request ? int(request->body.index()) : -1, c.alternative) << c.bytes;
    }
}

TEST(AgentRequest, MembersOfAnotherTypeReadAsAbsent) {
    const auto question = AgentRequest::read(
        R"({"request_nonce":"n","question":"Q","summary":3,"sensitive":"false","cwd":null,)"
        R"("expires_in_seconds":"30","choices":{"id":"a"}})");
    ASSERT_TRUE(question);
    const auto& q = std::get<AgentQuestion>(question->body);
    EXPECT_EQ(q.summary, std::nullopt);
    EXPECT_EQ(q.sensitive, std::nullopt);
    EXPECT_EQ(q.cwd, std::nullopt);
    EXPECT_EQ(q.expiresInSeconds, std::nullopt);
    EXPECT_EQ(q.choices, nlohmann::json({{"id", "a"}})) << "the choices' own reader judges them";

    // Integers past the signed range count as the largest one; fractions are no integers.
    for (const auto& [text, seconds] :
         std::initializer_list<std::pair<const char*, std::optional<std::int64_t>>>{
             {"18446744073709551615", INT64_MAX}, {"-4", -4}, {"30.0", std::nullopt}}) {
        const auto r = AgentRequest::read(
            std::string(R"({"request_nonce":"n","question":"Q","expires_in_seconds":)") + text + "}");
        EXPECT_EQ(std::get<AgentQuestion>(r->body).expiresInSeconds, seconds) << text;
    }

    // The companion's end of waiting: any number, below zero as zero, a fraction by its whole part.
    for (const auto& [text, end] :
         std::initializer_list<std::pair<const char*, std::optional<std::uint64_t>>>{
             {"18446744073709551615", UINT64_MAX},
             {"-5", 0},
             {"2.9", 2},
             {"-1.5", 0},
             {"1e30", UINT64_MAX},
             {"\"5\"", std::nullopt}}) {
        const auto r = AgentRequest::read(
            std::string(R"({"request_nonce":"n","kind":"permission_request","budget_ende_ns":)") + text +
            "}");
        EXPECT_EQ(std::get<AgentPermissionRequest>(r->body).budgetEndNs, end) << text;
    }

    // A stop hold's hook must be an object; the request stays one all the same.
    const auto hold =
        AgentRequest::read(R"({"request_nonce":"n","kind":"stop_hold","hook":[1],"adapter":"grok"})");
    ASSERT_TRUE(hold);
    EXPECT_EQ(std::get<AgentStopHold>(hold->body).hook, std::nullopt);
    EXPECT_EQ(std::get<AgentStopHold>(hold->body).adapter, "grok");
}

TEST(AgentRequest, WhatTheCompanionWritesTheAppReadsAsItWas) {
    AgentQuestion question;
    question.question = "Welche Datenbank? \"pg\"\n";
    question.choices = nlohmann::json::array({{{"id", "pg"}, {"label", "Postgres"}}});
    question.expiresInSeconds = 120;
    question.sensitive = false;
    question.cwd = "/home/dev/ä";
    question.urgency = "high";
    AgentPermissionRequest permission;
    permission.toolName = "Bash";
    permission.toolInput = R"({"command":"ls"})";
    permission.budgetEndNs = UINT64_MAX;
    permission.expiresInSeconds = 90;
    AgentStateQuery query;
    query.sessionId = "s";
    query.foreignInput = true;
    const AgentRequest requests[] = {
        {"n-1", question},
        {"n-2", permission},
        {"n-3", query},
        {"n-4", AgentStopHold{AgentHookEvent::lesen(R"({"hook_event_name":"Stop"})"), "codex"}},
    };
    for (const AgentRequest& request : requests) {
        const auto bytes = request.write();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(AgentRequest::read(*bytes), request) << *bytes;
    }
    EXPECT_EQ(AgentCancel::read(*AgentCancel{"n-1"}.write()), AgentCancel{"n-1"});
    EXPECT_EQ(AgentCancel::read(R"({"request_nonce":1})"), std::nullopt);

    AgentQuestion broken;
    broken.question = "\xff";
    EXPECT_EQ((AgentRequest{"n", broken}.write()), std::nullopt) << "not UTF-8: never sent";
}

TEST(AgentReply, StatusesAndMembersAsThePeersSpeakThem) {
    const AgentReply ended = AgentReply::ending(AgentReplyStatus::timedOut, std::nullopt, "new_request");
    EXPECT_EQ(ended.write(), R"({"channel":"mac_text","retry":"new_request","status":"timed_out"})");
    AgentReply held{.nonce = "n", .status = AgentReplyStatus::held, .expiresInSeconds = 1800};
    EXPECT_EQ(held.write(), R"({"expires_in_seconds":1800,"request_nonce":"n","status":"held"})");
    EXPECT_EQ(AgentReply::read(*held.write()), held);

    for (const char* status : {"answered", "unavailable", "cancelled", "timed_out", "released", "held"}) {
        const auto reply = AgentReply::read(std::string(R"({"status":")") + status + "\"}");
        ASSERT_TRUE(reply) << status;
        EXPECT_EQ(toRaw(reply->status), status);
    }
    for (const char* notAReply : {R"({"status":"Answered"})", R"({"status":1})", "{}", "[]", ""})
        EXPECT_EQ(AgentReply::read(notAReply), std::nullopt) << notAReply;

    const auto typed = AgentReply::read(
        R"({"status":"answered","freisprechen":"true","expires_in_seconds":12.5,"request_nonce":7,"decision":"allow"})");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->freisprechen, std::nullopt);
    EXPECT_EQ(typed->expiresInSeconds, std::nullopt);
    EXPECT_EQ(typed->nonce, std::nullopt);
    EXPECT_EQ(typed->decision, "allow");
}

} // namespace zv::wire
