#pragma once
// The pointing hand over clickable controls, held while the pointer is really over the control's
// visible part in the topmost window: checked on every pointer movement and again every 16 ms
// while inside, so a cursor set by someone else in between is overridden. In an application that
// is not active only floating panels show it. Disabling the control, pausing hover reactions
// (ZVEnv.hoverPause), the application turning inactive or the control going away restore the arrow
// at once, unless another cursor has been set meanwhile.
//
// QML: ZVHoverCursor { active: … } inside the control (ZVHoverCursor.qml).

#include "base/Clock.h"
#include "components/PointerPosition.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace zv {

class HoverCursorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The control; its whole rectangle is the hover area.
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    // From the control's hover handler: whether it reports the pointer, and where.
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(QPointF position READ position WRITE setPosition NOTIFY positionChanged)
    // This control owns the cursor.
    Q_PROPERTY(bool inside READ inside NOTIFY insideChanged)

public:
    static constexpr Duration kReassert = std::chrono::milliseconds(16);

    explicit HoverCursorState(QObject* parent = nullptr);
    ~HoverCursorState() override;

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    QPointF position() const { return position_; }
    void setPosition(QPointF position);
    bool inside() const { return inside_; }

    // Whether the pointer is over the control's visible part in the topmost window.
    bool pointerInside() const;

    // The pointer on screen for every hover cursor; the cursor position unless set (none: the
    // cursor again). It outlives its use.
    static void setPointerSource(const PointerPosition* source);

Q_SIGNALS:
    void itemChanged();
    void enabledChanged();
    void pausedChanged();
    void hoveredChanged();
    void positionChanged();
    void insideChanged();

private:
    void hover();
    void leave();
    void reassert();

    QPointer<QQuickItem> item_;
    bool enabled_ = true;
    bool paused_ = false;
    bool hovered_ = false;
    QPointF position_;
    bool inside_ = false;
    Cancellable reassert_;
    QMetaObject::Connection itemEnabled_;
    QMetaObject::Connection itemVisible_;
};

} // namespace zv
