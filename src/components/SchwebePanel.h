#pragma once
// SchwebePanel: the base of every floating panel. A frameless tool window that stays on top, takes
// no focus and does not activate the application when shown or clicked, stays on every desktop
// and is not hidden with the application (hiding the application hides its main window only).
//
// A panel that must never become key sets `neverKey`: the window manager then never sees it
// (override-redirect). Any other panel takes the focus only while the user works in one of its
// text fields: a press on a field lets the panel accept focus until it is hidden again.
//
// Everything else (size, level, content, what a click does) is the creator's.

#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace zv {

class SchwebePanel : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool neverKey READ neverKey WRITE setNeverKey NOTIFY neverKeyChanged)
    // True from a press on a text field of the panel until the panel is hidden.
    Q_PROPERTY(bool acceptsFocus READ acceptsFocus NOTIFY acceptsFocusChanged)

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

Q_SIGNALS:
    void neverKeyChanged();
    void acceptsFocusChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setAcceptsFocus(bool accepts);

    bool neverKey_ = false;
    bool acceptsFocus_ = false;
};

// Whether `item` is a text field or text area (a press on it gives its panel the focus).
bool isTextEntry(const QQuickItem* item);

// The window system's part: the panel on every desktop (X11: sticky, on all desktops). Does
// nothing where there is no X11 connection.
void makeWindowSticky(QWindow* window, bool beforeMapping);

} // namespace zv
