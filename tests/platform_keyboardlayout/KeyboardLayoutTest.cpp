#include "platform/keyboardlayout/KeyboardLayout.h"
#include "platform/keyboardlayout/linux/XkbKeyboardLayout.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::detail_KeyboardLayoutTest {

using namespace Qt::StringLiterals;

TEST(KeyboardLayout, UnmodifiedTextOfNamedLayouts) {
    struct Case {
        const char* layout;
        KeyCode key;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"us", keys::Z, u"z"_s},
        {"us", keys::Y, u"y"_s},
        {"us", keys::Semicolon, u";"_s},
        {"us", keys::Digit2, u"2"_s},
        {"us", keys::Shift, std::nullopt},
        {"us", keys::LeftArrow, std::nullopt},
        {"de", keys::Z, u"y"_s},
        {"de", keys::Y, u"z"_s},
        {"de", keys::Semicolon, u"ö"_s},
        {"de", keys::Minus, u"ß"_s},
        {"de", keys::Grave, std::nullopt}, // the circumflex is a dead key
        {"de", keys::Function, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.key);
        const auto layout = makeNamedKeyboardLayout(QString::fromUtf8(c.layout));
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->unmodifiedText(c.key), c.text);
    }
    EXPECT_FALSE(makeNamedKeyboardLayout(u"no-such-layout"_s));
}

TEST(KeyboardLayout, ServerLayout) {
    ZV_REQUIRE_DESKTOP();
    const auto layout = XkbKeyboardLayout::fromServer();
    EXPECT_EQ(layout->unmodifiedText(keys::A), u"a"_s);
    EXPECT_EQ(layout->unmodifiedText(keys::Shift), std::nullopt);
}

} // namespace zv::detail_KeyboardLayoutTest
