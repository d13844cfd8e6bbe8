// Right-hand Shift, Command or Control pressed alone as a shortcut, and everything that makes such a
// press ordinary typing or clicking instead.

#include "hotkeys/HotkeyFixture.h"

namespace zv::test {

namespace detail_SoloKeyTest {
constexpr std::uint64_t rightCommandDown = key::command | 0x10;
constexpr std::uint64_t rightShiftDown = key::shift | 0x4;
constexpr std::uint64_t rightControlDown = key::control | 0x2000;
} // namespace detail_SoloKeyTest

class SoloKeys : public HotkeyFixture {
protected:
    void rightCommand(bool down) {
        flags(key::rightCommand, down ? detail_SoloKeyTest::rightCommandDown : 0);
    }
};

TEST_F(SoloKeys, HeldPressStartsLateButDatedBackAndTypingDiscardsIt) {
    install(TriggerMode::hold, keyShortcut(key::rightCommand));
    rightCommand(true);
    wait(0.2);
    EXPECT_TRUE(take().isEmpty());
    wait(0.1);
    EXPECT_EQ(take(), S({"press 1"}));
    down(key::c, detail_SoloKeyTest::rightCommandDown); // Command-C: it was a shortcut of its own
    wait(0.7);
    rightCommand(false);
    EXPECT_EQ(take(), S({"discard 1"}));
    EXPECT_TRUE(tap->keyGrabs().empty()) << "solo keys are never held back";
}

TEST_F(SoloKeys, ModesDecideWhatATapAndAHoldDo) {
    struct Case {
        TriggerMode mode;
        double held;
        std::vector<const char*> expected;
    };
    for (const auto& c :
         {Case{TriggerMode::hold, 0.1, {}}, Case{TriggerMode::hold, 0.5, {"press", "release"}},
          Case{TriggerMode::hybrid, 0.1, {"press"}}, Case{TriggerMode::hybrid, 0.5, {"press", "release"}},
          Case{TriggerMode::toggle, 0.5, {"press"}}}) {
        monitor->uninstall();
        install(c.mode, keyShortcut(key::rightCommand));
        take();
        rightCommand(true);
        wait(c.held);
        rightCommand(false);
        QStringList expected;
        for (const char* e : c.expected)
            expected << (QString::fromUtf8(e) == QStringLiteral("press")
                             ? QStringLiteral("press %1").arg(monitor->recordingToken())
                             : QString::fromUtf8(e));
        EXPECT_EQ(take(), expected) << int(c.mode) << " " << c.held;
    }
}

TEST_F(SoloKeys, OtherModifiersHeldKeysAndButtonsPreventAPress) {
    install(TriggerMode::toggle, keyShortcut(key::rightShift));
    flags(key::rightShift, key::shift | 0x2 | 0x4); // left Shift already down
    flags(key::rightShift, 0);
    flags(58, key::option | 0x40); // right Option is never a solo key
    flags(58, 0);
    tap->setMouseButtonDown(true);
    flags(key::rightShift, detail_SoloKeyTest::rightShiftDown);
    flags(key::rightShift, 0);
    tap->setMouseButtonDown(false);
    // A key held 5 s blocks; one whose key-up got lost 40 s ago does not.
    down(key::a);
    wait(5);
    flags(key::rightShift, detail_SoloKeyTest::rightShiftDown);
    flags(key::rightShift, 0);
    EXPECT_TRUE(take().isEmpty());
    wait(35);
    flags(key::rightShift, detail_SoloKeyTest::rightShiftDown);
    flags(key::rightShift, 0);
    EXPECT_EQ(take(), S({"press 1"}));
}

// Each key blocks until its own key-up, and a key that goes down again counts from then.
TEST_F(SoloKeys, HeldKeysBlockUntilTheirOwnKeyUp) {
    install(TriggerMode::toggle, keyShortcut(key::rightShift));
    auto solo = [this] {
        flags(key::rightShift, detail_SoloKeyTest::rightShiftDown);
        flags(key::rightShift, 0);
        return !take().isEmpty();
    };
    constexpr std::uint16_t s = 1;
    down(key::a);
    down(s);
    down(key::d);
    up(key::a);
    EXPECT_FALSE(solo()) << "s and d are still down";
    up(key::d);
    EXPECT_FALSE(solo()) << "s is still down";
    up(s);
    EXPECT_TRUE(solo());
    EXPECT_TRUE(solo()) << "the second tap stops";

    down(key::a); // its key-up gets lost
    wait(35);
    down(key::a);
    wait(5);
    EXPECT_FALSE(solo()) << "a went down again 5 s ago";
}

TEST_F(SoloKeys, ClicksAndScrollsDuringThePressCancelIt) {
    install(TriggerMode::toggle, keyShortcut(key::rightControl));
    flags(key::rightControl, detail_SoloKeyTest::rightControlDown);
    tap->click();
    flags(key::rightControl, 0);
    flags(key::rightControl, detail_SoloKeyTest::rightControlDown);
    tap->scroll();
    flags(key::rightControl, 0);
    EXPECT_TRUE(take().isEmpty());

    // Scrolling that was still coasting at the press is not interference until it has settled.
    tap->scroll();
    wait(0.05);
    flags(key::rightControl, detail_SoloKeyTest::rightControlDown);
    tap->scroll();
    wait(0.2);
    flags(key::rightControl, 0);
    EXPECT_EQ(take(), S({"press 1"}));
    tap->scroll();
    wait(0.05);
    flags(key::rightControl, detail_SoloKeyTest::rightControlDown);
    wait(0.2);
    tap->scroll();
    flags(key::rightControl, 0);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(SoloKeys, LateHoldDecisionOfAnEarlierPressDoesNothing) {
    install(TriggerMode::hold, keyShortcut(key::rightCommand));
    rightCommand(true);
    wait(0.1);
    rightCommand(false);
    wait(0.1);
    rightCommand(true); // its own decision comes at 0.45 s; the first press's would have been at 0.25 s
    wait(0.1);
    EXPECT_TRUE(take().isEmpty());
    wait(0.2);
    EXPECT_EQ(take(), S({"press 1"}));
}

TEST_F(SoloKeys, SoloAssistantFiresAtReleaseAndNeverOwnsOrHoldsAChord) {
    install(TriggerMode::hold, keyShortcut(key::rightCommand));
    monitor->setAssistantShortcut(keyShortcut(key::rightShift));
    monitor->setFieldShortcut(GlobalHotkeyMonitor::FieldKey::next, keyShortcut(key::rightControl));
    scheduler().settle();
    flags(key::rightShift, detail_SoloKeyTest::rightShiftDown);
    EXPECT_TRUE(take().isEmpty());
    monitor->resolveChordOwnership(true, 5, false);
    wait(1);
    flags(key::rightShift, 0);
    monitor->resolveChordOwnership(true, 5, false);
    scheduler().settle();
    flags(key::rightControl, detail_SoloKeyTest::rightControlDown);
    flags(key::rightControl, 0);
    EXPECT_EQ(take(), S({"assistant", "field 1"}));

    // A held solo dictation key does not own a chord: the assistant press keeps its own time.
    monitor->setAssistantShortcut(keyShortcut(key::space, key::control | key::command));
    scheduler().settle();
    rightCommand(true);
    wait(0.3);
    flags(key::rightCommand, detail_SoloKeyTest::rightCommandDown | key::control | 0x1);
    down(key::space, detail_SoloKeyTest::rightCommandDown | key::control);
    monitor->resolveChordOwnership(true, 6, false);
    scheduler().settle();
    wait(0.5);
    up(key::space, key::control);
    // The other key ends the solo press (its recording is thrown away); the assistant keeps its grip.
    EXPECT_EQ(take(), S({"press 1", "assistant", "discard 1", "chord 6 0.50"}));
}

} // namespace zv::test
