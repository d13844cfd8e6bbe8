#include "components/LevelBars.h"

#include "base/ReferenceDate.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/AudioInput.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQuickWindow>

#include <cmath>

namespace zv {

namespace LevelBarRules {

double distance(int index, int count) {
    if (count < 2)
        return 0;
    const double centre = (count - 1) * 0.5;
    return std::abs(index - centre) / centre;
}

double opacity(int index, int count) {
    return 1 - kEdgeDamp * distance(index, count);
}

double drive(double level, std::optional<double> idleDrive) {
    const double floor = idleDrive.value_or(kIdleFloor);
    return floor + (1 - floor) * level;
}

double animatedHeight(int index, int count, double baseHeight, double maxSpan, double drive, double seconds) {
    const double wave = (std::sin(kSpeed * seconds + kPhaseStep * index) + 1) * 0.5;
    return baseHeight + maxSpan * (1 - kCenterBoost * distance(index, count)) * drive * wave;
}

double stillHeight(int index, int count, double baseHeight, double maxSpan) {
    return baseHeight + maxSpan * 0.25 * (1 - kCenterBoost * distance(index, count));
}

bool useStill(bool still, bool stillWhenReduced, bool reduceMotion) {
    return still || (stillWhenReduced && reduceMotion);
}

double rowWidth(int count) {
    return count <= 0 ? 0 : count * kBarWidth + (count - 1) * kSpacing;
}

} // namespace LevelBarRules

float LevelSource::level() const {
    return meter_ ? meter_->level() : 0.0f;
}

LevelBars::LevelBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitWidth(LevelBarRules::rowWidth(count_));
    setImplicitHeight(baseHeight_ + maxSpan_);
    frame();
}

LevelBars::~LevelBars() {
    ticks_.cancel();
}

void LevelBars::setMeter(LevelSource* meter) {
    if (meter_ == meter)
        return;
    meter_ = meter;
    Q_EMIT meterChanged();
    frame();
}

namespace detail_LevelBars {
template <typename T> bool assign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}
} // namespace detail_LevelBars

void LevelBars::reshape() {
    setImplicitWidth(LevelBarRules::rowWidth(count_));
    setImplicitHeight(baseHeight_ + maxSpan_);
    Q_EMIT shapeChanged();
    restart();
}

void LevelBars::setBaseHeight(qreal value) {
    if (detail_LevelBars::assign(baseHeight_, value))
        reshape();
}
void LevelBars::setMaxSpan(qreal value) {
    if (detail_LevelBars::assign(maxSpan_, value))
        reshape();
}
void LevelBars::setFarbe(const QColor& value) {
    if (detail_LevelBars::assign(farbe_, value))
        reshape();
}
void LevelBars::setStillWhenReduced(bool value) {
    if (detail_LevelBars::assign(stillWhenReduced_, value))
        reshape();
}
void LevelBars::setCount(int value) {
    if (detail_LevelBars::assign(count_, value))
        reshape();
}
void LevelBars::setStill(bool value) {
    if (detail_LevelBars::assign(still_, value))
        reshape();
}
void LevelBars::setReduceMotion(bool value) {
    if (detail_LevelBars::assign(reduceMotion_, value))
        reshape();
}

void LevelBars::setIdleDriveValue(qreal value) {
    const std::optional<double> idle = value >= 0 ? std::optional<double>(value) : std::nullopt;
    if (idle == idleDrive_)
        return;
    idleDrive_ = idle;
    reshape();
}

bool LevelBars::animated() const {
    return !LevelBarRules::useStill(still_, stillWhenReduced_, reduceMotion_);
}

QList<qreal> LevelBars::barHeights() const {
    return QList<qreal>(heights_.begin(), heights_.end());
}

void LevelBars::frame() {
    const int count = std::max(count_, 0);
    heights_.assign(std::size_t(count), 0);
    if (animated()) {
        // One read of the level for the whole row.
        const double level = meter_ ? meter_->level() : 0.0;
        const double drive = LevelBarRules::drive(level, idleDrive_);
        const double seconds =
            std::chrono::duration<double>(Scheduler::current().clock().wall().time_since_epoch()).count() -
            double(kReferenceDateUnixSeconds);
        for (int i = 0; i < count; ++i)
            heights_[std::size_t(i)] =
                LevelBarRules::animatedHeight(i, count, baseHeight_, maxSpan_, drive, seconds);
    } else {
        for (int i = 0; i < count; ++i)
            heights_[std::size_t(i)] = LevelBarRules::stillHeight(i, count, baseHeight_, maxSpan_);
    }
    ++frames_;
    update();
    Q_EMIT framed();
}

void LevelBars::restart() {
    ticks_.cancel();
    frame();
    if (!animated() || !isVisible() || !window() || !window()->isVisible())
        return;
    ticks_ = Scheduler::current().every(MainQueue::instance(), LevelBarRules::kFrameInterval, {},
                                        [self = QPointer(this)] {
                                            if (self)
                                                self->frame();
                                        });
}

void LevelBars::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        disconnect(windowShown_);
        if (data.window)
            windowShown_ = connect(data.window, &QWindow::visibleChanged, this, [this] { restart(); });
    }
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        restart();
}

void LevelBars::paint(QPainter* painter) {
    const int count = int(heights_.size());
    const double row = LevelBarRules::rowWidth(count);
    double x = (width() - row) / 2;
    const double middle = height() / 2;
    const bool flat = !animated();
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i, x += LevelBarRules::kBarWidth + LevelBarRules::kSpacing) {
        const double h = heights_[std::size_t(i)];
        const QRectF bar(x, middle - h / 2, LevelBarRules::kBarWidth, h);
        painter->setOpacity(LevelBarRules::opacity(i, count));
        if (flat) {
            QColor c = farbe_;
            c.setAlphaF(c.alphaF() * LevelBarRules::kTopOpacity);
            painter->setBrush(c);
        } else {
            QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
            QColor top = farbe_;
            top.setAlphaF(top.alphaF() * LevelBarRules::kTopOpacity);
            QColor bottom = farbe_;
            bottom.setAlphaF(bottom.alphaF() * LevelBarRules::kBottomOpacity);
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, bottom);
            painter->setBrush(gradient);
        }
        const double radius = LevelBarRules::kBarWidth / 2;
        painter->drawRoundedRect(bar, radius, radius);
    }
}

} // namespace zv
