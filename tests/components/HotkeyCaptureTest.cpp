// Recording a shortcut from key-tap records: what is taken, what is refused and how recording ends.

#include "components/HotkeyCaptureController.h"
#include "components/WindowKeyTap.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace zv::test {

using std::chrono::milliseconds;
using Conflict = DictationShortcut::Conflict;

// Our windows' keyboard as X would deliver it: keys by X keycode, the pointer by hand.
class CaptureFixture : public ::testing::Test {
public:
    static constexpr std::uint8_t kMenu = 135, kShiftL = 50, kShiftR = 62, kSuperR = 134, kSuperL = 133;
    static constexpr std::uint8_t kControlL = 37, kControlR = 105, kAltL = 64, kSpace = 65, kA = 38, kK = 45,
                                  kEscape = 9;
    static constexpr std::uint8_t kF5 = 71;
    static constexpr unsigned kLockMask = 0x2;

    void SetUp() override {
        QObject::connect(&controller, &HotkeyCaptureController::captured,
                         [this](const DictationShortcut& s) { captured.push_back(s); });
        controller.setConflictCheck(&takenCheck);
    }
    // X names in each event's state the modifiers held before it.
    static unsigned xModifierMask(std::uint8_t key) {
        switch (key) {
        case kShiftL:
        case kShiftR:
            return 0x1;
        case kControlL:
        case kControlR:
            return 0x4;
        case kAltL:
            return 0x8;
        case kSuperL:
        case kSuperR:
            return 0x40;
        default:
            return 0;
        }
    }
    unsigned heldState() const {
        unsigned state = 0;
        for (std::uint8_t key : held)
            state |= xModifierMask(key);
        return state;
    }
    bool down(std::uint8_t key, unsigned state = 0) {
        state |= heldState();
        if (xModifierMask(key))
            held.insert(key);
        return tap.handleKey(key, true, false, state);
    }
    bool up(std::uint8_t key, unsigned state = 0) {
        state |= heldState();
        held.erase(key);
        return tap.handleKey(key, false, false, state);
    }
    void press(std::uint8_t key) {
        down(key);
        up(key);
    }

    std::set<std::uint8_t> held;
    WindowKeyTap tap;
    HotkeyCaptureController controller{tap};
    std::vector<DictationShortcut> captured;
    DictationShortcut taken;
    Conflict takenConflict = Conflict::duplicate;
    // `taken` collides, as `takenConflict`.
    struct TakenCheck final : ShortcutConflictCheck {
        const CaptureFixture& fixture;
        explicit TakenCheck(const CaptureFixture& f) : fixture(f) {}
        std::optional<Conflict> conflictOf(const DictationShortcut& s) const override {
            return s == fixture.taken ? std::optional(fixture.takenConflict) : std::nullopt;
        }
    } takenCheck{*this};
};

TEST_F(CaptureFixture, FnAloneAndFnChordsAreTakenWhenFnGoesUp) {
    controller.start();
    down(kMenu);
    EXPECT_TRUE(captured.empty());
    up(kMenu);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], (DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")}));
    EXPECT_FALSE(controller.isRecording());

    // Fn↓ ⇧↓ ⇧↑ Fn↑ and ⇧↓ Fn↓ Fn↑ both give fn⇧: the chord only grows.
    for (const std::vector<std::pair<std::uint8_t, bool>>& steps :
         {std::vector<std::pair<std::uint8_t, bool>>{
              {kMenu, true}, {kShiftL, true}, {kShiftL, false}, {kMenu, false}},
          std::vector<std::pair<std::uint8_t, bool>>{{kShiftL, true}, {kMenu, true}, {kMenu, false}}}) {
        captured.clear();
        controller.start();
        for (auto [key, isDown] : steps)
            isDown ? down(key) : up(key);
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].modifiers, 0x820000u);
        EXPECT_EQ(captured[0].display, QStringLiteral("fn⇧"));
        EXPECT_FALSE(captured[0].keyCode);
        up(kShiftL);
    }
}

