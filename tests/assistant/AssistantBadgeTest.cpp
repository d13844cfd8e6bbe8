#include "assistant/AssistantCursor.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

using namespace std::chrono_literals;
using AssistantCursorRules::Screen;
using State = AssistantCursorState;

// A 1440 × 900 screen (menu bar 25 pt, so its visible frame ends at 875, y-up) and one to its right.
const std::vector<Screen> kScreens{{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
                                   {QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)}};

AssistantCaretPoint caretAt(double x, double y, double h = 18) {
    AssistantCaretPoint p;
    p.caret = AXRect{AXPoint{x, y}, AXSize{0, h}};
    return p;
}

TEST(AssistantBadge, PlaceBesideTheCaret) {
    struct Case {
        const char* name;
        AssistantCaretPoint point;
        std::optional<AssistantCursorRules::Place> place;
    };
    AssistantCaretPoint singleLine;
    singleLine.fieldFrame = AXRect{AXPoint{200, 300}, AXSize{400, 24}};
    singleLine.singleLine = true;
    AssistantCaretPoint multiLine = singleLine;
    multiLine.singleLine = false;
    const Case cases[] = {
        // Caret top at y 300 (y-down), 18 high: y-up bottom 582; capsule top 7 pt below it.
        {"below the caret", caretAt(500, 300),
         AssistantCursorRules::Place{QRectF(444, 582 - 7 + 40 - 114, 340, 114), false}},
        // 20 pt above the bottom of the visible frame: above the caret.
        {"above near the bottom", caretAt(500, 862),
         AssistantCursorRules::Place{QRectF(444, 20 + 18 + 7 - 40, 340, 114), true}},
        {"left edge", caretAt(5, 300), AssistantCursorRules::Place{QRectF(0, 501, 340, 114), false}},
        {"right edge", caretAt(1430, 300), AssistantCursorRules::Place{QRectF(1100, 501, 340, 114), false}},
        {"single-line field without caret", singleLine,
         AssistantCursorRules::Place{QRectF(148, 576 - 7 + 40 - 114, 340, 114), false}},
        {"multi-line field without caret", multiLine, std::nullopt},
        {"outside every screen", caretAt(-500, 300), std::nullopt},
        {"zero height", caretAt(500, 300, 0), std::nullopt},
        {"second screen", caretAt(2000, 300),
         AssistantCursorRules::Place{QRectF(1944, 501, 340, 114), false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssistantCursorRules::caretFrame(c.point, kScreens), c.place);
    }
    EXPECT_FALSE(AssistantCursorRules::caretFrame(caretAt(500, 300), {}));
    EXPECT_EQ(AssistantCursorRules::centredFrame(QRectF(0, 0, 1440, 875)), QRectF(550, 16, 340, 114));
}

class AssistantBadgePresenter : public ::testing::Test {
protected:
    AssistantBadgePresenter() {
        badge.setScreens(&screens);
        QObject::connect(&badge, &AssistantCursorPresenter::hiddenByScreenChange,
                         [this] { ++screensChanged; });
    }
    struct Screens final : AssistantScreens {
        std::vector<Screen> all = kScreens;
        std::optional<QRectF> underMouse = kScreens[0].visible;
        std::vector<Screen> screens() const override { return all; }
        std::optional<QRectF> screenUnderMouse() const override { return underMouse; }
    };
    Screens screens;
    AssistantCursorPresenter badge;
    int screensChanged = 0;
};

TEST_F(AssistantBadgePresenter, ResultFlashesAndFadesOut) {
    EXPECT_FALSE(badge.showAtCaret(caretAt(-500, 300), State::listening, nullptr));
    EXPECT_FALSE(badge.panelShown);
    badge.setState(State::thinking);
    EXPECT_EQ(badge.state, State::listening); // hidden: no change

    ASSERT_TRUE(badge.showAtCaret(caretAt(500, 300), State::listening, nullptr));
    EXPECT_TRUE(badge.visible);
    EXPECT_EQ(badge.label(), QStringLiteral("Hört zu"));
    badge.setState(State::thinking);
    EXPECT_EQ(badge.label(), QStringLiteral("Denkt nach …"));
    badge.showOutcome(State::inserted, caretAt(500, 862));
    EXPECT_TRUE(badge.above);
    EXPECT_EQ(badge.state, State::inserted);
    scheduler().advance(1999ms);
    EXPECT_TRUE(badge.visible);
    scheduler().advance(1ms);
    EXPECT_FALSE(badge.visible);
    EXPECT_TRUE(badge.panelShown); // fading
    scheduler().advance(250ms);
    EXPECT_FALSE(badge.panelShown);

    // Without a caret while not centred: hidden at once (animated).
    ASSERT_TRUE(badge.showAtCaret(caretAt(500, 300), State::thinking, nullptr));
    badge.showOutcome(State::replaced, std::nullopt);
    EXPECT_FALSE(badge.visible);
    EXPECT_EQ(badge.state, State::thinking);
}

TEST_F(AssistantBadgePresenter, ShowingDuringTheFadeKeepsThePanel) {
    ASSERT_TRUE(badge.showAtCaret(caretAt(500, 300), State::listening, nullptr));
    badge.hide(true);
    scheduler().advance(100ms);
    ASSERT_TRUE(badge.showAtCaret(caretAt(500, 300), State::listening, nullptr));
    scheduler().advance(1s);
    EXPECT_TRUE(badge.panelShown);
    EXPECT_TRUE(badge.visible);
}

TEST_F(AssistantBadgePresenter, CentredBadgeReservesTheBottomAndIgnoresTheCaretOnResult) {
    EXPECT_EQ(badge.reservedBottomHeight(), 0);
    ASSERT_TRUE(badge.showAtScreenBottom(State::listening, nullptr));
    EXPECT_TRUE(badge.centered);
    EXPECT_EQ(badge.frame, QRectF(550, 16, 340, 114));
    EXPECT_EQ(badge.reservedBottomHeight(), 130);
    badge.showOutcome(State::inserted, std::nullopt);
    EXPECT_TRUE(badge.visible);
    EXPECT_EQ(badge.frame, QRectF(550, 16, 340, 114));
    scheduler().advance(2s);
    EXPECT_FALSE(badge.visible);
    EXPECT_EQ(badge.reservedBottomHeight(), 0); // while fading

    screens.underMouse.reset();
    screens.all.clear();
    EXPECT_FALSE(badge.showAtScreenBottom(State::listening, nullptr));
}

TEST_F(AssistantBadgePresenter, AScreenChangeHidesAShownBadgeAndTellsItsOwner) {
    badge.screensChanged();
    EXPECT_EQ(screensChanged, 0);
    ASSERT_TRUE(badge.showAtCaret(caretAt(500, 300), State::listening, nullptr));
    badge.screensChanged();
    EXPECT_EQ(screensChanged, 1);
    EXPECT_FALSE(badge.visible);
    EXPECT_FALSE(badge.panelShown);
}

} // namespace zv::test
