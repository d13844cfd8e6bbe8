// Pairing a dictation device's product name with its audio input.

#include "devices/DictationMicMatcher.h"
#include "DeviceFixture.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_DictationMicMatcherTest {

AudioInputDevice input(std::uint32_t id, const char* name, bool builtIn = false, bool isVirtual = false) {
    return {id, QStringLiteral("uid-%1").arg(id), QString::fromUtf8(name), builtIn, isVirtual};
}

std::set<QString> textSet(std::initializer_list<const char*> list) {
    const QStringList l = texts(list);
    return {l.begin(), l.end()};
}

} // namespace detail_DictationMicMatcherTest

TEST(DictationMicMatcher, MatchTable) {
    using detail_DictationMicMatcherTest::input;
    namespace M = DictationMicMatcher;
    struct Case {
        const char* name;
        std::int64_t vendor;
        std::optional<QString> product;
        bool hasMicrophone;
        std::vector<AudioInputDevice> devices;
        M::Match expected;
    };
    const auto premiumAir = input(1, "SpeechMike Premium Air");
    const auto pm3 = input(2, "PowerMic III");
    const auto philips = input(3, "Philips SpeechMike");
    const Case cases[] = {
        {"no microphone",
         0x0911,
         QStringLiteral("SpeechMike Premium Air"),
         false,
         {premiumAir},
         M::NoMicrophone{}},
        {"no inputs", 0x0911, QStringLiteral("SpeechMike"), true, {}, M::Unmatched{}},
        {"only built-in and virtual",
         0x0911,
         QStringLiteral("SpeechMike"),
         true,
         {input(4, "SpeechMike", true), input(5, "SpeechMike", false, true)},
         M::Unmatched{}},
        {"same name beats a built-in one",
         0x0911,
         QStringLiteral("SpeechMike Premium Air"),
         true,
         {premiumAir, input(6, "SpeechMike Premium Air", true)},
         M::Matched{premiumAir}},
        {"numbers rule out the other model",
         0x0554,
         QStringLiteral("PowerMic III"),
         true,
         {input(7, "PowerMic II"), pm3},
         M::Matched{pm3}},
        {"connection version removed: equal scores",
         0x0911,
         QStringLiteral("SpeechMike Premium"),
         true,
         {input(8, "SpeechMike Premium USB 2.0"), input(9, "SpeechMike Premium")},
         M::Ambiguous{}},
        {"brands differ",
         0x0554,
         QStringLiteral("PowerMic 4"),
         true,
         {input(10, "SpeechMike 4")},
         M::Unmatched{}},
        {"no name: vendor brand", 0x0911, std::nullopt, true, {philips}, M::Matched{philips}},
        {"no name: other vendor", 0x0554, std::nullopt, true, {philips}, M::Unmatched{}},
        {"stop words only go to the vendor fallback",
         0x0911,
         QStringLiteral("USB Audio Device"),
         true,
         {philips},
         M::Matched{philips}},
        {"named product is not matched by vendor",
         0x0911,
         QStringLiteral("Diktiergerät"),
         true,
         {philips},
         M::Unmatched{}},
        {"two brand inputs through the fallback",
         0x0911,
         std::nullopt,
         true,
         {philips, input(11, "SpeechOne Receiver")},
         M::Ambiguous{}},
        {"more shared numbers win the tie",
         0x0911,
         QStringLiteral("SpeechMike 3 5"),
         true,
         {input(12, "SpeechMike 3"), input(13, "SpeechMike 3 5 Dock")},
         M::Matched{input(13, "SpeechMike 3 5 Dock")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M::match(c.vendor, c.product, c.hasMicrophone, c.devices), c.expected) << c.name;
}

TEST(DictationMicMatcher, TokensAndNumbers) {
    namespace M = DictationMicMatcher;
    using detail_DictationMicMatcherTest::textSet;
    EXPECT_EQ(M::tokens(QStringLiteral("SpeechMike Premium USB 2.0 (BT-5) v4.2.1")),
              (texts({"speechmike", "premium", "v4"})));
    EXPECT_EQ(M::tokens(QStringLiteral("Mikrofon Größe-3")), (texts({"mikrofon", "größe", "3"})));
    EXPECT_EQ(M::significantTokens(textSet({"iii", "3", "mic", "x", "powermic", "ab"})),
              textSet({"ab", "powermic"}));
    EXPECT_EQ(M::numbers(textSet({"iii", "12", "iv", "abc", "٣"})), (std::set<std::int64_t>{3, 4, 12}));
    EXPECT_TRUE(M::isNumberToken(QString()));
    EXPECT_TRUE(M::isNumberToken(QStringLiteral("ix")));
    EXPECT_FALSE(M::isNumberToken(QStringLiteral("4a")));
}

} // namespace zv::test
