#pragma once
// ZVSwitch: the on/off switch under ZVToggle.qml, 38 × 22, without a label. The track takes the accent colour
// when on, a faint ink wash when off; the white knob slides across, both over 0.15 s. A click (or the space
// key with focus) flips `checked` and reports `toggled` and `clicked`; bind `checked` to the caller's value.
// Disabled it shows at half opacity. The pointing hand shows over it while it is enabled. Painted by the item
// itself: settings pages hold many of them.

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace zv {

class HoverCursorState;
class ZVEnv;

class ZVSwitch : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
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
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    qreal position() const;

    // Flips `checked` without reporting it.
    Q_INVOKABLE void toggle();
    // Flips `checked` and reports it, as a click by the pointer does.
    Q_INVOKABLE void click();

    // The track's colour at `travel` (0 off, 1 on) in the given scheme's palette.
    static QColor trackColor(bool dark, qreal travel);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void checkedChanged();
    // The user flipped it (click or key); `checked` already holds the new value.
    void toggled();
    void clicked();
    void hoveredChanged();
    void pressedChanged();
    void positionChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void setPressed(bool pressed);
    void setHovered(bool hovered, QPointF position);
    void envChanged();

    bool checked_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    // Linear time of the running slide, 0 = off, 1 = on; eased for the knob.
    qreal travel_ = 0;
    QVariantAnimation* slide_ = nullptr;
    HoverCursorState* cursor_ = nullptr;
    QPointer<ZVEnv> env_;
};

} // namespace zv
