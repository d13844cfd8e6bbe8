#include "components/NearestEnvironment.h"

#include "components/Env.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

#include <cstring>

namespace zv {

ZVEnv* nearestEnvironment(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (auto* found = qobject_cast<ZVEnv*>(qmlAttachedPropertiesObject<ZVEnv>(at, false)))
            return found;
        if (!at->parentItem() || isPopupItem(at->parentItem()))
            break;
    }
    return ZVEnv::of(item);
}

bool isPopupItem(const QQuickItem* item) {
    // The popup's item is of a class the controls keep to themselves, known by its name only. It
    // derives from QQuickItem: only the classes below that one need their names compared, one
    // string each, where asking the object whether it inherits the name asks every class of it
    // for its own name and those of its interfaces.
    for (const QMetaObject* meta = item->metaObject(); meta && meta != &QQuickItem::staticMetaObject;
         meta = meta->superClass())
        if (std::strcmp(meta->className(), "QQuickPopupItem") == 0)
            return true;
    return false;
}

} // namespace zv
