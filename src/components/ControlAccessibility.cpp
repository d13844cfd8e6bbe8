#include "components/ControlAccessibility.h"

#include <QMetaProperty>
#include <QMetaType>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace zv {

QObject* qtQuickAttached(QQuickItem* item, const char* pointerType, QObject* (*&maker)(QObject*)) {
    // Qt Quick registers its attaching types with the QML types of QtQuick, which every engine that
    // made one of our items has loaded.
    if (!maker) {
        const QMetaObject* type = QMetaType::fromName(pointerType).metaObject();
        if (!type)
            return nullptr;
        maker = qmlAttachedPropertiesFunction(item, type);
        if (!maker)
            return nullptr;
    }
    return qmlAttachedPropertiesObject(item, maker, true);
}

QObject* attachedAccessible(QQuickItem* item) {
    static QObject* (*maker)(QObject*) = nullptr;
    return qtQuickAttached(item, "QQuickAccessibleAttached*", maker);
}

void ControlAccessibility::attach(QQuickItem* item, QAccessible::Role role) {
    attached_ = attachedAccessible(item);
    if (!attached_)
        return;
    ownName_ = attached_->property("name").toString().isEmpty();
    attached_->setProperty("role", QVariant::fromValue(role));
}

void ControlAccessibility::setName(const QString& name) {
    if (!attached_ || !ownName_ || name_ == name)
        return;
    // Every control's attached object is of the one type: its name is looked up once.
    static const QMetaProperty property =
        attached_->metaObject()->property(attached_->metaObject()->indexOfProperty("name"));
    property.write(attached_, name);
    name_ = name;
}

void ControlAccessibility::setState(const char* name, bool value) {
    if (attached_)
        attached_->setProperty(name, value);
}

} // namespace zv
