#include "components/StatusLight.h"

#include "components/Saturation.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPainter>
#include <QPointer>

namespace zv {

bool RecorderStatusTiming::isProcessing(Phase phase) {
    return phase == Phase::finalizing || phase == Phase::refining || phase == Phase::assisting ||
           phase == Phase::rescuing;
}

void RecorderStatusTiming::setSlow(bool slow) {
    if (isSlow_ == slow)
        return;
    isSlow_ = slow;
    Q_EMIT isSlowChanged();
}

void RecorderStatusTiming::cancelTimer() {
    delay_.cancel();
    delay_ = {};
    pending_ = false;
}

void RecorderStatusTiming::startTimer() {
    pending_ = true;
    delay_ = Scheduler::current().after(
        MainQueue::instance(), kSlowDelay,
        [self = QPointer(this)] {
            if (!self || !self->pending_)
                return;
            self->pending_ = false;
            self->setSlow(true);
        },
        TimeBase::Continuous);
}

void RecorderStatusTiming::update(Phase phase, const QString& session, bool isVisible, bool isClosing) {
    if (session != session_) {
        session_ = session;
        cancelTimer();
        setSlow(false);
        phase_ = Phase::idle;
    }
    // The running timer, or the slow state, carries over from one processing phase to the next.
    if (isVisible && !isClosing && (pending_ || isSlow_) && isProcessing(phase_) && isProcessing(phase)) {
        phase_ = phase;
        return;
    }
    cancelTimer();
    phase_ = phase;
    if (!isVisible) {
        setSlow(false);
        return;
    }
    if (isClosing)
        return; // frozen while the surface closes
    switch (phase) {
    case Phase::idle:
    case Phase::cancelling:
        return;
    case Phase::recording:
        setSlow(false);
        return;
    case Phase::connecting:
        setSlow(false);
        startTimer();
        return;
    default:
        if (!isSlow_)
            startTimer();
        return;
    }
}

StatusLightState::StatusLightState(QObject* parent) : QObject(parent) {
    connect(&timing_, &RecorderStatusTiming::isSlowChanged, this, &StatusLightState::outputChanged);
}

namespace detail_StatusLight {
template <typename T> bool assign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace detail_StatusLight

void StatusLightState::setPhase(int phase) {
    if (phase < int(Phase::idle) || phase > int(Phase::rescuing))
        return;
    if (detail_StatusLight::assign(phase_, Phase(phase)))
        changed();
}
void StatusLightState::setMicLive(bool live) {
    if (detail_StatusLight::assign(micLive_, live))
        changed();
}
void StatusLightState::setSession(const QString& session) {
    if (detail_StatusLight::assign(session_, session))
        changed();
}
void StatusLightState::setLightVisible(bool visible) {
    if (detail_StatusLight::assign(visible_, visible))
        changed();
}
void StatusLightState::setClosing(bool closing) {
    if (detail_StatusLight::assign(closing_, closing))
        changed();
}
void StatusLightState::setOverrideColor(const QColor& color) {
    if (detail_StatusLight::assign(override_, color))
        changed();
}
void StatusLightState::setHasOverride(bool has) {
    if (detail_StatusLight::assign(hasOverride_, has))
        changed();
}
void StatusLightState::setPulsesWhenSlow(bool pulses) {
    if (detail_StatusLight::assign(pulses_, pulses))
        changed();
}
void StatusLightState::setReduceMotion(bool reduce) {
    if (detail_StatusLight::assign(reduceMotion_, reduce))
        changed();
}
void StatusLightState::setAccentColor(const QColor& color) {
    if (detail_StatusLight::assign(accent_, color))
        changed();
}

void StatusLightState::setSaturation(double saturation) {
    if (detail_StatusLight::assign(saturation_, saturation))
        changed();
}

void StatusLightState::changed() {
    // A recording whose microphone has not delivered yet counts as still connecting.
    const Phase effective = phase_ == Phase::recording && !micLive_ ? Phase::connecting : phase_;
    const Input input{effective, session_, visible_, closing_};
    if (!lastInput_ || *lastInput_ != input) {
        lastInput_ = input;
        timing_.update(effective, session_, visible_, closing_);
    }
    Q_EMIT inputChanged();
    Q_EMIT outputChanged();
}

bool StatusLightState::slowNow() const {
    if (phase_ == Phase::recording && micLive_)
        return false;
    if (timing_.session() != session_)
        return false;
    if (phase_ == Phase::connecting || phase_ == Phase::recording)
        return timing_.phase() == Phase::connecting && timing_.isSlow();
    return timing_.isSlow();
}

bool StatusLightState::showsPulse() const {
    return pulses_ && slowNow() && visible_ && !hasOverride_ && !reduceMotion_;
}

QColor StatusLightState::color() const {
    const auto drawn = [this](const QColor& c) { return saturation_ == 1 ? c : saturated(c, saturation_); };
    if (hasOverride_)
        return drawn(override_);
    if (slowNow())
        return drawn(accent_);
    if (phase_ == Phase::connecting || (phase_ == Phase::recording && !micLive_))
        return drawn(kGrey);
    return drawn(kGreen);
}

QColor StatusLightState::pulseColor() const {
    return saturation_ == 1 ? accent_ : saturated(accent_, saturation_);
}

SpinnerArc::SpinnerArc(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &SpinnerArc::changed, this, [this] { update(); });
}

void SpinnerArc::paint(QPainter* painter) {
    const qreal inset = lineWidth_ / 2;
    const QRectF circle = boundingRect().adjusted(inset, inset, -inset, -inset);
    QColor track = color_;
    track.setAlphaF(track.alphaF() * trackOpacity_);
    painter->setPen(QPen(track, lineWidth_, Qt::SolidLine, Qt::FlatCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle);
    QColor arc = color_;
    arc.setAlphaF(arc.alphaF() * arcOpacity_);
    painter->setPen(QPen(arc, lineWidth_, Qt::SolidLine, Qt::RoundCap));
    // From the three o'clock position, clockwise, turned clockwise by `angle`; Qt counts
    // sixteenths of a degree, counter-clockwise.
    const int start = int(-angle_ * 16);
    const int span = int(-arcFraction_ * 360 * 16);
    painter->drawArc(circle, start, span);
}

} // namespace zv
