#pragma once
// ZVFensterZiehFlaeche: a transparent background for windows and panels without a title bar. A
// press and drag on it (on no control in front of it) moves its window, from the first press even
// in a window that is not active. It draws nothing and leaves every other click to the controls.
//
// The window follows the pointer itself: panels that the window manager does not manage
// (override-redirect) cannot be moved by it.

#include <QPoint>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVFensterZiehFlaeche : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    explicit ZVFensterZiehFlaeche(QQuickItem* parent = nullptr);

    bool dragging() const { return dragging_; }

Q_SIGNALS:
    void draggingChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    void setDragging(bool dragging);

    bool dragging_ = false;
    QPoint pressGlobal_;
    QPoint windowStart_;
};

} // namespace zv