TEST_F(CaptureFixture, FnWithAKeyIsTakenOnTheKeyDown) {
    controller.start();
    down(kMenu);
    EXPECT_TRUE(down(kSpace)) << "the key reaches no window";
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], (DictationShortcut{49, 0x800000, true, QStringLiteral("fnSpace")}));
    EXPECT_FALSE(up(kSpace)) << "key-ups are never consumed";
    up(kMenu);
    EXPECT_EQ(captured.size(), 1u) << "Fn's release adds nothing";
}

TEST_F(CaptureFixture, AnFnHeldBeforeRecordingYieldsNothing) {
    down(kMenu);
    controller.start();
    up(kMenu);
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(controller.isRecording());
}

TEST_F(CaptureFixture, ARightModifierAloneIsTakenOnItsRelease) {
    controller.start();
    down(kSuperR);
    EXPECT_TRUE(captured.empty());
    up(kSuperR);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].keyCode, std::optional<quint16>(54));
    EXPECT_EQ(captured[0].display, QStringLiteral("⌘ rechts"));

    // Anything in between spoils it silently and recording goes on (Shift-A is refused by itself).
    struct Case {
        const char* name;
        std::function<void(CaptureFixture&)> between;
    };
    const std::vector<Case> spoilers{
        {"click",
         [](CaptureFixture& f) {
             QMouseEvent press(QEvent::MouseButtonPress, {}, {}, {}, Qt::LeftButton, Qt::LeftButton, {});
             QWindow window;
             f.tap.eventFilter(&window, &press);
         }},
        {"scroll",
         [](CaptureFixture& f) {
             QWheelEvent wheel({}, {}, {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QWindow window;
             f.tap.eventFilter(&window, &wheel);
         }},
        {"key", [](CaptureFixture& f) { f.press(kA); }},
        {"modifier", [](CaptureFixture& f) { f.press(kShiftL); }},
    };
    for (const Case& c : spoilers) {
        captured.clear();
        controller.start();
        down(kShiftR);
        c.between(*this);
        up(kShiftR);
        EXPECT_TRUE(captured.empty()) << c.name;
        EXPECT_TRUE(controller.isRecording()) << c.name;
        EXPECT_TRUE(controller.rejectedDisplay().isEmpty() || std::string(c.name) == "key") << c.name;
        controller.stop();
    }

    // The left Shift alone does nothing.
    controller.start();
    press(kShiftL);
    EXPECT_TRUE(captured.empty());
    EXPECT_TRUE(controller.rejectedDisplay().isEmpty());
}

TEST_F(CaptureFixture, ASidelessRightModifierIsRefused) {
    controller.start();
    TapEvent event{.type = TapEvent::Type::flagsChanged, .keyCode = 60, .flags = 0x20000};
    EXPECT_TRUE(controller.handle(event));
    EXPECT_TRUE(controller.rejectedSideless());
    EXPECT_EQ(controller.rejectedDisplay(), QStringLiteral("Umschalt rechts"));
    EXPECT_FALSE(controller.rejectedConflict());
}

TEST_F(CaptureFixture, RefusedKeysShowWhyAndRecordingGoesOn) {
    struct Case {
        std::vector<std::uint8_t> held;
        std::uint8_t key;
        QString rejected; // empty: taken
        unsigned state = 0;
    };
    const std::vector<Case> cases{
        {{}, kA, QStringLiteral("A")},
        {{kShiftL}, kA, QStringLiteral("Umschalt+A")},
        {{}, kF5, QString()},
        {{kMenu}, kF5, QString()},
        {{}, kF5, QString(), kLockMask},
        {{kShiftR}, kA, QStringLiteral("Umschalt+A")},
        {{kAltL, kSuperL}, kK, QString()},
    };
    for (const Case& c : cases) {
        captured.clear();
        controller.start();
        for (auto key : c.held)
            down(key);
        down(c.key, c.state);
        if (c.rejected.isEmpty()) {
            ASSERT_EQ(captured.size(), 1u) << int(c.key);
            EXPECT_FALSE(captured[0].isFnKey) << "F-keys never carry the Fn mark";
        } else {
            EXPECT_TRUE(captured.empty());
            EXPECT_EQ(controller.rejectedDisplay(), c.rejected);
            EXPECT_TRUE(controller.isRecording());
        }
        up(c.key);
        for (auto key : c.held)
            up(key);
        controller.stop();
    }
    controller.start();
    press(kA);
    EXPECT_EQ(controller.rejectedDisplay(), QStringLiteral("A"));
    EXPECT_FALSE(controller.rejectedConflict());
}

TEST_F(CaptureFixture, AConflictIsShownWithItsKind) {
    taken = DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")};
    for (Conflict kind : {Conflict::duplicate, Conflict::fnOverlap}) {
        takenConflict = kind;
        controller.start();
        press(kMenu);
        EXPECT_TRUE(captured.empty());
        EXPECT_EQ(controller.rejectedDisplay(), QStringLiteral("Menü")) << "the Menu key plays Fn";
        EXPECT_EQ(controller.rejectedConflict(), kind);
        controller.stop();
    }
}

TEST_F(CaptureFixture, EscapeEndsWithoutAResultAlsoWithCapsLock) {
    for (unsigned state : {0u, kLockMask}) {
        controller.start();
        EXPECT_TRUE(down(kEscape, state));
        EXPECT_FALSE(controller.isRecording());
        EXPECT_TRUE(captured.empty());
        up(kEscape, state);
    }
    // Command-Escape is an ordinary candidate.
    controller.start();
    down(kSuperL);
    down(kEscape);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].display, QStringLiteral("⌘⎋"));
}

