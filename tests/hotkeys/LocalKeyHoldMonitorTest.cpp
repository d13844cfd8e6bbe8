// The dictation key inside our own windows: one shortcut, reported as press and release.

#include "hotkeys/LocalKeyHoldMonitor.h"
#include "hotkeys/HotkeyFixture.h"
#include "support/KeyCaptureFake.h"

namespace zv::test {

class LocalKeyHold : public ::testing::Test {
protected:
    void SetUp() override {
        QObject::connect(monitor.get(), &LocalKeyHoldMonitor::pressed,
                         [this] { calls << QStringLiteral("press"); });
        QObject::connect(monitor.get(), &LocalKeyHoldMonitor::released,
                         [this] { calls << QStringLiteral("release"); });
        monitor->start(keys);
    }
    bool event(TapEvent::Type type, std::uint16_t code, std::uint64_t flags, bool repeat = false) {
        TapEvent e;
        e.type = type;
        e.keyCode = code;
        e.flags = flags;
        e.autorepeat = repeat;
        return keys.handler && keys.handler->captureKey(e);
    }
    bool down(std::uint16_t code, std::uint64_t flags = 0, bool repeat = false) {
        return event(TapEvent::Type::keyDown, code, flags, repeat);
    }
    bool up(std::uint16_t code) { return event(TapEvent::Type::keyUp, code, 0); }
    bool mods(std::uint16_t code, std::uint64_t flags) {
        return event(TapEvent::Type::flagsChanged, code, flags);
    }

    KeyCaptureFake keys;
    std::shared_ptr<LocalKeyHoldMonitor> monitor = LocalKeyHoldMonitor::create();
    QStringList calls;
};

TEST_F(LocalKeyHold, KeyShortcutIsConsumedAndReportedOnceHoweverLongHeld) {
    monitor->setShortcut(keyShortcut(key::d, key::command));
    EXPECT_TRUE(down(key::d, key::command | key::capsLock));
    EXPECT_TRUE(down(key::d, key::command, true));
    EXPECT_TRUE(up(key::d));
    EXPECT_FALSE(up(key::d));
    EXPECT_FALSE(down(key::d, key::command | key::option));
    EXPECT_EQ(calls, S({"press", "release"}));
}

TEST_F(LocalKeyHold, ArrowShortcutComparesFnUnlikeTheGlobalTap) {
    monitor->setShortcut(
        DictationShortcut{key::rightArrow, key::control | key::fn, false, QStringLiteral("→")});
    EXPECT_FALSE(down(key::rightArrow, key::control));
    EXPECT_TRUE(down(key::rightArrow, key::control | key::fn));
    EXPECT_EQ(calls, S({"press"}));
}

TEST_F(LocalKeyHold, SoloAndFnShortcutsFollowModifierChangesWithoutConsuming) {
    monitor->setShortcut(keyShortcut(key::rightShift));
    EXPECT_FALSE(mods(key::leftShift, key::shift | 0x2));
    EXPECT_FALSE(mods(key::leftShift, 0));
    EXPECT_FALSE(mods(key::rightShift, key::shift | 0x4));
    EXPECT_FALSE(mods(key::rightShift, 0));
    monitor->setShortcut(fnChord());
    EXPECT_FALSE(mods(63, key::fn));
    EXPECT_FALSE(mods(63, 0));
    monitor->setShortcut(fnChord(key::shift)); // other Fn chords are not watched
    EXPECT_FALSE(mods(63, key::fn | key::shift));
    EXPECT_EQ(calls, S({"press", "release", "press", "release"}));
}

TEST_F(LocalKeyHold, ChangingTheShortcutForgetsSilentlyAndStopReleasesOnce) {
    monitor->setShortcut(keyShortcut(key::d, key::command));
    down(key::d, key::command);
    monitor->setShortcut(keyShortcut(key::a, key::command));
    EXPECT_EQ(calls, S({"press"}));
    down(key::a, key::command);
    monitor->stop();
    monitor->stop();
    EXPECT_FALSE(keys.handler);
    EXPECT_EQ(calls, S({"press", "press", "release"}));
}

} // namespace zv::test
