#include "agent/wire/AgentJson.h"
#include "agent/wire/AgentHookEvent.h"
#include "base/JsonDepth.h"

#include <gtest/gtest.h>

namespace zv::wire {

TEST(AgentJson, TooDeepIsInvalidLikeAnySyntaxError) {
    const auto nested = [](std::size_t levels) {
        return R"({"a":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    const auto ok = parseAgentJson(nested(kMaxJsonDepth - 1));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->is_object());
    EXPECT_FALSE(parseAgentJson(nested(kMaxJsonDepth)));
    EXPECT_FALSE(parseAgentJson(nested(100'000))); // 200 KB: once a stack overflow in the parser
    EXPECT_FALSE(parseAgentJson("{\"a\":"));
    EXPECT_FALSE(parseAgentJson(""));
    EXPECT_EQ(parseAgentJson(R"(["[[[{{{"])")->at(0), "[[[{{{");
}

TEST(AgentHookEvent, OnlyAJsonObjectIsAnEventAndItsTextsAreStrings) {
    for (const char* notAnEvent : {"", "[1]", "\"Stop\"", "null", "{\"a\":", "{\"a\":1}{"})
        EXPECT_FALSE(AgentHookEvent::lesen(notAnEvent)) << notAnEvent;
    const auto event = AgentHookEvent::lesen(R"({"session_id":"s","turn":4,"empty":"","hook":{"a":"b"}})");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->text("session_id"), "s");
    EXPECT_EQ(event->text("empty"), "");
    EXPECT_EQ(event->text("turn"), std::nullopt) << "a number is no text";
    EXPECT_EQ(event->text("missing"), std::nullopt);
    EXPECT_TRUE(event->hat("turn"));

    // A hook inside a request is taken over as it was read; anything but an object is none.
    const auto request = parseAgentJson(R"({"hook":{"session_id":"h"},"kind":"stop_hold","list":[]})");
    ASSERT_TRUE(request);
    EXPECT_EQ(AgentHookEvent::ausMitglied(*request, "hook")->text("session_id"), "h");
    EXPECT_FALSE(AgentHookEvent::ausMitglied(*request, "kind"));
    EXPECT_FALSE(AgentHookEvent::ausMitglied(*request, "list"));
    EXPECT_FALSE(AgentHookEvent::ausMitglied(*request, "missing"));
    EXPECT_FALSE(AgentHookEvent::ausMitglied(nlohmann::json::array(), "hook"));
}

} // namespace zv::wire
