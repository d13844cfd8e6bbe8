// The delays of the shared controls on virtual time: the hover tooltip, the confirmation icon and
// the clock of a looping scene.

#include "components/ViewTimers.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

using std::chrono::milliseconds;

TEST(HoverTip, ShowsAfterTheRestAndHidesAtOnce) {
    ZVHoverTip tip;
    tip.setHovered(true);
    scheduler().advance(milliseconds(174));
    EXPECT_FALSE(tip.showTip());
    scheduler().advance(milliseconds(1));
    EXPECT_TRUE(tip.showTip());
    tip.setHovered(false);
    EXPECT_FALSE(tip.showTip()) << "leaving hides it at once";

    // Passing over in less than the rest shows nothing, also later.
    tip.setHovered(true);
    scheduler().advance(milliseconds(100));
    tip.setHovered(false);
    scheduler().advance(milliseconds(500));
    EXPECT_FALSE(tip.showTip());

    // While hover reactions are paused no tooltip shows; a pause hides one that shows.
    tip.setPaused(true);
    tip.setHovered(true);
    scheduler().advance(milliseconds(500));
    EXPECT_FALSE(tip.showTip());
    tip.setPaused(false);
    scheduler().advance(milliseconds(175));
    EXPECT_TRUE(tip.showTip());
    tip.setPaused(true);
    EXPECT_FALSE(tip.showTip());
}

TEST(ConfirmFlash, LastsFromTheLastClick) {
    ZVConfirmFlash flash;
    flash.trigger();
    EXPECT_FALSE(flash.confirmed()) << "no confirmation icon, no confirmation";
    flash.setArmed(true);
    flash.trigger();
    EXPECT_TRUE(flash.confirmed());
    scheduler().advance(milliseconds(1000));
    flash.trigger();
    scheduler().advance(milliseconds(400));
    EXPECT_TRUE(flash.confirmed()) << "the first click's timer finds a newer token";
    scheduler().advance(milliseconds(999));
    EXPECT_TRUE(flash.confirmed());
    scheduler().advance(milliseconds(1));
    EXPECT_FALSE(flash.confirmed()) << "2.4 s after the first click";
}

TEST(ConfirmFlash, ATimerThatOutlivesItsButtonDoesNothing) {
    auto flash = std::make_unique<ZVConfirmFlash>();
    flash->setArmed(true);
    flash->trigger();
    flash.reset();
    scheduler().advance(milliseconds(1400));
}

// A looping scene advances only while it is on screen, at most 30 frames a second, and resumes
// where it stood.
TEST(LoopClock, AdvancesOnlyWhileItsWindowIsShown) {
    QQuickWindow window;
    window.resize(100, 100);
    ZVLoopClock clock;
    clock.setPeriod(1000);
    int frames = 0;
    QObject::connect(&clock, &ZVLoopClock::phaseChanged, [&] { ++frames; });

    scheduler().advance(milliseconds(500));
    EXPECT_FALSE(clock.ticking()) << "outside a window";
    clock.setParentItem(window.contentItem());
    scheduler().advance(milliseconds(500));
    EXPECT_FALSE(clock.ticking()) << "in a window not shown";
    EXPECT_EQ(frames, 0);

    window.show();
    ASSERT_TRUE(clock.ticking());
    scheduler().advance(milliseconds(1000));
    EXPECT_EQ(frames, 30) << "30 frames a second";
    scheduler().advance(milliseconds(300));
    const qreal stood = clock.phase();
    EXPECT_NEAR(stood, 300, 34);

    window.hide();
    EXPECT_FALSE(clock.ticking());
    frames = 0;
    scheduler().advance(milliseconds(2000));
    EXPECT_EQ(frames, 0) << "a hidden window asks for no frame";

    window.show();
    scheduler().advance(milliseconds(100));
    EXPECT_NEAR(clock.phase(), stood + 100, 34) << "resumes where it stood";

    clock.setRunning(false);
    frames = 0;
    scheduler().advance(milliseconds(500));
    EXPECT_EQ(frames, 0);
    clock.setRunning(true);
    clock.setParentItem(nullptr);
    EXPECT_FALSE(clock.ticking()) << "taken out of its window";
}

} // namespace zv::test
