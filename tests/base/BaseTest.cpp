#include "base/ReferenceDate.h"
#include "base/Strings.h"
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace zv {

TEST(Uuid, RandomVersionFourInUpperCaseTextThatParsesBack) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string text = makeUuidText();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');                                         // version
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos); // variant
        for (char c : text)
            EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << text;
        const auto bytes = parseUuid(text);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(uuidText(*bytes), text);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(Uuid, ParsingAcceptsEitherCaseAndRefusesAnythingElse) {
    EXPECT_TRUE(parseUuid("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5G", "E621E1F8+C36C-495A-93FC-0C247A3E6E5F"})
        EXPECT_FALSE(parseUuid(bad)) << bad;
}

TEST(ReferenceDate, SecondsSince2001RoundTripWithoutLosingFractions) {
    const WallTime reference{std::chrono::seconds(kReferenceDateUnixSeconds)};
    EXPECT_EQ(secondsSinceReferenceDate(reference), 0.0);
    const WallTime t = reference + std::chrono::milliseconds(789'123'250);
    EXPECT_DOUBLE_EQ(secondsSinceReferenceDate(t), 789123.25);
    EXPECT_EQ(wallTimeFromReferenceSeconds(789123.25), t);
    EXPECT_EQ(wallTimeFromReferenceSeconds(-1.5), reference - std::chrono::milliseconds(1500));
}

TEST(Strings, TrimSplitAndCase) {
    EXPECT_EQ(trimmed(" \t a b \n"), "a b");
    EXPECT_EQ(split("a,,b", ','), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(split("", ','), (std::vector<std::string_view>{""}));
    EXPECT_EQ(toLowerAscii("ÄBc"), "Äbc"); // bytes outside ASCII stay as they are
    EXPECT_TRUE(startsWith("agent.sock", "agent"));
    EXPECT_TRUE(endsWith("agent.sock", ".sock"));
    EXPECT_FALSE(endsWith("k", ".sock"));
}

} // namespace zv
