#include "components/NearestEnvironment.h"

#include "components/Env.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <cstring>

namespace zv {

ZVEnv* nearestEnvironment(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (auto* found = qobject_cast<ZVEnv*>(qmlAttachedPropertiesObject<ZVEnv>(at, false)))
            return found;
        // Above a window's own item, the window's setting, if it has one (a window that asks for
        // its scheme has): an environment made here would make one on every item up to the
        // window, each only repeating the window's values.
        if (!at->parentItem()) {
            if (QQuickWindow* window = at->window(); window && window->contentItem() == at)
                if (auto* found = qobject_cast<ZVEnv*>(qmlAttachedPropertiesObject<ZVEnv>(window, false)))
                    return found;
            break;
        }
        if (isPopupItem(at->parentItem()))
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
