#pragma once
// ZVBareButton: a button that draws nothing itself — its children draw it — for the places where
// a plain template button (ZVPlainButton) costs more than what it shows: the start page's
// headline keys, in the main window's first frame. It tracks the pointer (`hovered`), takes a
// press by the pointer or the space key and reports a release inside as `clicked`, shows the
// pointing hand while enabled and hover reactions are not paused, dims to 0.55 when disabled
// and takes no focus unless asked. Assistive technology reads it as a button by its
// `accessibleName` and `accessibleDescription` (or what `Accessible.…` in QML gives it).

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
    Q_PROPERTY(
        QString accessibleName READ accessibleName WRITE setAccessibleName NOTIFY accessibleNameChanged)
    // What a click does.
    Q_PROPERTY(QString accessibleDescription READ accessibleDescription WRITE setAccessibleDescription NOTIFY
                   accessibleDescriptionChanged)

public:
    explicit ZVBareButton(QQuickItem* parent = nullptr);
    ~ZVBareButton() override;

    bool takesFocus() const { return takesFocus_; }
    void setTakesFocus(bool on);
    QString accessibleName() const { return name_; }
    void setAccessibleName(const QString& name);
    QString accessibleDescription() const { return description_; }
    void setAccessibleDescription(const QString& description);

    void paint(QPainter*) override {}

public Q_SLOTS:
    // A click from code, or the press action of assistive technology.
    void click();

Q_SIGNALS:
    void takesFocusChanged();
    void accessibleNameChanged();
    void accessibleDescriptionChanged();
    void clicked();

protected:
    void activate() override { click(); }
    void componentComplete() override;

private:
    bool takesFocus_ = false;
    QString name_;
    QString description_;
    ControlAccessibility accessibility_;
};

} // namespace zv
