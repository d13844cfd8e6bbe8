// Presses and releases of the dictation shortcuts under hold, toggle and hybrid; recordings ended
// elsewhere; chords of a held dictation key with the assistant shortcut.

#include "foundation/Latch.h"
#include "hotkeys/HotkeyFixture.h"

namespace zv::test {

namespace detail_TriggerTest {
struct ModeCase {
    const char* name;
    TriggerMode mode;
    // p = press, r = release of the primary key (Command-D); P/R = the secondary key (Command-E);
    // a digit = wait that many tenths of a second.
    const char* script;
    std::vector<const char*> expected;
};
} // namespace detail_TriggerTest

class TriggerModes : public HotkeyFixture,
                     public ::testing::WithParamInterface<detail_TriggerTest::ModeCase> {};

TEST_P(TriggerModes, ScriptGivesCallbacks) {
    const auto& c = GetParam();
    monitor->setShortcuts(keyShortcut(key::d, key::command), keyShortcut(14, key::command), c.mode);
    ASSERT_TRUE(monitor->install());
    scheduler().settle();
    for (const char* step = c.script; *step; ++step) {
        switch (*step) {
        case 'p':
            down(key::d, key::command);
            break;
        case 'r':
            up(key::d, key::command);
            break;
        case 'P':
            down(14, key::command);
            break;
        case 'R':
            up(14, key::command);
            break;
        default:
            wait((*step - '0') / 10.0);
        }
    }
    QStringList expected;
    for (const char* e : c.expected)
        expected << QString::fromUtf8(e);
    EXPECT_EQ(take(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriggerModes,
    ::testing::Values(
        detail_TriggerTest::ModeCase{
            "hybridTapLatches", TriggerMode::hybrid, "p2r5p1r", {"press 1", "release"}},
        detail_TriggerTest::ModeCase{"hybridHoldTalks", TriggerMode::hybrid, "p3r", {"press 1", "release"}},
        detail_TriggerTest::ModeCase{"hybridTapStaysOpen", TriggerMode::hybrid, "p2r9", {"press 1"}},
        detail_TriggerTest::ModeCase{
            "toggleIgnoresReleases", TriggerMode::toggle, "p3r2p3r", {"press 1", "release"}},
        detail_TriggerTest::ModeCase{
            "holdIgnoresSecondKey", TriggerMode::hold, "pPRr", {"press 1", "release"}},
        detail_TriggerTest::ModeCase{"holdReleaseWithoutRecording", TriggerMode::hold, "r", {}}),
    [](const auto& info) { return std::string(info.param.name); });

using TriggerTimes = HotkeyFixture;

// Under hybrid a tap keeps the dictation open and a hold ends it at the release, told apart by the
// time between the key's events, not by when the tap thread got to them: on a busy machine the
// release of a tap may be handled long after it happened.
TEST_F(TriggerTimes, AReleaseHandledLateIsStillATap) {
    struct Case {
        const char* name;
        bool fn;
        double releasedAfter; // seconds after the press, as the events tell
        std::vector<const char*> expected;
    };
    const Case cases[] = {{"Fn tapped", true, 0.05, {"press"}},
                          {"Fn held", true, 0.4, {"press", "release"}},
                          {"Command-D tapped", false, 0.05, {"press"}}};
    // The calls without the recordings' numbers.
    auto calls = [&] {
        QStringList out = take();
        for (QString& call : out)
            call = call.section(QLatin1Char(' '), 0, 0);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        monitor->uninstall();
        scheduler().settle();
        install(TriggerMode::hybrid, c.fn ? fnChord() : keyShortcut(key::d, key::command));
        const double pressed = std::chrono::duration<double>(scheduler().clock().continuous()).count();
        TapEvent press;
        press.type = c.fn ? TapEvent::Type::flagsChanged : TapEvent::Type::keyDown;
        press.keyCode = c.fn ? 63 : key::d;
        press.flags = c.fn ? key::fn : key::command;
        press.happenedAt = pressed;
        send(press);
        wait(0.4); // the tap thread gets to the release only now
        TapEvent release = press;
        release.type = c.fn ? TapEvent::Type::flagsChanged : TapEvent::Type::keyUp;
        release.flags = c.fn ? 0 : key::command;
        release.happenedAt = pressed + c.releasedAfter;
        send(release);
        QStringList expected;
        for (const char* e : c.expected)
            expected << QString::fromUtf8(e);
        EXPECT_EQ(calls(), expected);
        if (expected.size() == 1) { // ended by the next tap
            press.happenedAt = release.happenedAt = 0;
            send(press);
            send(release);
            EXPECT_EQ(calls(), S({"release"}));
        }
    }
}

using TriggerTokens = HotkeyFixture;

TEST_F(TriggerTokens, RecordingsEndedElsewhereAreForgottenOnlyForTheirToken) {
    install(TriggerMode::toggle);
    down(key::d, key::command);
    up(key::d, key::command);
    monitor->noteExternalEnd(1);
    scheduler().settle();
    down(key::d, key::command); // a new recording, not a stop
    up(key::d, key::command);
    monitor->noteExternalEnd(1); // older token: the running recording stays
    scheduler().settle();
    down(key::d, key::command);
    EXPECT_EQ(take(), S({"press 1", "press 2", "release"}));
}

TEST_F(TriggerTokens, AnEndReportedBeforeTheTapAppliedItIsSeenByTheNextPress) {
    install(TriggerMode::toggle);
    down(key::d, key::command);
    up(key::d, key::command);
    // The press is queued on the tap thread before the end reported on the main thread is.
    auto gate = std::make_shared<Latch>();
    monitor->performOnTapThread(
        [gate](GlobalHotkeyMonitor::TapRun&) { Scheduler::current().wait(*gate, std::chrono::seconds(5)); });
    TapEvent press;
    press.type = TapEvent::Type::keyDown;
    press.keyCode = key::d;
    press.flags = key::command;
    tap->inject(press);
    monitor->noteExternalEnd();
    gate->countDown();
    scheduler().settle();
    EXPECT_EQ(take(), S({"press 1", "press 2"}));
}

using Chords = HotkeyFixture;

namespace detail_TriggerTest {
struct ChordAnswer {
    bool accepted;
    double heldFor;
    std::vector<const char*> afterAnswer;
};
} // namespace detail_TriggerTest

TEST_F(Chords, ReleaseOfTheOwnerWaitsForTheAnswer) {
    for (const auto& c : {detail_TriggerTest::ChordAnswer{false, 0.5, {"release"}},
                          detail_TriggerTest::ChordAnswer{true, 0.5, {"chord 4 0.50"}},
                          detail_TriggerTest::ChordAnswer{true, 0.1, {}}}) {
        SCOPED_TRACE(c.heldFor);
        monitor->uninstall();
        install(TriggerMode::hold);
        monitor->setAssistantShortcut(keyShortcut(key::space, key::control));
        take(); // a tap start ends the recording an earlier round left running
        down(key::d, key::command);
        down(key::space, key::command | key::control); // does not match: Command differs
        down(key::space, key::control);
        EXPECT_EQ(take(),
                  S({"press 1", "assistant"})
                      .replaceInStrings(QStringLiteral("1"), QString::number(monitor->recordingToken())));
        up(key::space, key::control);
        wait(c.heldFor);
        up(key::d, key::command);
        EXPECT_TRUE(take().isEmpty()) << "the owner's release waits for the controller";
        monitor->resolveChordOwnership(c.accepted, 4, false);
        scheduler().settle();
        QStringList expected;
        for (const char* e : c.afterAnswer)
            expected << QString::fromUtf8(e);
        EXPECT_EQ(take(), expected);
    }
}

TEST_F(Chords, AcceptedOwnerReportsItsHeldReleaseAndKeepsRecording) {
    install(TriggerMode::hold);
    monitor->setAssistantShortcut(keyShortcut(key::space, key::control));
    scheduler().settle();
    down(key::d, key::command);
    down(key::space, key::control);
    monitor->resolveChordOwnership(true, 9, false);
    scheduler().settle();
    wait(0.4);
    up(key::d, key::command);
    EXPECT_EQ(take(), S({"press 1", "assistant", "chord 9 0.40"}));
    monitor->noteExternalEnd(1);
    scheduler().settle();
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(Chords, UnownedAssistantPressReportsItsGripWhenHeldLongEnough) {
    install(TriggerMode::hold);
    monitor->setAssistantShortcut(keyShortcut(key::space, key::control));
    scheduler().settle();
    for (double held : {0.5, 0.1}) {
        down(key::space, key::control);
        monitor->resolveChordOwnership(true, 7, false);
        scheduler().settle();
        wait(held);
        up(key::space, key::control);
    }
    EXPECT_EQ(take(), S({"assistant", "chord 7 0.50", "assistant"}));
}

TEST_F(Chords, FnChordOverAHeldFnDictationKeyIsOwnedByIt) {
    install(TriggerMode::hold, fnChord());
    monitor->setAssistantShortcut(fnChord(key::shift));
    scheduler().settle();
    fnDown();
    flags(56, key::fn | key::shift | 0x2);
    EXPECT_EQ(take(), S({"press 1", "assistant"}));
    flags(56, key::fn);
    fnUp();
    monitor->resolveChordOwnership(false, std::nullopt, false);
    scheduler().settle();
    EXPECT_EQ(take(), S({"release"}));
}

TEST_F(Chords, DiscardActsOnceForTheRunningToken) {
    install(TriggerMode::hybrid, fnChord());
    fnDown();
    down(key::a); // an Fn+A combination within the tap threshold
    down(key::a, 0, true);
    fnUp();
    EXPECT_EQ(take(), S({"press 1", "discard 1"}));
}

} // namespace zv::test
