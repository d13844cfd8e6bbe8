#pragma once
// ZVPaintedControl: what the controls that paint themselves (ZVSwitch, ZVGlyphButton) share. It
// tracks the pointer over it (`hovered`) and a press by the pointer or the space key (`pressed`);
// a release inside, or of the key, is a click (`activate`). The pointing hand shows over it while
// it is enabled and hover reactions are not paused; disabled it dims to its own opacity. The
// environment is looked up once the item is complete; a change of it repaints.

#include "components/WindowPaintedItem.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

class HoverCursorState;
class ZVEnv;

// The base named in full: the QML type registry reads the name as written.
class ZVPaintedControl : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)

public:
    ~ZVPaintedControl() override;

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

    // Before it completes: the environment of the control it is a part of, instead of one of its
    // own, for a control that another control makes in C++ or one that stays where it is made
    // (nearestEnvironment); it has no settings of its own.
    void shareEnvironment(ZVEnv* env) { env_ = env; }
    // The same, for a control whose maker hears the environment's changes for it and passes each
    // on (`relayEnvironmentChange`): a list of many controls listens once for all of them.
    void shareRelayedEnvironment(ZVEnv* env) {
        env_ = env;
        relayed_ = true;
    }
    // A change of the environment shared with `shareRelayedEnvironment`, passed on by its maker.
    void relayEnvironmentChange() { environmentChanged(); }

Q_SIGNALS:
    void hoveredChanged();
    void pressedChanged();

protected:
    ZVPaintedControl(QQuickItem* parent, qreal disabledOpacity);

    // The environment, once the item is complete; null before.
    ZVEnv* env() const { return env_; }
    bool dark() const;
    // A control that takes no focus: not from the tab key, not from a press (on by default).
    void setTakesFocus(bool on);

    // A click by the pointer or the key.
    virtual void activate() = 0;
    // The pointer came over it or left it; `hovered` already holds the new value.
    virtual void hoverChange() {}
    // The environment changed (also once when it is first found).
    virtual void envChange() {}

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
    void environmentChanged();

    const qreal disabledOpacity_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool takesFocus_ = true;
    bool relayed_ = false;
    HoverCursorState* cursor_ = nullptr;
    QPointer<ZVEnv> env_;
};

} // namespace zv
