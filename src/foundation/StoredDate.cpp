#include "foundation/StoredDate.h"

#include "base/ReferenceDate.h"

namespace zv {

WallTime wallTimeFromDateTime(const QDateTime& date) {
    if (!date.isValid())
        return kEarliestWallTime;
    return wallTimeFromUnixMilliseconds(date.toMSecsSinceEpoch());
}

QDateTime dateTimeFromWallTime(WallTime time) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC);
}

} // namespace zv
