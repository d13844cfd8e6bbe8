#include "models/DictationShortcut.h"

#include <gtest/gtest.h>

namespace zv {

namespace F = ModifierFlag;
using Slot = DictationShortcut::Slot;
using Conflict = DictationShortcut::Conflict;

TEST(DictationShortcut, RecordsKeyEvents) {
    using T = KeyEvent::Type;
    struct Case {
        const char* name;
        KeyEvent event;
        std::optional<DictationShortcut> expected;
    };
    const Case cases[] = {
        {"up arrow drops the platform's fn and keypad bits",
         {T::keyDown, 126, F::control | F::command | F::function | F::numericPad | 0x1, {}},
         DictationShortcut{126, 0x140000, false, QStringLiteral("⌃⌘↑")}},
        {"right arrow with only fn",
         {T::keyDown, 124, F::function | F::numericPad, {}},
         DictationShortcut{124, 0, false, QStringLiteral("→")}},
        {"fn with the A key",
         {T::keyDown, 0, F::function, QStringLiteral("a")},
         DictationShortcut{0, F::function, true, QStringLiteral("fnA")}},
        {"control and fn with A: fn glyph last",
         {T::keyDown, 0, F::function | F::control, QStringLiteral("a")},
         DictationShortcut{0, F::function | F::control, true, QStringLiteral("⌃fnA")}},
        {"caps lock and device bits are removed",
         {T::keyDown, 0, F::capsLock | F::control | F::command | 0x9, QStringLiteral("a")},
         DictationShortcut{0, 0x140000, false, QStringLiteral("⌃⌘A")}},
        {"fn space",
         {T::keyDown, 49, F::function, QStringLiteral(" ")},
         DictationShortcut{49, F::function, true, QStringLiteral("fnSpace")}},
        {"unnamed key without characters",
         {T::keyDown, 77, F::option, {}},
         DictationShortcut{77, F::option, false, QStringLiteral("⌥?")}},
        {"F5 alone", {T::keyDown, 96, 0, {}}, DictationShortcut{96, 0, false, QStringLiteral("F5")}},
        {"fn with caps lock is Fn alone",
         {T::flagsChanged, 63, F::function | F::capsLock, {}},
         DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")}},
        {"fn with shift is a chord",
         {T::flagsChanged, 56, F::function | F::shift | 0x2, {}},
         DictationShortcut{std::nullopt, 0x820000, true, QStringLiteral("fn⇧")}},
        {"fn with control and option",
         {T::flagsChanged, 58, F::function | F::control | F::option, {}},
         DictationShortcut{std::nullopt, F::function | F::control | F::option, true, QStringLiteral("fn⌃⌥")}},
        {"modifier change without fn", {T::flagsChanged, 56, F::shift, {}}, std::nullopt},
        {"fn with keypad bit is no chord",
         {T::flagsChanged, 63, F::function | F::shift | F::numericPad, {}},
         std::nullopt},
        {"other event types", {T::other, 0, F::function, {}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationShortcut::fromEvent(c.event), c.expected) << c.name;
}

TEST(DictationShortcut, RecordsRightHandSoloKeys) {
    using T = KeyEvent::Type;
    struct Case {
        const char* name;
        KeyEvent event;
        std::optional<quint16> expectedKey;
    };
    const Case cases[] = {
        {"right shift", {T::flagsChanged, 60, F::shift | 0x4, {}}, 60},
        {"right control", {T::flagsChanged, 62, F::control | 0x2000, {}}, 62},
        {"right command", {T::flagsChanged, 54, F::command | 0x10, {}}, 54},
        {"right shift with left shift down", {T::flagsChanged, 60, F::shift | 0x4 | 0x2, {}}, std::nullopt},
        {"right shift with command held",
         {T::flagsChanged, 60, F::shift | F::command | 0x4 | 0x8, {}},
         std::nullopt},
        {"left command", {T::flagsChanged, 55, F::command | 0x8, {}}, std::nullopt},
        {"key down is no solo key", {T::keyDown, 60, F::shift | 0x4, {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto shortcut = DictationShortcut::fromSoloEvent(c.event);
        EXPECT_EQ(shortcut ? shortcut->keyCode : std::nullopt, c.expectedKey) << c.name;
        if (shortcut) {
            EXPECT_EQ(shortcut->modifiers, 0u);
            EXPECT_EQ(shortcut->display, title(*shortcut->soloKey()));
        }
    }
    EXPECT_EQ(title(DictationShortcut::SoloKey::rightShift), QStringLiteral("⇧ rechts"));
    EXPECT_FALSE(soloKeyFromRaw(55));
}

TEST(DictationShortcut, AllowedShortcuts) {
    struct Case {
        const char* name;
        DictationShortcut shortcut;
        bool allowed;
    };
    const Case cases[] = {
        {"F5 alone", {96, 0, false, {}}, true},
        {"shift A", {0, F::shift, false, {}}, false},
        {"option A", {0, F::option, false, {}}, true},
        {"right command alone", {54, 0, false, {}}, true},
        {"left command alone", {55, 0, false, {}}, false},
        {"plain A", {0, 0, false, {}}, false},
        {"return", {36, 0, false, {}}, false},
        {"Fn alone", {std::nullopt, 0, true, {}}, true},
        {"empty", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shortcut.isAllowed(), c.allowed) << c.name;
}

TEST(DictationShortcut, Conflicts) {
    const DictationShortcut fn{std::nullopt, 0, true, QStringLiteral("Fn")};
    const DictationShortcut fnSpace{49, F::function, true, QStringLiteral("fnSpace")};
    const DictationShortcut fnShift{std::nullopt, F::function | F::shift, true, QStringLiteral("fn⇧")};
    const DictationShortcut fnShiftK{40, F::function | F::shift, true, QStringLiteral("fn⇧K")};
    const DictationShortcut ctrlCmdA{0, 0x140000, false, QStringLiteral("⌃⌘A")};
    const DictationShortcut ctrlCmdAOtherText{0, 0x140000, false, QStringLiteral("something else")};
    // Arrow shortcuts stored with the platform's extra bits still match their clean twin.
    const DictationShortcut arrowWithBits{124, 0x140000 | F::function | F::numericPad, true, {}};
    const DictationShortcut arrow{124, 0x140000, false, {}};
    struct Case {
        const char* name;
        DictationShortcut candidate;
        std::optional<DictationShortcut> other;
        Slot slot;
        Slot otherSlot;
        std::optional<Conflict> expected;
    };
    const Case cases[] = {
        {"fnSpace assistant beside Fn dictation", fnSpace, fn, Slot::assistant, Slot::dictation,
         std::nullopt},
        {"fnSpace agent beside Fn dictation", fnSpace, fn, Slot::agent, Slot::dictation, Conflict::fnOverlap},
        {"fn⇧ translation with fn⇧K agent", fnShift, fnShiftK, Slot::translation, Slot::agent,
         Conflict::fnOverlap},
        {"fn⇧K with fn⇧ the other way round", fnShiftK, fnShift, Slot::agent, Slot::translation,
         Conflict::fnOverlap},
        {"same keys, other display", ctrlCmdA, ctrlCmdAOtherText, Slot::field, Slot::assistant,
         Conflict::duplicate},
        {"arrow rule before comparing", arrowWithBits, arrow, Slot::field, Slot::field, Conflict::duplicate},
        {"absent other", fn, std::nullopt, Slot::dictation, Slot::dictation, std::nullopt},
        {"empty other", fn, DictationShortcut{}, Slot::agent, Slot::dictation, std::nullopt},
        {"Fn dictation beside fn⇧ translation", fn, fnShift, Slot::dictation, Slot::translation,
         std::nullopt},
        {"Fn dictation beside fn⇧ agent", fn, fnShift, Slot::dictation, Slot::agent, Conflict::fnOverlap},
        {"Fn quick dictionary beside fnSpace assistant", fn, fnSpace, Slot::quickDictionary, Slot::assistant,
         Conflict::fnOverlap},
        {"Fn beside Fn in other slots is a duplicate", fn, fn, Slot::agent, Slot::dictation,
         Conflict::duplicate},
        {"unspecified slot only checks duplicates", fnSpace, fn, Slot::unspecified, Slot::dictation,
         std::nullopt},
        {"key shortcut never overlaps Fn", ctrlCmdA, fn, Slot::field, Slot::dictation, std::nullopt},
        {"Fn chord beside plain key shortcut", fnShift, ctrlCmdA, Slot::agent, Slot::field, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.candidate.conflict(c.other, c.slot, c.otherSlot), c.expected) << c.name;
}

TEST(DictationShortcut, JsonForm) {
    const DictationShortcut fnSpace{49, F::function, true, QStringLiteral("fnSpace")};
    EXPECT_EQ(encodeShortcut(fnSpace),
              QByteArray(R"({"display":"fnSpace","isFnKey":true,"keyCode":49,"modifiers":8388608})"));
    EXPECT_EQ(decodeShortcut(encodeShortcut(fnSpace)), fnSpace);
    EXPECT_EQ(decodeShortcut(R"({"modifiers":0,"isFnKey":true,"display":"Fn"})"),
              (DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")}));
    for (const char* bad :
         {R"({"modifiers":0,"isFnKey":true})", R"({"modifiers":"0","isFnKey":true,"display":""})",
          R"({"keyCode":"1","modifiers":0,"isFnKey":true,"display":""})", "[]", "nonsense"})
        EXPECT_FALSE(decodeShortcut(bad)) << bad;
}

TEST(TriggerMode, ExactRawValues) {
    EXPECT_EQ(fromRaw<TriggerMode>(u"hold"), TriggerMode::hold);
    EXPECT_EQ(fromRaw<TriggerMode>(u"hybrid"), TriggerMode::hybrid);
    EXPECT_FALSE(fromRaw<TriggerMode>(u"Hold"));
    EXPECT_FALSE(fromRaw<TriggerMode>(u"HYBRID"));
}

} // namespace zv
