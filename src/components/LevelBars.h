#pragma once
// The level meter of thin vertical bars shared by the recorder, the live pill, the answer panel
// and the cursor badge: a travelling sine wave whose amplitude follows the microphone (or
// playback) level, higher in the middle than at the ends. The animated row redraws at most 30
// times a second on the scheduler's clock and reads the level once per frame; the still row is a
// fixed hill that never reads the meter.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace zv {

class LevelMeter;

namespace LevelBarRules {
inline constexpr double kBarWidth = 2;
inline constexpr double kSpacing = 1.5;
inline constexpr double kSpeed = 7;       // radians per second
inline constexpr double kPhaseStep = 0.5; // radians per bar
inline constexpr double kCenterBoost = 0.45;
inline constexpr double kIdleFloor = 0.08;
inline constexpr double kTopOpacity = 0.97;
inline constexpr double kBottomOpacity = 0.78;
inline constexpr double kEdgeDamp = 0.2;
inline constexpr Duration kFrameInterval = std::chrono::microseconds(33'334); // 30 frames a second

// 0 for the middle bar, 1 for the outermost ones; 0 for a row of one bar.
double distance(int index, int count);
double opacity(int index, int count);
// The drive of a level: the floor at silence (the row's own or kIdleFloor), 1 at full level; the
// level is used as it comes, above 1 too.
double drive(double level, std::optional<double> idleDrive);
double animatedHeight(int index, int count, double baseHeight, double maxSpan, double drive, double seconds);
double stillHeight(int index, int count, double baseHeight, double maxSpan);
bool useStill(bool still, bool stillWhenReduced, bool reduceMotion);
double rowWidth(int count);
} // namespace LevelBarRules

// A level meter handed to views: the views only read it.
class LevelSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed in by the presenters")
public:
    explicit LevelSource(LevelMeter* meter = nullptr, QObject* parent = nullptr)
        : QObject(parent), meter_(meter) {}
    LevelMeter* meter() const { return meter_; }
    void setMeter(LevelMeter* meter) { meter_ = meter; }
    // The current value under the meter's lock; 0 without a meter.
    float level() const;

private:
    LevelMeter* meter_ = nullptr;
};

class LevelBars : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::LevelSource* meter READ meter WRITE setMeter NOTIFY meterChanged)
    Q_PROPERTY(qreal baseHeight READ baseHeight WRITE setBaseHeight NOTIFY shapeChanged)
    Q_PROPERTY(qreal maxSpan READ maxSpan WRITE setMaxSpan NOTIFY shapeChanged)
    Q_PROPERTY(QColor farbe READ farbe WRITE setFarbe NOTIFY shapeChanged)
    Q_PROPERTY(
        bool stillBeiReduzierterBewegung READ stillWhenReduced WRITE setStillWhenReduced NOTIFY shapeChanged)
    Q_PROPERTY(int anzahl READ count WRITE setCount NOTIFY shapeChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY shapeChanged)
    // The drive at silence; a negative value: none (the common floor).
    Q_PROPERTY(qreal ruheAntrieb READ idleDriveValue WRITE setIdleDriveValue NOTIFY shapeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY shapeChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY framed)
    Q_PROPERTY(QList<qreal> barHeights READ barHeights NOTIFY framed)

public:
    explicit LevelBars(QQuickItem* parent = nullptr);
    ~LevelBars() override;

    LevelSource* meter() const { return meter_; }
    void setMeter(LevelSource* meter);
    qreal baseHeight() const { return baseHeight_; }
    void setBaseHeight(qreal value);
    qreal maxSpan() const { return maxSpan_; }
    void setMaxSpan(qreal value);
    QColor farbe() const { return farbe_; }
    void setFarbe(const QColor& value);
    bool stillWhenReduced() const { return stillWhenReduced_; }
    void setStillWhenReduced(bool value);
    int count() const { return count_; }
    void setCount(int value);
    bool still() const { return still_; }
    void setStill(bool value);
    qreal idleDriveValue() const { return idleDrive_.value_or(-1); }
    void setIdleDriveValue(qreal value);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool value);

    bool animated() const;
    QList<qreal> barHeights() const;
    // Draws one frame now: the animated row reads the meter once.
    void frame();
    // Frames drawn since creation.
    quint64 frames() const { return frames_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void meterChanged();
    void shapeChanged();
    void framed();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void reshape();
    void restart();

    LevelSource* meter_ = nullptr;
    qreal baseHeight_ = 4;
    qreal maxSpan_ = 20;
    QColor farbe_ = Qt::white;
    bool stillWhenReduced_ = false;
    int count_ = 13;
    bool still_ = false;
    std::optional<double> idleDrive_;
    bool reduceMotion_ = false;
    std::vector<double> heights_;
    quint64 frames_ = 0;
    Cancellable ticks_;
    QMetaObject::Connection windowShown_;
};

} // namespace zv
