#pragma once
// ZVBareButton: a button that draws nothing itself — its children draw it — for the places where
// a plain template button (ZVPlainButton) costs more than what it shows: the start page's
// headline keys, in the main window's first frame. It tracks the pointer (`hovered`), takes a
// press by the pointer or the space key and reports a release inside as `clicked`, shows the
// pointing hand while enabled and hover reactions are not paused, dims to 0.55 when disabled
// and takes no focus unless asked. Assistive technology reads it as a button; its name and
// description come from `Accessible.…` in QML.

#include "components/ControlAccessibility.h"
#include "components/PaintedControl.h"

#include <QtQml/qqmlregistration.h>

namespace zv {

// The base named in full: the QML type registry reads the name as written.
class ZVBareButton : public zv::ZVPaintedControl {
    Q_OBJECT
    QML_ELEMENT
    // Whether a press or the tab key gives it the keyboard focus (off by default).
    Q_PROPERTY(bool takesFocus READ takesFocus WRITE setTakesFocus NOTIFY takesFocusChanged)

public:
    explicit ZVBareButton(QQuickItem* parent = nullptr);
    ~ZVBareButton() override;

    bool takesFocus() const { return takesFocus_; }
    void setTakesFocus(bool on);

    void paint(QPainter*) override {}

public Q_SLOTS:
    // A click from code, or the press action of assistive technology.
    void click();

Q_SIGNALS:
    void takesFocusChanged();
    void clicked();

protected:
    void activate() override { click(); }
    void componentComplete() override;

private:
    bool takesFocus_ = false;
    ControlAccessibility accessibility_;
};

} // namespace zv
