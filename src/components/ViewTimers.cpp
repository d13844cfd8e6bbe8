#include "components/ViewTimers.h"

#include "foundation/MainQueue.h"

namespace zv {

void ZVHoverTip::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    Q_EMIT hoveredChanged();
    restart();
}

void ZVHoverTip::setPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    Q_EMIT pausedChanged();
    restart();
}

void ZVHoverTip::restart() {
    pending_.cancel();
    if (!hovered_ || paused_) {
        setShowTip(false);
        return;
    }
    pending_ = MainQueue::instance().asyncAfter(kDelay, [self = QPointer(this)] {
        if (self && self->hovered_ && !self->paused_)
            self->setShowTip(true);
    });
}

void ZVHoverTip::setShowTip(bool show) {
    if (showTip_ == show)
        return;
    showTip_ = show;
    Q_EMIT showTipChanged();
}

void ZVConfirmFlash::setArmed(bool armed) {
    if (armed_ == armed)
        return;
    armed_ = armed;
    Q_EMIT armedChanged();
}

void ZVConfirmFlash::trigger() {
    if (!armed_)
        return;
    confirmed_ = true;
    const int mine = ++token_;
    Q_EMIT confirmedChanged();
    // Only the timer of the last click ends the confirmation; a timer that outlives the button
    // finds it gone and does nothing.
    MainQueue::instance().asyncAfter(kDuration, [self = QPointer(this), mine] {
        if (!self || self->token_ != mine)
            return;
        self->confirmed_ = false;
        Q_EMIT self->confirmedChanged();
    });
}

} // namespace zv
