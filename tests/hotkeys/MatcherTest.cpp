// Which shortcut a key event belongs to, what is swallowed, and the guards of Fn-based shortcuts.

#include "hotkeys/HotkeyFixture.h"

#include <functional>
#include <thread>

namespace zv::test {

using Matcher = HotkeyFixture;

TEST_F(Matcher, ModifiersMustAgreeExceptCapsLockAndFnOnArrows) {
    install(TriggerMode::toggle, std::nullopt);
    monitor->setAssistantShortcut(keyShortcut(key::d, key::command | key::shift));
    monitor->setQuickShortcut(
        DictationShortcut::make(key::rightArrow, key::fn | key::control, true, QStringLiteral("→")));
    scheduler().settle();
    struct Case {
        std::uint16_t code;
        std::uint64_t flags;
        const char* fired;
    };
    for (const auto& c : {Case{key::d, key::command | key::shift | key::option, nullptr},
                          Case{key::d, key::command | key::shift | key::capsLock, "assistant"},
                          Case{key::d, key::command, nullptr},
                          Case{key::rightArrow, key::control | key::fn | 0x200000, "quick"},
                          Case{key::rightArrow, key::control, "quick"},
                          Case{key::rightArrow, key::control | key::shift, nullptr}}) {
        down(c.code, c.flags);
        up(c.code, c.flags);
        const auto passed = delivered();
        EXPECT_EQ(take(), c.fired ? S({c.fired}) : S({})) << c.code << " " << c.flags;
        EXPECT_EQ(passed.size(), c.fired ? 0u : 2u) << "a matched key's down and up are swallowed";
    }
}

TEST_F(Matcher, HeldShortcutFiresOnceAndSwallowsRepeatsAndRelease) {
    install(TriggerMode::toggle, std::nullopt);
    monitor->setQuickShortcut(keyShortcut(key::f5));
    scheduler().settle();
    down(key::f5);
    down(key::f5, 0, true);
    down(key::f5, 0, true);
    up(key::f5);
    down(key::f5);
    up(key::f5);
    EXPECT_EQ(take(), S({"quick", "quick"}));
    EXPECT_TRUE(delivered().empty());
}

TEST_F(Matcher, EqualShortcutsFireOnlyTheHigherOne) {
    install(TriggerMode::toggle, keyShortcut(key::d, key::command));
    monitor->setQuickShortcut(keyShortcut(key::d, key::command));
    monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::anchor, keyShortcut(key::a, key::control));
    monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::next, keyShortcut(key::a, key::control));
    scheduler().settle();
    down(key::d, key::command);
    up(key::d, key::command);
    down(key::a, key::control);
    up(key::a, key::control);
    EXPECT_EQ(take(), S({"press 1", "field 0"}));
}

TEST_F(Matcher, PureFnPressBrokenByAnotherKeyIsDiscardedAndItsReleaseSilent) {
    install(TriggerMode::hybrid, fnChord());
    fnDown();
    wait(0.1);
    down(key::a, key::fn);
    up(key::a, key::fn);
    wait(0.5);
    fnUp();
    EXPECT_EQ(take(), S({"press 1", "discard 1"}));
    EXPECT_EQ(delivered().size(), 4u) << "Fn and the combination reach the application";

    // Late keys are typing while dictating, not a combination.
    fnDown();
    wait(0.3);
    down(key::a, key::fn);
    wait(0.1);
    fnUp();
    EXPECT_EQ(take(), S({"press 2", "release"}));
}

TEST_F(Matcher, ShortFnPressUnderSecureInputWithHiddenTypingIsDiscarded) {
    install(TriggerMode::hold, fnChord());
    struct Case {
        bool secure;
        bool typed;
        std::vector<const char*> expected;
    };
    for (const auto& c :
         {Case{true, true, {"discard"}}, Case{true, false, {"release"}}, Case{false, true, {"release"}}}) {
        tap->setSecureInput(c.secure);
        fnDown();
        if (c.typed)
            tap->typeHidden();
        wait(0.1);
        fnUp();
        const auto token = QString::number(monitor->recordingToken());
        QStringList expected{QStringLiteral("press ") + token};
        for (const char* e : c.expected)
            expected << (QString::fromUtf8(e) == QStringLiteral("discard")
                             ? QStringLiteral("discard ") + token
                             : QString::fromUtf8(e));
        EXPECT_EQ(take(), expected) << c.secure << c.typed;
    }
}

TEST_F(Matcher, TranslationFnChordBrokenOncePerChordByAKey) {
    install(TriggerMode::hold, std::nullopt);
    monitor->setTranslationShortcut(fnChord(key::shift));
    scheduler().settle();
    flags(56, key::shift | 0x2);
    flags(63, key::fn | key::shift | 0x2);
    down(key::a, key::fn | key::shift);
    down(key::c, key::fn | key::shift);
    flags(56, key::fn);
    flags(56, key::fn | key::shift | 0x2);
    down(key::a, key::fn | key::shift);
    EXPECT_EQ(take(), S({"translation", "broken", "translation", "broken"}));
}

