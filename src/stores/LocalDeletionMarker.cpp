#include "stores/LocalDeletionMarker.h"

#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

namespace zv {

std::optional<LocalDeletionMarker> readLocalDeletionMarker(const UserDefaults& defaults) {
    if (auto bare = defaults.integerValue(kLocalDeletionMarkerKey))
        return LocalDeletionMarker{*bare, std::nullopt};
    const auto dict = defaults.dictionaryValue(kLocalDeletionMarkerKey);
    if (!dict)
        return std::nullopt;
    const QVariant account = dict->value(QStringLiteral("account"));
    if (account.typeId() != QMetaType::LongLong && account.typeId() != QMetaType::Int)
        return std::nullopt;
    LocalDeletionMarker marker{account.toLongLong(), std::nullopt};
    const QVariant at = dict->value(QStringLiteral("at"));
    if (at.typeId() == QMetaType::Double || at.typeId() == QMetaType::LongLong ||
        at.typeId() == QMetaType::Int)
        marker.at = at.toDouble();
    return marker;
}

void writeLocalDeletionMarker(UserDefaults& defaults, qint64 account) {
    const double now =
        std::chrono::duration<double>(Scheduler::current().wallNow().time_since_epoch()).count();
    defaults.set(kLocalDeletionMarkerKey, QVariantMap{{QStringLiteral("account"), QVariant(account)},
                                                      {QStringLiteral("at"), QVariant(now)}});
}

void removeLocalDeletionMarker(UserDefaults& defaults) {
    defaults.remove(kLocalDeletionMarkerKey);
}

} // namespace zv
