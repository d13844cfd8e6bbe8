#include "components/BareButtonItem.h"

#include "components/NearestEnvironment.h"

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

void ZVBareButton::setAccessibleName(const QString& name) {
    if (name_ == name)
        return;
    name_ = name;
    if (isComponentComplete())
        accessibility_.setName(name_);
    Q_EMIT accessibleNameChanged();
}

void ZVBareButton::setAccessibleDescription(const QString& description) {
    if (description_ == description)
        return;
    description_ = description;
    if (isComponentComplete())
        accessibility_.setDescription(description_);
    Q_EMIT accessibleDescriptionChanged();
}

void ZVBareButton::componentComplete() {
    // It stays in the line that made it (the environment of the item that made it, when that one
    // shares its own).
    if (!env())
        shareEnvironment(nearestEnvironment(this));
    ZVPaintedControl::componentComplete();
    accessibility_.attachWhenActive(this, QAccessible::Button);
    if (!name_.isEmpty())
        accessibility_.setName(name_);
    if (!description_.isEmpty())
        accessibility_.setDescription(description_);
    accessibility_.connectAction(SIGNAL(pressAction()), this, SLOT(click()));
}

void ZVBareButton::click() {
    if (isEnabled())
        Q_EMIT clicked();
}

} // namespace zv
