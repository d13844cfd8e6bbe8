#pragma once
// What assistive technology reads of a control that one C++ item draws (the switch, the icon
// button, a shortcut's key caps): the role, name and state that a QML document around the item
// would give it through `Accessible.…`, set on the same attached object of Qt Quick from C++.
// Pages hold many of these controls, and a document around each costs more than the item.

#include <QAccessible>
#include <QString>

#include <optional>

class QObject;
class QQuickItem;

namespace zv {

// The attached object of `item` of one of Qt Quick's attaching types, named as its pointer type
// (`"QQuickListView*"`), made when the item has none yet; null while Qt Quick's types are not
// registered. `maker` keeps the type's attaching function from one call to the next.
QObject* qtQuickAttached(QQuickItem* item, const char* pointerType, QObject* (*&maker)(QObject*));

// Qt Quick's attached Accessible object of `item` (what `Accessible.role: …` writes to in QML),
// made when the item has none yet. Null while Qt Quick's types are not registered.
QObject* attachedAccessible(QQuickItem* item);

// The role and name of a control, set once it is complete. A name that the control's user gave
// it in QML (`ZVToggle { Accessible.name: … }`) stays: the control's own name is then not set.
class ControlAccessibility {
public:
    // Sets `role` on the item's attached object (made if needed).
    void attach(QQuickItem* item, QAccessible::Role role);
    // The control's own name, unless its user gave it one.
    void setName(const QString& name);
    // A state flag of the control ("checkable", "checked").
    void setState(const char* name, bool value);
    QObject* object() const { return attached_; }

private:
    QObject* attached_ = nullptr;
    bool ownName_ = false;
    // The name set last: a control that sets the same name again (a list's row handed an entry
    // with the same time) writes nothing.
    std::optional<QString> name_;
};

} // namespace zv
