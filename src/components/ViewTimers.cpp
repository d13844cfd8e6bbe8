#include "components/ViewTimers.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace zv {

void ZVHoverTip::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    if (!hovered)
        dismissed_ = false;
    Q_EMIT hoveredChanged();
    restart();
}

void ZVHoverTip::dismiss() {
    dismissed_ = true;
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
    if (!hovered_ || paused_ || dismissed_) {
        setShowTip(false);
        return;
    }
    pending_ = MainQueue::instance().asyncAfter(kDelay, [self = QPointer(this)] {
        if (self && self->hovered_ && !self->paused_ && !self->dismissed_)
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

ZVLoopClock::ZVLoopClock(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

void ZVLoopClock::setRunning(bool running) {
    if (running_ == running)
        return;
    running_ = running;
    Q_EMIT runningChanged();
    reconsider();
}

void ZVLoopClock::setPeriod(int period) {
    period = std::max(1, period);
    if (period_ == period)
        return;
    period_ = period;
    Q_EMIT periodChanged();
}

void ZVLoopClock::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        QObject::disconnect(windowShown_);
        if (data.window)
            windowShown_ = connect(data.window, &QWindow::visibilityChanged, this, [this] { reconsider(); });
    }
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        reconsider();
}

bool ZVLoopClock::onScreen() const {
    const QQuickWindow* shownIn = window();
    return running_ && isVisible() && shownIn && shownIn->isVisible() &&
           shownIn->visibility() != QWindow::Minimized;
}

void ZVLoopClock::reconsider() {
    const bool tick = onScreen();
    if (tick == ticking_)
        return;
    ticking_ = tick;
    ticks_.cancel();
    if (ticking_) {
        const auto elapsed = std::chrono::duration<double, std::milli>(phase_);
        origin_ = Scheduler::current().uptime() - std::chrono::duration_cast<Duration>(elapsed);
        ticks_ =
            Scheduler::current().every(MainQueue::instance(), kFrameInterval, {}, [self = QPointer(this)] {
                if (self)
                    self->tick();
            });
    }
    Q_EMIT tickingChanged();
}

void ZVLoopClock::tick() {
    // A change the item was not told of (its window closed by the desktop, say) stops it here.
    if (!onScreen())
        return reconsider();
    const double elapsed =
        std::chrono::duration<double, std::milli>(Scheduler::current().uptime() - origin_).count();
    const qreal phase = std::fmod(std::max(0.0, elapsed), double(period_));
    if (phase == phase_)
        return;
    phase_ = phase;
    Q_EMIT phaseChanged();
}

} // namespace zv
