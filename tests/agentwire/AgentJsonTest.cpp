#include "agent/wire/AgentJson.h"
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

} // namespace zv::wire
