#pragma once
// ZVSwitch, ZVToggle in QML: the on/off switch, 38 × 22, without a label. The track takes the accent colour
// when on, a faint ink wash when off; the white knob slides across, both over 0.15 s. A click (or the space
// key with focus) flips `checked` and reports `toggled` and `clicked`; bind `checked` to the caller's value.
// Disabled it shows at half opacity. The pointing hand shows over it while it is enabled. Assistive
// technology reads it as a check box, whose toggle and press actions click it. Painted by the item itself:
// settings pages hold many of them.

#include "components/ControlAccessibility.h"
#include "components/PaintedControl.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace zv {

// The base named in full: the QML type registry reads the name as written.
class ZVSwitch : public zv::ZVPaintedControl {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZVToggle)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    // The knob's travel from off (0) to on (1), eased; the track's colour follows it.
    Q_PROPERTY(qreal position READ position NOTIFY positionChanged)

public:
    static constexpr qreal kWidth = 38;
    static constexpr qreal kHeight = 22;
    static constexpr qreal kKnob = 18;
    static constexpr int kAnimationMs = 150;

    explicit ZVSwitch(QQuickItem* parent = nullptr);
    ~ZVSwitch() override;

    bool checked() const { return checked_; }
    void setChecked(bool checked);
    qreal position() const;

    // Flips `checked` without reporting it.
    Q_INVOKABLE void toggle();

    // The track's colour at `travel` (0 off, 1 on) in the given scheme's palette.
    static QColor trackColor(bool dark, qreal travel);

    void paint(QPainter* painter) override;

public Q_SLOTS:
    // Flips `checked` and reports it, as a click by the pointer does.
    void click();

Q_SIGNALS:
    void checkedChanged();
    // The user flipped it (click or key); `checked` already holds the new value.
    void toggled();
    void clicked();
    void positionChanged();

protected:
    void activate() override { click(); }
    void componentComplete() override;

private:
    bool checked_ = false;
    // Linear time of the running slide, 0 = off, 1 = on; eased for the knob.
    qreal travel_ = 0;
    QVariantAnimation* slide_ = nullptr;
    ControlAccessibility accessibility_;
};

} // namespace zv