// A modifier let go while another window had the keyboard sends our windows no release; the next
// key's X state tells it is up, so Escape still ends recording and is not taken as ⌥⎋.
TEST_F(CaptureFixture, AModifierLetGoElsewhereIsNoLongerHeld) {
    controller.start();
    down(kAltL);
    held.clear(); // released in another window
    EXPECT_TRUE(down(kEscape));
    EXPECT_FALSE(controller.isRecording());
    EXPECT_TRUE(captured.empty());
    EXPECT_EQ(tap.modifierFlags(), 0u);
    up(kEscape);
}

TEST_F(CaptureFixture, ARejectionEndsRecordingThreeSecondsLaterEachRestarting) {
    controller.start();
    press(kA);
    scheduler().advance(milliseconds(2000));
    EXPECT_TRUE(controller.isRecording());
    press(kA); // a new rejection restarts the 3 s
    scheduler().advance(milliseconds(2999));
    EXPECT_TRUE(controller.isRecording());
    EXPECT_EQ(controller.rejectedDisplay(), QStringLiteral("A"));
    scheduler().advance(milliseconds(1));
    EXPECT_FALSE(controller.isRecording());
    EXPECT_TRUE(controller.rejectedDisplay().isEmpty());

    // An accepted candidate cancels the reset: a later recording is not ended by it.
    controller.start();
    press(kA);
    scheduler().advance(milliseconds(1000));
    press(kF5);
    controller.start();
    scheduler().advance(milliseconds(5000));
    EXPECT_TRUE(controller.isRecording());
}

TEST_F(CaptureFixture, OneRecorderAtATimeAndKeysPassWhenIdle) {
    HotkeyCaptureController second{tap};
    controller.start();
    EXPECT_EQ(HotkeyCaptureController::active(), &controller);
    second.start();
    EXPECT_FALSE(controller.isRecording());
    EXPECT_EQ(HotkeyCaptureController::active(), &second);
    second.stop();
    EXPECT_EQ(HotkeyCaptureController::active(), nullptr);
    EXPECT_FALSE(down(kA)) << "no recorder, nothing consumed";
    up(kA);
}

} // namespace zv::test
