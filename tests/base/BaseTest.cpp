#include "base/Clock.h"
#include "base/JsonDepth.h"
#include "base/ReferenceDate.h"
#include "base/Strings.h"
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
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

TEST(ReferenceDate, NumbersAndDatesFromOutsideStayWithinTheConvertibleRange) {
    using namespace std::chrono;
    const double latest = double(kLatestUnixSeconds - kReferenceDateUnixSeconds);
    const struct {
        double seconds;
        WallTime expected;
    } cases[] = {
        {8e27, kLatestWallTime}, // a snooze from a damaged file
        {-8e27, kEarliestWallTime},
        {std::numeric_limits<double>::infinity(), kLatestWallTime},
        {-std::numeric_limits<double>::infinity(), kEarliestWallTime},
        {std::numeric_limits<double>::quiet_NaN(), WallTime(seconds(kReferenceDateUnixSeconds))},
        {latest - 0.5, kLatestWallTime - milliseconds(500)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallTimeFromReferenceSeconds(c.seconds), c.expected) << c.seconds;

    EXPECT_EQ(secondsSinceReferenceDate(kEarliestWallTime),
              double(kEarliestUnixSeconds - kReferenceDateUnixSeconds));
    EXPECT_EQ(secondsSinceReferenceDate(kLatestWallTime), latest);

    // Calendar seconds of any four-digit year, with a fraction on either side of the bound.
    const auto year = [](int y) { return sys_days(std::chrono::year(y) / 1 / 1).time_since_epoch(); };
    EXPECT_EQ(wallTimeFromUnixSeconds(year(9999), nanoseconds(999'999'999)), kLatestWallTime);
    EXPECT_EQ(wallTimeFromUnixSeconds(year(0)), kEarliestWallTime);
    EXPECT_EQ(wallTimeFromUnixSeconds(seconds(kLatestUnixSeconds) - seconds(1), milliseconds(1500)),
              kLatestWallTime);
    EXPECT_EQ(wallTimeFromUnixSeconds(year(2026), milliseconds(250)),
              WallTime(year(2026) + milliseconds(250)));

    // Durations from outside saturate rather than overflow the nanosecond count.
    EXPECT_EQ(fromSeconds(1.5), milliseconds(1500));
    EXPECT_GT(fromSeconds(1e300), hours(24 * 365 * 100));
    EXPECT_LT(fromSeconds(-1e300), -hours(24 * 365 * 100));
    EXPECT_EQ(fromSeconds(std::numeric_limits<double>::quiet_NaN()), Duration::zero());
}

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
    const auto nested = [](std::size_t n, const std::string& inner = {}) {
        return std::string(n, '[') + inner + std::string(n, ']');
    };
    const struct {
        std::string text;
        bool within;
    } cases[] = {
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth + 1), false},
        {nested(100'000), false},
        {"{\"a\":" + nested(kMaxJsonDepth - 1) + "}", true},
        {"{\"a\":{\"b\":" + nested(kMaxJsonDepth - 1) + "}}", false},
        // Brackets in strings, behind escaped quotes and backslashes, are text.
        {"[\"" + std::string(1000, '[') + "\"]", true},
        {"[\"\\\"" + std::string(1000, '{') + "\"]", true},
        {"[\"\\\\\"," + nested(kMaxJsonDepth) + "]", false},
        // Stray closers do not lower the count below zero.
        {std::string(1000, ']') + nested(kMaxJsonDepth + 1), false},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonDepthWithin(c.text), c.within) << c.text.substr(0, 60);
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

namespace detail_BaseTest {
void readTheClockAfterTheStatics() {
    const Clock& clock = SystemClock::instance();
    if (clock.uptime() <= Duration::zero())
        std::_Exit(2);
}
} // namespace detail_BaseTest

// Threads (the timer thread above all) still read the machine's clock while the statics are
// destroyed at exit: the clock must outlive them.
TEST(SystemClock, StaysReadableWhileTheProgramExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the clock is first made, so it runs after the clock's own
            // clean-up would have.
            std::atexit(detail_BaseTest::readTheClockAfterTheStatics);
            if (SystemClock::instance().uptime() <= Duration::zero())
                std::_Exit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace zv
