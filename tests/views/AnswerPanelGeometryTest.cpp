#include "views/assistant/AnswerPanelGeometry.h"

#include <gtest/gtest.h>

namespace zv::test {

// y-up visible frames: a 1440 × 1000 main screen and a second one to its right.
const QRectF kMain(0, 0, 1440, 1000);
const QRectF kSecond(1440, 0, 1920, 1080);

TEST(AnswerPanelGeometry, FirstPlacementHeightsAndSavedPlaces) {
    struct Case {
        const char* name;
        AnswerPanelPlacement in;
        QRectF frame;
    };
    auto base = [](double content) {
        AnswerPanelPlacement p;
        p.screens = {kMain, kSecond};
        p.currentScreen = kMain;
        p.contentHeight = content;
        return p;
    };
    auto with = [&](double content, auto change) {
        AnswerPanelPlacement p = base(content);
        change(p);
        return p;
    };
    const Case cases[] = {
        {"default place, minimum height", base(150), QRectF(996, 776, 420, 200)},
        {"tall content stops at 70 %", base(900), QRectF(996, 276, 420, 700)},
        {"grows down from the same top", base(300), QRectF(996, 676, 420, 300)},
        {"beside a panel in the default place",
         with(200, [](auto& p) { p.otherPanels = {QRectF(996, 500, 420, 476)}; }),
         QRectF(564, 776, 420, 200)},
        {"beside it, no room: 24 pt from the left",
         with(200, [](auto& p) { p.otherPanels = {QRectF(100, 500, 1316, 476)}; }),
         QRectF(24, 776, 420, 200)},
        {"a panel elsewhere is not in the way",
         with(200, [](auto& p) { p.otherPanels = {QRectF(900, 500, 420, 476)}; }),
         QRectF(996, 776, 420, 200)},
        {"saved place", with(200, [](auto& p) { p.savedTopLeft = QPointF(100, 900); }),
         QRectF(100, 700, 420, 200)},
        {"saved place clamped into the frame",
         with(200, [](auto& p) { p.savedTopLeft = QPointF(1300, 150); }), QRectF(1020, 0, 420, 200)},
        {"saved place on the second screen", with(200, [](auto& p) { p.savedTopLeft = QPointF(2000, 1000); }),
         QRectF(2000, 800, 420, 200)},
        {"saved place on a screen that is gone",
         with(200, [](auto& p) { p.savedTopLeft = QPointF(5000, 500); }), QRectF(996, 776, 420, 200)},
        {"after the first placement the top stays 24 pt down",
         with(400,
              [](auto& p) {
                  p.didInitialLayout = true;
                  p.panelMinX = 1200;
              }),
         QRectF(996, 576, 420, 400)},
        {"after the first placement x follows the panel",
         with(200,
              [](auto& p) {
                  p.didInitialLayout = true;
                  p.panelMinX = 300;
              }),
         QRectF(300, 776, 420, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = answerPanelFrame(c.in);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->frame, c.frame);
        EXPECT_EQ(frame->topLeft, QPointF(c.frame.left(), c.frame.bottom()));
    }
    AnswerPanelPlacement none;
    EXPECT_FALSE(answerPanelFrame(none));
}

TEST(AnswerPanelGeometry, OnlyAMoveOfTwelvePointsIsRemembered) {
    const QPointF placed(996, 976);
    EXPECT_TRUE(answerPanelMoveIsSaved(placed, std::nullopt));
    EXPECT_FALSE(answerPanelMoveIsSaved(placed + QPointF(5, -5), placed));
    EXPECT_FALSE(answerPanelMoveIsSaved(placed + QPointF(11.9, 0), placed));
    EXPECT_TRUE(answerPanelMoveIsSaved(placed + QPointF(12, 0), placed));
    EXPECT_TRUE(answerPanelMoveIsSaved(placed + QPointF(0, -12), placed));
}

TEST(AnswerPanelGeometry, FlippingBetweenYUpAndQt) {
    EXPECT_EQ(flippedRect(QRectF(996, 776, 420, 200), 1000), QRectF(996, 24, 420, 200));
    EXPECT_EQ(flippedRect(flippedRect(QRectF(3, 4, 5, 6), 900), 900), QRectF(3, 4, 5, 6));
}

} // namespace zv::test