// Keys typed while another thread keeps moving a shortcut between two keys: a key neither place
// uses always passes, and once the changes stop, the last one is in force on the next key.
TEST_F(Matcher, KeysTypedWhileAnotherThreadMovesAShortcut) {
    install(TriggerMode::hold, std::nullopt);
    std::atomic<bool> typing{true};
    std::thread writer([&] {
        for (int i = 0; typing; ++i)
            monitor->setQuickShortcut(keyShortcut(i % 2 ? key::f5 : key::c));
        monitor->setQuickShortcut(keyShortcut(key::f5));
    });
    constexpr std::size_t kKeys = 2000;
    for (std::size_t n = 0; n < kKeys; ++n) {
        TapEvent e;
        e.type = n % 2 ? TapEvent::Type::keyUp : TapEvent::Type::keyDown;
        e.keyCode = key::a;
        tap->inject(e);
    }
    typing = false;
    writer.join();
    scheduler().settle();
    EXPECT_EQ(delivered().size(), kKeys);
    down(key::c);
    up(key::c);
    EXPECT_EQ(delivered().size(), 2u);
    down(key::f5);
    EXPECT_EQ(delivered().size(), 0u);
    EXPECT_EQ(take(), S({"quick"}));
}

// Whether a key breaks a held translation chord depends on the translation shortcut in force when
// the key comes, even for a key no shortcut uses.
TEST_F(Matcher, TranslationChordBreakFollowsTheShortcutInForce) {
    install(TriggerMode::hold, std::nullopt);
    monitor->setTranslationShortcut(fnChord(key::shift));
    scheduler().settle();
    flags(56, key::shift | 0x2);
    flags(63, key::fn | key::shift | 0x2);
    monitor->setTranslationShortcut(keyShortcut(key::d, key::command));
    scheduler().settle();
    down(key::a, key::fn | key::shift);
    EXPECT_EQ(take(), S({"translation"}));
}

TEST_F(Matcher, FieldAndAgentKeysFireOnPressOnly) {
    install(TriggerMode::hold, std::nullopt);
    monitor->setAgentShortcut(fnChord(key::option));
    monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::previous,
                              keyShortcut(123, key::control | key::command));
    scheduler().settle();
    flags(58, key::fn | key::option | 0x20);
    flags(58, key::fn);
    down(123, key::control | key::command | key::fn | 0x200000);
    up(123, key::control | key::command);
    EXPECT_EQ(take(), S({"agent", "field 2"}));
    // The key shortcut's key and the Fn key of the Fn chord are held back.
    EXPECT_EQ(tap->keyGrabs(), (std::vector<std::uint16_t>{63, 123}));
}

// Whether any shortcut wants a key is read from the first line of the shortcuts' copy, or for a
// key no shortcut used from the key path's own copy and the index of keys in use: the key of every
// slot is found on the first key event after the change (key code 0 as well, and a code past the
// index's words), and once a shortcut moves or goes, its old key passes again.
TEST_F(Matcher, EverySlotsKeyMatchesAndAKeyNoLongerUsedPasses) {
    install(TriggerMode::hold, std::nullopt);
    using Set = std::function<void(std::optional<DictationShortcut>)>;
    using Field = GlobalHotkeyMonitor::FieldKey;
    const std::pair<const char*, Set> slots[] = {
        {"primary", [&](auto s) { monitor->setShortcuts(s, std::nullopt, TriggerMode::hold); }},
        {"secondary", [&](auto s) { monitor->setShortcuts(std::nullopt, s, TriggerMode::hold); }},
        {"quick", [&](auto s) { monitor->setQuickShortcut(s); }},
        {"assistant", [&](auto s) { monitor->setAssistantShortcut(s); }},
        {"translation", [&](auto s) { monitor->setTranslationShortcut(s); }},
        {"agent", [&](auto s) { monitor->setAgentShortcut(s); }},
        {"anchor", [&](auto s) { monitor->setFieldShortcut(Field::anchor, s); }},
        {"next", [&](auto s) { monitor->setFieldShortcut(Field::next, s); }},
        {"previous", [&](auto s) { monitor->setFieldShortcut(Field::previous, s); }},
    };
    auto tapKey = [&](std::uint16_t code) {
        down(code, key::control);
        up(code, key::control);
        return delivered().size();
    };
    constexpr std::uint16_t kFarCode = 300;
    for (const auto& [name, set] : slots) {
        std::optional<std::uint16_t> before;
        for (const std::uint16_t code : {key::a, key::f5, kFarCode}) {
            set(keyShortcut(code, key::control));
            scheduler().settle();
            EXPECT_EQ(tapKey(code), 0u) << name << " on " << code << " is swallowed";
            if (before) {
                EXPECT_EQ(tapKey(*before), 2u) << name << " left " << *before;
            }
            before = code;
        }
        // The key path still holds the copy with the shortcut when its key comes.
        set(std::nullopt);
        scheduler().settle();
        EXPECT_EQ(tapKey(kFarCode), 2u) << name << " removed";
        EXPECT_EQ(tapKey(key::a), 2u) << name << " removed";
        take();
    }
}

} // namespace zv::test
