// The delays of the shared controls on virtual time: the hover tooltip and the confirmation icon.

#include "components/ViewTimers.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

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

} // namespace zv::test
