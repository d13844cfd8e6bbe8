#include "stream/StreamMessage.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_StreamMessageTest {

StreamMessage decoded(const char* json) {
    auto message = StreamMessage::decode(QByteArray(json));
    EXPECT_TRUE(message.has_value()) << json;
    return message.value_or(StreamMessage{});
}

} // namespace detail_StreamMessageTest

TEST(StreamMessage, RejectsAnythingButAnObject) {
    for (const char* json : {"[1,2]", "\"text\"", "not json", "", "{\"a\":"})
        EXPECT_FALSE(StreamMessage::decode(QByteArray(json))) << json;
    EXPECT_EQ(detail_StreamMessageTest::decoded("{}"), StreamMessage{});
}

TEST(StreamMessage, ErrorCodeReadsIntegersAndDecimalText) {
    struct Case {
        const char* json;
        std::optional<qint64> code;
    };
    const Case cases[] = {
        {R"({"error_code":429})", 429},
        {R"({"error_code":"429","error_type":"rate"})", 429},
        {R"({"error_code":"-12"})", -12},
        {R"({"error_code":"+7"})", 7},
        {R"({"error_code":"4a9"})", std::nullopt},
        {R"({"error_code":""})", std::nullopt},
        {R"({"error_code":" 42"})", std::nullopt},
        {R"({"error_code":"99999999999999999999"})", std::nullopt},
        {R"({"error_code":4.5})", std::nullopt},
        {R"({"error_code":true})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail_StreamMessageTest::decoded(c.json).errorCode, c.code) << c.json;
}

TEST(StreamMessage, OneBadFieldLeavesTheRestOfTheMessage) {
    const StreamMessage m = detail_StreamMessageTest::decoded(
        R"({"tokens":[{"text":"a"},{"text":5}],"final_text":"Hallo","finished":"yes","ready":true,)"
        R"("seg_idx":2.5,"cmd_seq":3,"cmd_seqs":[1,"2"],"epoch_id":9,"audio_ms":1200,"type":"ack","finalize":true})");
    EXPECT_FALSE(m.tokens);
    EXPECT_EQ(m.finalText, QStringLiteral("Hallo"));
    EXPECT_FALSE(m.finished);
    EXPECT_EQ(m.ready, true);
    EXPECT_FALSE(m.segIdx);
    EXPECT_EQ(m.cmdSeq, 3);
    EXPECT_FALSE(m.cmdSeqs);
    EXPECT_EQ(m.epochId, 9);
    EXPECT_EQ(m.audioMs, 1200);
    EXPECT_TRUE(m.isAck());
    EXPECT_EQ(m.finalize, true);
    EXPECT_FALSE(detail_StreamMessageTest::decoded(R"({"type":"ACK"})").isAck());
}

TEST(StreamMessage, TokensDecodeWithNullsAndUnknownKeys) {
    const StreamMessage m = detail_StreamMessageTest::decoded(
        R"({"tokens":[{"text":" <fin> ","is_final":true,"x":1},{"text":null,"translation_status":"original"}],)"
        R"("cmd_seqs":[4,5],"finished":true})");
    ASSERT_TRUE(m.tokens);
    ASSERT_EQ(m.tokens->size(), 2u);
    EXPECT_EQ((*m.tokens)[0], (StreamToken{QStringLiteral(" <fin> "), true, std::nullopt}));
    EXPECT_EQ((*m.tokens)[1], (StreamToken{std::nullopt, std::nullopt, QStringLiteral("original")}));
    EXPECT_EQ(m.cmdSeqs, (std::vector<qint64>{4, 5}));
    EXPECT_FALSE(detail_StreamMessageTest::decoded(R"({"tokens":[{"text":"a"},3]})").tokens);
    EXPECT_FALSE(detail_StreamMessageTest::decoded(R"({"tokens":[{"is_final":"yes"}]})").tokens);
}

TEST(StreamMessage, DroppingTextKeepsMarkersAndFlags) {
    const StreamMessage m = detail_StreamMessageTest::decoded(
        R"({"tokens":[{"text":"a"},{"text":"\t<end>"},{"is_final":true},{"text":" <fin> "}],)"
        R"("final_text":"Hallo","l1":"x","cmd_seq":4,"finished":true})");
    const StreamMessage dropped = m.droppingText();
    ASSERT_TRUE(dropped.tokens);
    ASSERT_EQ(dropped.tokens->size(), 2u);
    EXPECT_EQ((*dropped.tokens)[0].text, QStringLiteral("\t<end>"));
    EXPECT_EQ((*dropped.tokens)[1].text, QStringLiteral(" <fin> "));
    EXPECT_EQ(dropped.finalText, QString());
    EXPECT_EQ(dropped.l1, QString());
    EXPECT_FALSE(dropped.raw);
    EXPECT_EQ(dropped.cmdSeq, 4);
    EXPECT_EQ(dropped.finished, true);
    EXPECT_FALSE(StreamMessage{}.droppingText().tokens);
}

} // namespace zv
