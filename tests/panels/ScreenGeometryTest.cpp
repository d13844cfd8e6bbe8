// The display a panel goes on and the measurement of the recorder's camera housing.

#include "components/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ScreenGeometryTest {

// A 1512 × 982 laptop display with a 200 pt housing of 32 pt, at the origin (y up).
ScreenInfo notched() {
    return {QStringLiteral("laptop"), QRectF(0, 0, 1512, 982),  QRectF(0, 0, 1512, 950), 32,
            QRectF(0, 950, 656, 32),  QRectF(856, 950, 656, 32)};
}
// A 2560 × 1440 display right of it, with a 25 pt menu bar.
ScreenInfo external() {
    return {QStringLiteral("external"),
            QRectF(1512, 0, 2560, 1440),
            QRectF(1512, 0, 2560, 1415),
            0,
            std::nullopt,
            std::nullopt};
}

} // namespace detail_ScreenGeometryTest

using detail_ScreenGeometryTest::external;
using detail_ScreenGeometryTest::notched;

TEST(ScreenChoice, TheRecorderStaysOnTheNotchedDisplayWhileOtherPanelsFollowThePointer) {
    ScreenLayout layout{{external(), notched()}, 0, QPointF(3000, 700)};
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("external"));
    EXPECT_EQ(targetScreen(layout)->name, QStringLiteral("laptop"));

    layout.mouse = QPointF(100, 100);
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("laptop"));
    // The right edge of the laptop belongs to the external display.
    layout.mouse = QPointF(1512, 100);
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("external"));
}

TEST(ScreenChoice, ThePointerInTheTopPixelRowIsOnThatDisplay) {
    // The pointer stands for the pixel below its point: in the top row of a display (y = its top
    // edge, y up) it is on that display, not on the main one; on the bottom edge it is off it.
    ScreenLayout layout{{notched(), external()}, 0, QPointF(3000, 1440)};
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("external"));
    layout.mouse = QPointF(3000, 1);
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("external"));
    layout.mouse = QPointF(3000, 0);
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("laptop")); // off every display: main
}

TEST(ScreenChoice, APointerOffEveryDisplayOrNoHousingFallsBackToTheMainDisplay) {
    ScreenLayout layout{{notched(), external()}, 1, QPointF(1000, 1200)}; // above the laptop
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("external"));

    ScreenInfo plain = notched();
    plain.safeAreaTop = 0;
    layout.screens = {plain, external()};
    EXPECT_EQ(targetScreen(layout)->name, QStringLiteral("external"));

    layout.mainIndex.reset();
    EXPECT_EQ(screenUnderMouse(layout)->name, QStringLiteral("laptop")); // the first display
    EXPECT_FALSE(targetScreen(layout));
    EXPECT_FALSE(screenUnderMouse(ScreenLayout{}));
    EXPECT_FALSE(targetScreen(ScreenLayout{}));
}

TEST(NotchMeasurement, HousingMenuBarAndFallbacks) {
    struct Case {
        const char* name;
        std::optional<ScreenInfo> screen;
        NotchGeometry expected;
    };
    ScreenInfo noAreas = notched();
    noAreas.auxiliaryTopRight.reset();
    ScreenInfo overlapping = notched();
    overlapping.auxiliaryTopRight = QRectF(600, 950, 900, 32);
    ScreenInfo unmeasurable = external();
    unmeasurable.visibleFrame = QRectF(1512, 40, 2560, 1400); // shares its top edge with the frame
    const std::vector<Case> cases = {
        {"housing between the two areas", notched(), {200, 32, true}},
        {"an area missing", noAreas, {180, 32, true}},
        {"areas overlapping", overlapping, {180, 32, true}},
        {"menu bar", external(), {180, 25, false}},
        {"menu bar not measurable", unmeasurable, {180, 24, false}},
        {"no display", std::nullopt, {180, 24, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notchGeometry(c.screen), c.expected) << c.name;
    EXPECT_EQ(NotchGeometry::fallback(), (NotchGeometry{180, 24, false}));
}

TEST(NotchMeasurement, AWindowOriginTurnsIntoTheTopLeftCornerOfQtsCoordinates) {
    // A 620 × 400 panel at the top centre of a 1920 × 1080 primary display.
    EXPECT_EQ(toWindowTopLeft(QPointF(650, 680), QSizeF(620, 400), 0, 1080), QPointF(650, 0));
    // 26 pt above the bottom of a display whose top edge lies at 100 in Qt's coordinates.
    EXPECT_EQ(toWindowTopLeft(QPointF(780, 26), QSizeF(360, 96), 100, 1080), QPointF(780, 1058));
}

} // namespace zv::test
