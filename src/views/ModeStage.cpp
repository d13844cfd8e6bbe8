#include "views/ModeStage.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/AudioInput.h"
#include "session/DictationSession.h"
#include "session/SessionWithoutOwner.h"
#include "views/livepill/LivePillViewModel.h"
#include "views/recorder/RecorderViewModel.h"

#include <QPainter>
#include <QPointer>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

ZVModeStagePalette modeStagePalette(ModeStageMode mode, bool dark) {
    const bool live = mode == ModeStageMode::live;
    const QPointF bloomCenter = live ? QPointF(0.92, 0) : QPointF(0.08, 0);
    const QPointF counterCenter = live ? QPointF(0.04, 1) : QPointF(0.96, 1);
    const QPointF accentCenter = live ? QPointF(0, 0) : QPointF(1, 0);
    if (dark) {
        if (live)
            return {QColor(94, 42, 68), QColor(160, 68, 130), bloomCenter, QColor(74, 42, 42),
                    counterCenter,      QColor(94, 58, 140),  accentCenter};
        return {QColor(106, 52, 28), QColor(194, 91, 38), bloomCenter, QColor(62, 36, 24),
                counterCenter,       QColor(163, 62, 56), accentCenter};
    }
    if (live)
        return {QColor(241, 166, 166), QColor(200, 96, 160), bloomCenter, QColor(249, 205, 176),
                counterCenter,         QColor(143, 88, 184), accentCenter};
    return {QColor(246, 185, 143), QColor(240, 135, 63), bloomCenter, QColor(251, 227, 200),
            counterCenter,         QColor(238, 107, 88), accentCenter};
}

ModeStageField::ModeStageField(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &ModeStageField::changed, this, [this] { update(); });
}

void ModeStageField::setLive(bool live) {
    if (live_ == live)
        return;
    live_ = live;
    Q_EMIT changed();
}

void ModeStageField::setSaturation(double saturation) {
    if (saturation_ == saturation)
        return;
    saturation_ = saturation;
    Q_EMIT changed();
}

void ModeStageField::paint(QPainter* painter) {
    // The stages show the light set in both appearances.
    const ZVModeStagePalette p =
        modeStagePalette(live_ ? ModeStageMode::live : ModeStageMode::standard, false);
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    painter->fillRect(bounds, saturated(p.base, saturation_));
    // Elliptical glows: a radial gradient in a unit square stretched over the bounds (a radius
    // fraction of 0.5 reaches the inscribed ellipse).
    auto glow = [&](const QColor& colour, QPointF centre, double endFraction) {
        QColor inner = saturated(colour, saturation_);
        QColor outer = inner;
        outer.setAlphaF(0);
        QRadialGradient g(centre, endFraction);
        g.setColorAt(0, inner);
        g.setColorAt(1, outer);
        painter->save();
        painter->scale(bounds.width(), bounds.height());
        painter->fillRect(QRectF(0, 0, 1, 1), g);
        painter->restore();
    };
    glow(p.bloom, p.bloomCenter, 0.85);
    glow(p.counter, p.counterCenter, 0.8);
    glow(p.accent, p.accentCenter, 0.65);
}

ModeStagePreviews::ModeStagePreviews(SettingsStore& settings)
    : session_(SessionWithoutOwner::create({}, recordings_)),
      phase_(std::make_unique<PublishedDictation>(*session_)),
      recorderVisibility_(std::make_unique<RecorderVisibility>()),
      livePillVisibility_(std::make_unique<LivePillVisibility>()) {
    // Never started: only its phase says it records.
    session_->setPhase(DictationSession::Phase::recording);
    recorderVisibility_->setVisible(true);
    recorderVisibility_->setCollapsing(false);
    livePillVisibility_->setVisible(true);
    livePillVisibility_->setClosing(false);
    recorder_ = std::make_unique<RecorderViewModel>(session_, *phase_, settings, *recorderVisibility_,
                                                    NotchGeometry{84, 34, true});
    livePill_ = std::make_unique<LivePillViewModel>(session_, *phase_, *livePillVisibility_);
}

ModeStagePreviews::~ModeStagePreviews() {
    ticks_.cancel();
}

float ModeStagePreviews::level() const {
    return session_->levelMeter().level();
}

float ModeStagePreviews::levelAt(double seconds) {
    return float(0.5 + 0.18 * std::sin(2 * std::numbers::pi * seconds / kPeriodSeconds));
}

void ModeStagePreviews::previewShown(bool reduceMotion) {
    ++shown_;
    reduceMotion_ = reduceMotion;
    if (shown_ == 1)
        restart();
}

void ModeStagePreviews::previewHidden() {
    if (shown_ == 0)
        return;
    if (--shown_ > 0)
        return;
    ticks_.cancel();
    running_ = false;
}

void ModeStagePreviews::setReduceMotion(bool reduceMotion) {
    if (reduceMotion_ == reduceMotion)
        return;
    reduceMotion_ = reduceMotion;
    if (shown_ > 0)
        restart();
}

void ModeStagePreviews::restart() {
    ticks_.cancel();
    running_ = false;
    LevelMeter& meter = session_->levelMeter();
    if (reduceMotion_) {
        meter.set(0.5f);
        return;
    }
    start_ = Scheduler::current().clock().continuous();
    running_ = true;
    tick();
    ticks_ = Scheduler::current().every(MainQueue::instance(), kTick, {}, [self = QPointer(this)] {
        if (self)
            self->tick();
    });
}

void ModeStagePreviews::tick() {
    const Duration elapsed = Scheduler::current().clock().continuous() - start_;
    session_->levelMeter().set(levelAt(std::chrono::duration<double>(elapsed).count()));
}

} // namespace zv
