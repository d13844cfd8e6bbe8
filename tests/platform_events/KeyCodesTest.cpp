#include "platform/events/KeyCodes.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>
#include <set>

namespace zv::detail_KeyCodesTest {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

// Every row's X keycode must, on a plain US pc105 keymap, produce the row's keysym on its first
// level: that is what makes the positional and the meaning columns agree.
TEST(KeyCodes, TableAgreesWithTheUsKeymap) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    ASSERT_TRUE(context);
    const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    ASSERT_TRUE(keymap);

    std::set<KeyCode> codes;
    std::set<unsigned> places;
    for (const KeyEntry& entry : keyTable()) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(codes.insert(entry.code).second) << "code twice";
        EXPECT_TRUE(places.insert(entry.xKeycode).second) << "place twice";
        // The Fn key's place is the Menu key; the us map agrees. Keys a pc105 map leaves out
        // (F17–F20 sit on XF86 function keysyms there) are checked by position only.
        static const std::set<KeyCode> positionOnly{keys::F13, keys::F14, keys::F15, keys::F16,
                                                    keys::F17, keys::F18, keys::F19, keys::F20};
        if (positionOnly.contains(entry.code))
            continue;
        // First level, or the second for the keypad's digits (the level Num Lock selects).
        bool found = false;
        for (xkb_level_index_t level = 0; level < 2 && !found; ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), entry.xKeycode, 0, level, &syms);
            found = count >= 1 && syms[0] == entry.keysym && (level == 0 || entry.keysym >= XK_KP_Space);
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(keyCodeForXKeycode(entry.xKeycode), entry.code);
        EXPECT_EQ(keyCodeForKeysym(entry.keysym), entry.code);
    }
    EXPECT_EQ(keyEntry(52), nullptr);
    EXPECT_EQ(keyCodeForXKeycode(8), std::nullopt);
}

TEST(KeyCodes, KeysTheCallersUse) {
    struct Case {
        KeyCode code;
        Keysym keysym;
        unsigned xKeycode;
    };
    const Case cases[] = {
        {keys::Return, XK_Return, 36},
        {keys::Tab, XK_Tab, 23},
        {keys::Delete, XK_BackSpace, 22},
        {keys::LeftArrow, XK_Left, 113},
        {keys::RightArrow, XK_Right, 114},
        {keys::V, XK_v, 55},
        {keys::C, XK_c, 54},
        {keys::Z, XK_z, 52},
        {keys::Function, XK_Menu, 135},
        {keys::RightShift, XK_Shift_R, 62},
        {keys::RightCommand, XK_Super_R, 134},
        {keys::RightControl, XK_Control_R, 105},
        {keys::KeypadEnter, XK_KP_Enter, 104},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(keysymForKeyCode(c.code), c.keysym);
        EXPECT_EQ(xKeycodeForKeyCode(c.code), c.xKeycode);
    }
    EXPECT_EQ(keyCodeForKeysym(XK_V), keys::V);
    EXPECT_EQ(keyCodeForKeysym(XK_ISO_Left_Tab), keys::Tab);
    EXPECT_EQ(keyCodeForKeysym(XK_ISO_Level3_Shift), keys::RightOption);
}

TEST(KeyCodes, ChordsByMeaning) {
    using namespace linuxmods;
    struct Case {
        KeyCode key;
        ChordModifier modifier;
        LinuxChord chord;
    };
    const Case cases[] = {
        {keys::V, ChordModifier::Command, {XK_v, Control}},
        {keys::C, ChordModifier::Command, {XK_c, Control}},
        {keys::Z, ChordModifier::Command, {XK_z, Control}},
        {keys::LeftArrow, ChordModifier::Command, {XK_Home, 0}},
        {keys::RightArrow, ChordModifier::Command, {XK_End, 0}},
        {keys::UpArrow, ChordModifier::Command, {XK_Home, Control}},
        {keys::DownArrow, ChordModifier::Command, {XK_End, Control}},
        {keys::LeftArrow, ChordModifier::Option, {XK_Left, Control}},
        {keys::RightArrow, ChordModifier::Option, {XK_Right, Control}},
        {keys::UpArrow, ChordModifier::Option, {XK_Up, Control}},
        {keys::DownArrow, ChordModifier::Option, {XK_Down, Control}},
        {keys::Delete, ChordModifier::Option, {XK_BackSpace, Control}},
        {keys::LeftArrow, ChordModifier::Shift, {XK_Left, Shift}},
        {keys::Return, ChordModifier::Shift, {XK_Return, Shift}},
        {keys::Tab, ChordModifier::Shift, {XK_Tab, Shift}},
        {keys::Delete, ChordModifier::None, {XK_BackSpace, 0}},
        {keys::A, ChordModifier::Option, {XK_a, Alt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << static_cast<int>(c.modifier));
        EXPECT_EQ(linuxChord(c.key, c.modifier), c.chord);
    }
    EXPECT_EQ(linuxChord(52, ChordModifier::Command), std::nullopt);
    EXPECT_EQ(keysymForLinuxModifier(Control), static_cast<Keysym>(XK_Control_L));
}

TEST(KeyCodes, ModifierFlags) {
    EXPECT_EQ(eventFlagsFromXState(0x1 | 0x4 | 0x8 | 0x40),
              eventflags::Shift | eventflags::Control | eventflags::Option | eventflags::Command);
    EXPECT_EQ(eventFlagsFromXState(0x10), 0U) << "NumLock is no modifier";
    EXPECT_EQ(modifierFlagForKey(keys::Function), eventflags::Function);
    EXPECT_EQ(modifierFlagForKey(keys::RightCommand), eventflags::Command);
    EXPECT_EQ(modifierFlagForKey(keys::A), 0U);
    EXPECT_EQ(modifierKeyCode(ChordModifier::Shift), keys::Shift);
    EXPECT_EQ(modifierKeyCode(ChordModifier::Command), keys::Command);
    EXPECT_EQ(modifierKeyCode(ChordModifier::None), std::nullopt);
    EXPECT_EQ(flagMask(ChordModifier::Option), 0x80000U);
}

} // namespace zv::detail_KeyCodesTest
