#include "components/NearestEnvironment.h"

#include "components/Env.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace zv {

ZVEnv* nearestEnvironment(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (auto* found = qobject_cast<ZVEnv*>(qmlAttachedPropertiesObject<ZVEnv>(at, false)))
            return found;
        if (!at->parentItem() || at->parentItem()->inherits("QQuickPopupItem"))
            break;
    }
    return ZVEnv::of(item);
}

} // namespace zv
