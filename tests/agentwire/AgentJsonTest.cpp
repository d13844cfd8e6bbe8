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

    // A member added makes a new event; the one read stays as it was, and so do its copies.
    const AgentHookEvent copy = *event;
    const AgentHookEvent added = event->withText("messaging_socket", "/tmp/m.sock");
    EXPECT_EQ(added.text("messaging_socket"), "/tmp/m.sock");
    EXPECT_FALSE(event->hat("messaging_socket"));
    EXPECT_EQ(copy, *event);
    EXPECT_EQ(added.write(),
              R"({"empty":"","hook":{"a":"b"},"messaging_socket":"/tmp/m.sock","session_id":"s","turn":4})");
    EXPECT_EQ(AgentHookEvent().withText("k", "\xff").write(), std::nullopt) << "not UTF-8: cannot be written";
}

} // namespace zv::wire
