#include "components/BareButtonItem.h"

namespace zv {

ZVBareButton::ZVBareButton(QQuickItem* parent) : ZVPaintedControl(parent, 0.55) {
    // Nothing of its own to draw: the window draws only its children.
    setFlag(ItemHasContents, false);
    ZVPaintedControl::setTakesFocus(false);
}

ZVBareButton::~ZVBareButton() = default;

void ZVBareButton::setTakesFocus(bool on) {
    if (takesFocus_ == on)
        return;
    takesFocus_ = on;
    ZVPaintedControl::setTakesFocus(on);
    Q_EMIT takesFocusChanged();
}

void ZVBareButton::componentComplete() {
    ZVPaintedControl::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::Button);
    accessibility_.connectAction(SIGNAL(pressAction()), this, SLOT(click()));
}

void ZVBareButton::click() {
    if (isEnabled())
        Q_EMIT clicked();
}

} // namespace zv
