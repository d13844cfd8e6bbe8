#include "agent/wire/AgentWireFrame.h"

#include <gtest/gtest.h>

namespace zv::wire {

namespace detail_AgentWireFrameTest {
const std::string kToken = "0123456789abcdef";

std::string frameBytes(std::uint8_t type, const std::string& payload) {
    auto f = AgentWireFrame::kodieren(type, kToken, payload);
    EXPECT_TRUE(f.has_value());
    return f.value_or(std::string());
}

TEST(AgentWireFrame, EncodesTheExactHeaderAndPayload) {
    const std::string expected =
        std::string("ZVAG\x01\x02", 6) + kToken + std::string("\x00\x00\x00\x07", 4) + R"({"a":1})";
    EXPECT_EQ(frameBytes(2, R"({"a":1})"), expected);

    // The length is big-endian and covers all four bytes.
    const std::string encoded = frameBytes(6, std::string(0x01'02'03, 'x'));
    EXPECT_EQ(encoded.substr(22, 4), std::string("\x00\x01\x02\x03", 4));
    EXPECT_EQ(encoded.size(), 26u + 0x010203u);

    // An empty payload is a valid 26-byte frame.
    EXPECT_EQ(frameBytes(1, "").size(), 26u);
}

TEST(AgentWireFrame, EncoderRefusesBadTokenBeforeOversizedPayload) {
    const std::string largest(kAgentWireMaxPayload, 'p');
    const std::string tooLarge(kAgentWireMaxPayload + 1, 'p');

    auto ok = AgentWireFrame::kodieren(1, kToken, largest);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 262144u);

    EXPECT_EQ(AgentWireFrame::kodieren(1, kToken, tooLarge).error(),
              AgentWireError::oversizedPayload(262119));
    EXPECT_EQ(AgentWireFrame::kodieren(1, kToken.substr(0, 15), tooLarge).error(),
              AgentWireError::invalidTokenLength(15));
    EXPECT_EQ(AgentWireFrame::kodieren(1, kToken + "x", "").error(), AgentWireError::invalidTokenLength(17));
}

TEST(AgentWireFrame, DecodesCompleteFramesAndKeepsTheIncompleteRest) {
    const std::string a = frameBytes(1, "first");
    const std::string b = frameBytes(3, "");
    const std::string c = frameBytes(5, "third frame");
    const std::string buffer = a + b + c.substr(0, 10);

    auto decoded = AgentWireFrame::dekodieren(buffer);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->frames.size(), 2u);
    EXPECT_EQ(decoded->frames[0], (AgentWireFrame{1, kToken, "first"}));
    EXPECT_EQ(decoded->frames[1], (AgentWireFrame{3, kToken, ""}));
    EXPECT_EQ(decoded->rest, c.substr(0, 10));
    EXPECT_EQ(decoded->rest.substr(0, 4), "ZVAG");

    // A header without its payload stays in the rest, starting at its magic.
    auto partial = AgentWireFrame::dekodieren(c.substr(0, 30));
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->frames.empty());
    EXPECT_EQ(partial->rest, c.substr(0, 30));

    // The largest frame round-trips.
    const std::string largest(kAgentWireMaxPayload, 'L');
    auto round = AgentWireFrame::dekodieren(frameBytes(2, largest));
    ASSERT_TRUE(round);
    ASSERT_EQ(round->frames.size(), 1u);
    EXPECT_EQ(round->frames[0].payload, largest);
    EXPECT_TRUE(round->rest.empty());
}

TEST(AgentWireFrame, DecoderRefusesBadHeadersAsSoonAsTheyAreComplete) {
    const std::string garbage(26, 'g');
    auto short25 = AgentWireFrame::dekodieren(garbage.substr(0, 25));
    ASSERT_TRUE(short25);
    EXPECT_TRUE(short25->frames.empty());
    EXPECT_EQ(short25->rest, garbage.substr(0, 25));

    struct Case {
        const char* name;
        std::string header;
        AgentWireError error;
    };
    std::string version2 = frameBytes(1, "");
    version2[4] = 2;
    std::string announces262119 = frameBytes(1, "");
    announces262119.replace(22, 4, std::string("\x00\x03\xFF\xE7", 4)); // 262119
    const Case cases[] = {
        {"garbage", garbage, AgentWireError::badMagic()},
        {"version 2", version2, AgentWireError::unsupportedVersion(2)},
        {"oversized length", announces262119, AgentWireError::oversizedPayload(262119)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = AgentWireFrame::dekodieren(c.header);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), c.error);
    }

    // An error after a good frame drops the good frame with it.
    auto mixed = AgentWireFrame::dekodieren(frameBytes(1, "ok") + garbage);
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error(), AgentWireError::badMagic());
}

TEST(AgentWireFrame, HookAdapterAndTokenComparison) {
    EXPECT_EQ(AgentWireFrame::hookAdapter(1), "claude_code");
    EXPECT_EQ(AgentWireFrame::hookAdapter(5), "codex");
    EXPECT_EQ(AgentWireFrame::hookAdapter(6), "grok");
    for (std::uint8_t t : {0, 2, 3, 4, 7, 255})
        EXPECT_FALSE(AgentWireFrame::hookAdapter(t)) << int(t);

    std::string other = kToken;
    other.back() = 'F';
    EXPECT_TRUE(agentTokensGleich(kToken, kToken));
    EXPECT_FALSE(agentTokensGleich(kToken, other));
    EXPECT_FALSE(agentTokensGleich(kToken, kToken.substr(0, 15)));
    EXPECT_TRUE(agentTokensGleich("", ""));
}

TEST(AgentFrameReader, AcceptsALargestFrameFollowedByTheStartOfTheNext) {
    AgentFrameReader reader;
    const std::string largest = frameBytes(1, std::string(kAgentWireMaxPayload, 'x'));
    const std::string next = frameBytes(1, "next");

    // Arrives in read-sized chunks, the last one running into the next frame.
    std::string stream = largest + next.substr(0, 20);
    std::vector<AgentWireFrame> got;
    for (std::size_t p = 0; p < stream.size(); p += 65536) {
        auto frames = reader.append(std::string_view(stream).substr(p, 65536));
        ASSERT_TRUE(frames);
        got.insert(got.end(), frames->begin(), frames->end());
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload.size(), kAgentWireMaxPayload);
    EXPECT_EQ(reader.pending(), 20u);

    auto rest = reader.append(next.substr(20));
    ASSERT_TRUE(rest);
    ASSERT_EQ(rest->size(), 1u);
    EXPECT_EQ((*rest)[0].payload, "next");
    EXPECT_EQ(reader.pending(), 0u);

    // A broken stream reports the error and keeps nothing.
    EXPECT_EQ(reader.append(std::string(30, 'z')).error(), AgentWireError::badMagic());
    EXPECT_EQ(reader.pending(), 0u);
}

} // namespace detail_AgentWireFrameTest
} // namespace zv::wire
