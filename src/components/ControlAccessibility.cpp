#include "components/ControlAccessibility.h"

#include <QMetaType>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace zv {

QObject* attachedAccessible(QQuickItem* item) {
    // Qt Quick registers its attached type with the QML types of QtQuick, which every engine that
    // made one of these items has loaded.
    static QQmlAttachedPropertiesFunc make = nullptr;
    if (!make) {
        const QMetaObject* type = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
        if (!type)
            return nullptr;
        make = qmlAttachedPropertiesFunction(item, type);
        if (!make)
            return nullptr;
    }
    return qmlAttachedPropertiesObject(item, make, true);
}

void ControlAccessibility::attach(QQuickItem* item, QAccessible::Role role) {
    attached_ = attachedAccessible(item);
    if (!attached_)
        return;
    ownName_ = attached_->property("name").toString().isEmpty();
    attached_->setProperty("role", QVariant::fromValue(role));
}

void ControlAccessibility::setName(const QString& name) {
    if (attached_ && ownName_)
        attached_->setProperty("name", name);
}

void ControlAccessibility::setState(const char* name, bool value) {
    if (attached_)
        attached_->setProperty(name, value);
}

} // namespace zv
