#include "bridge/BrowserFrames.h"
#include "bridge/BrowserBridgeCore.h"
#include "bridge/JsonObjectReading.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_BrowserFramesTest {

QByteArray header(quint32 n, bool bigEndian) {
    QByteArray h(4, '\0');
    for (int i = 0; i < 4; ++i)
        h[i] = char((n >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xFF);
    return h;
}

// A JSON object whose text is exactly `size` bytes.
QByteArray objectOfSize(int size) {
    const QByteArray shell = R"({"a":""})";
    return QByteArray(R"({"a":")") + QByteArray(size - shell.size(), 'x') + QByteArray(R"("})");
}

} // namespace detail_BrowserFramesTest

using detail_BrowserFramesTest::header;
using detail_BrowserFramesTest::objectOfSize;
using Failure = BrowserFrames::Failure;

TEST(BrowserFrames, LargestPayloadRoundTripsAndOneByteMoreIsOversizedBothWays) {
    const QByteArray largest = objectOfSize(65532);
    const auto frame = BrowserFrames::frame(largest, true);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), 65536);
    EXPECT_EQ(frame->left(4), QByteArray::fromHex("0000FFFC"));
    BrowserFrames in;
    const auto out = in.append(*frame);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 1u);
    EXPECT_EQ(out->front(), largest);

    EXPECT_EQ(BrowserFrames::frame(objectOfSize(65533), true).error(), Failure::oversized);
    BrowserFrames decoder;
    EXPECT_EQ(decoder.append(header(65533, true)).error(), Failure::oversized);
}

TEST(BrowserFrames, DecodingFailures) {
    struct Case {
        const char* name;
        QByteArray chunk;
        bool bigEndian;
        Failure expected;
    };
    const QByteArray array = "[1]";
    const QByteArray badUtf8 = "{\"a\":\"\xC3\x28\"}";
    const Case cases[] = {
        {"zero length", header(0, true), true, Failure::oversized},
        {"little-endian bytes read big-endian", QByteArray::fromHex("05000000"), true, Failure::oversized},
        {"array payload", header(3, true) + array, true, Failure::malformed},
        {"not UTF-8", header(quint32(badUtf8.size()), true) + badUtf8, true, Failure::malformed},
        {"only an opening brace", header(1, true) + "{", true, Failure::unparsable},
        {"chunk above 65536 bytes", QByteArray(65537, 'x'), true, Failure::oversized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserFrames frames;
        frames.bigEndian = c.bigEndian;
        const auto out = frames.append(c.chunk);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), c.expected);
    }
}

TEST(BrowserFrames, SplitAndBatchedFramesComeOutWhole) {
    const auto a = *BrowserFrames::frame(R"({"n":1})", false);
    const auto b = *BrowserFrames::frame(R"({"n":2})", false);
    const auto c = *BrowserFrames::frame(R"({"n":3})", false);
    EXPECT_EQ(a.left(4), QByteArray::fromHex("07000000")); // little-endian for the browser side

    BrowserFrames in;
    in.bigEndian = false;
    // The length itself split over two chunks.
    auto first = in.append(a.left(2));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->empty());
    // Rest of the first, the whole second and the start of the third.
    auto second = in.append(a.mid(2) + b + c.left(5));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 2u);
    EXPECT_EQ((*second)[0], QByteArray(R"({"n":1})"));
    EXPECT_EQ((*second)[1], QByteArray(R"({"n":2})"));
    EXPECT_EQ(in.buffer, c.left(5));
    auto third = in.append(c.mid(5));
    ASSERT_TRUE(third);
    ASSERT_EQ(third->size(), 1u);
}

TEST(BrowserFrames, EncodeObjectSortsKeysAndRefusesWhatCannotBeOneFrame) {
    const auto small = BrowserFrames::encodeObject(
        QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QStringLiteral("x")}});
    ASSERT_TRUE(small);
    EXPECT_EQ(*small, QByteArray(R"({"a":"x","b":1})"));
    const auto large =
        BrowserFrames::encodeObject(QJsonObject{{QStringLiteral("t"), QString(65533, QLatin1Char('x'))}});
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error(), Failure::oversized);
    EXPECT_EQ(BrowserFrames::frame(QByteArray(), true).error(), Failure::oversized);
}

TEST(JsonObjectReading, OnlyAnObjectReadsBackWithItsKinds) {
    const QByteArray notObjects[] = {QByteArray(), QByteArray("\xFF\xFE"), QByteArray("not json"),
                                     QByteArray("[1,2]")};
    for (const QByteArray& bytes : notObjects)
        EXPECT_TRUE(JsonObjectReading::dictionary(bytes).isEmpty()) << bytes.toHex().constData();

    const QJsonObject o = JsonObjectReading::dictionary(
        R"({"page":{"url":"https://a.example/","title":"T"},"valueLength":12,"routeError":"x"})");
    EXPECT_EQ(o.value(u"page").toObject().value(u"url").toString(), QStringLiteral("https://a.example/"));
    EXPECT_TRUE(o.value(u"valueLength").isDouble());
    EXPECT_EQ(o.value(u"valueLength").toInteger(), 12);
    EXPECT_EQ(o.value(u"routeError").toString(), QStringLiteral("x"));
}

} // namespace zv

namespace zv {

TEST(BrowserConnectionList, OneSnapshotPerRecordCopiedAsItWas) {
    EXPECT_TRUE(BrowserBridgeCore::connectionList({}).empty());
    BrowserBridgeCore::Peers peers;
    auto chrome = std::make_shared<BrowserBridgeCore::Peer>();
    chrome->handle = {QUuid::createUuid(), 1};
    chrome->hostPID = 10;
    chrome->chromePID = 9;
    chrome->instance = QStringLiteral("never shown");
    auto safari = std::make_shared<BrowserBridgeCore::Peer>();
    safari->handle = {QUuid::createUuid(), 2};
    safari->browser = BrowserKind::safari;
    safari->instance = QStringLiteral("inst");
    safari->profile = QStringLiteral("Work");
    safari->version = 1;
    safari->extensionVersion = QStringLiteral("1.2");
    safari->ready = true;
    peers.insert(chrome->handle.id, chrome);
    peers.insert(safari->handle.id, safari);

    const auto list = BrowserBridgeCore::connectionList(peers);
    ASSERT_EQ(list.size(), 2u);
    const auto find = [&list](BrowserKind kind) {
        return *std::find_if(list.begin(), list.end(),
                             [kind](const BrowserConnection& c) { return c.browser == kind; });
    };
    EXPECT_EQ(find(BrowserKind::chrome),
              (BrowserConnection{chrome->handle, BrowserKind::chrome, 10, 9, std::nullopt, std::nullopt,
                                 std::nullopt, false}));
    EXPECT_EQ(find(BrowserKind::safari),
              (BrowserConnection{safari->handle, BrowserKind::safari, 0, 0, QStringLiteral("Work"), 1,
                                 QStringLiteral("1.2"), true}));
    // A snapshot does not follow the record.
    chrome->ready = true;
    EXPECT_FALSE(find(BrowserKind::chrome).ready);
}

} // namespace zv
