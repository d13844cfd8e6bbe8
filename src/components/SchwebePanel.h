#pragma once
// SchwebePanel: the base of every floating panel. A frameless tool window that stays on top, takes
// no focus and does not activate the application when shown or clicked, and is not hidden with
// the application (hiding the application hides its main window only). Whether it is shown on
// every desktop or only on the one it was shown on is its creator's choice (`allDesktops`).
//
// A panel that must never become key sets `neverKey`: the window manager then never sees it
// (override-redirect). Any other panel takes the focus only while the user works in one of its
// text fields: a press on a field lets the panel accept focus until it is hidden again.
//
// Where no compositing manager runs (X11: no owner of the _NET_WM_CM_S0 selection) a translucent
// window shows black where it is clear: the panel is then cut to the pixels its surfaces marked
// `formsWindow` cover whole (an X shape mask), so no corner, shadow margin or antialiased edge
// shows black. A panel drawn with plain shapes instead of surfaces marks its shape with
// `ZVWindowShape` items. No pixel shows before it is drawn: a panel just shown shows nothing
// until its first frame is on screen, and a shape that grows takes in its new pixels only once
// the frame that draws them is.
//
// Everything else (size, level, content, what a click does) is the creator's.

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

class SchwebePanel : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool neverKey READ neverKey WRITE setNeverKey NOTIFY neverKeyChanged)
    // True from a press on a text field of the panel until the panel is hidden.
    Q_PROPERTY(bool acceptsFocus READ acceptsFocus NOTIFY acceptsFocusChanged)
    // Whether a compositing manager draws the panel; asked again each time it is shown.
    Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)
    // On every desktop (the window manager keeps it there); else on the desktop the user sees.
    Q_PROPERTY(bool allDesktops READ allDesktops WRITE setAllDesktops NOTIFY allDesktopsChanged)

public:
    static constexpr Qt::WindowFlags kFlags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

    explicit SchwebePanel(QWindow* parent = nullptr);

    bool neverKey() const { return neverKey_; }
    void setNeverKey(bool neverKey);
    bool acceptsFocus() const { return acceptsFocus_; }
    // A form opened for typing: the panel accepts the focus until it is hidden and asks for it now,
    // without activating the application's other windows.
    void takeFocus();
    bool composited() const { return composited_; }
    bool allDesktops() const { return allDesktops_; }
    void setAllDesktops(bool every);
    // The union of the visible surfaces marked `formsWindow` and window shapes, in window
    // coordinates.
    QRegion surfaceShape() const;
    // Tests: the answer to "does a compositing manager run" instead of the window system's.
    static void setCompositingOverride(std::optional<bool> composited);

Q_SIGNALS:
    void neverKeyChanged();
    void acceptsFocusChanged();
    void compositedChanged();
    void allDesktopsChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setAcceptsFocus(bool accepts);
    void followCompositing();
    // What the window shows once a frame is drawn: its shape; nothing while every shape item is
    // hidden or faded out; the whole window when it has no shape items.
    QRegion shapeToShow() const;
    // Before a frame is drawn: what showed and still belongs to the shape.
    void narrowShapeMask();
    // Once the frame is on screen: the whole shape.
    void revealShapeMask();
    void applyMask(const QRegion& region);

    bool neverKey_ = false;
    bool acceptsFocus_ = false;
    bool composited_ = true;
    bool allDesktops_ = false;
    QMetaObject::Connection shapeWatch_[2];
};

// An invisible rounded rectangle, its item's bounds, that is part of its panel's shape where no
// compositing manager draws translucent windows, as a surface marked `formsWindow` is.
class ZVWindowShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit ZVWindowShape(QQuickItem* parent = nullptr) : QQuickItem(parent) {}
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

Q_SIGNALS:
    void radiusChanged();

private:
    qreal radius_ = 0;
};

// Whether `item` is a text field or text area (a press on it gives its panel the focus).
bool isTextEntry(const QQuickItem* item);

// The window system's part: the panel on every desktop (X11: sticky, on all desktops), or taken
// back to the desktop the user sees. Does nothing where there is no X11 connection.
void setWindowOnEveryDesktop(QWindow* window, bool every, bool beforeMapping);
// Whether a compositing manager runs for the window's display (X11: the _NET_WM_CM_S0 selection
// has an owner). True where there is no X11 connection: other window systems composite.
bool windowSystemComposites();

} // namespace zv
