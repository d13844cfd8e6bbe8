#include "fields/AppContextMap.h"

#include "foundation/Json.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

Q_LOGGING_CATEGORY(lcAppContext, "at.qelto.zelvan.zodi.AppContext")

namespace detail_AppContextMap {
std::optional<QHash<QString, QString>> stringTable(const QJsonValue& v) {
    if (!v.isObject())
        return std::nullopt;
    QHash<QString, QString> table;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        table.insert(it.key(), it.value().toString());
    }
    return table;
}
} // namespace detail_AppContextMap

QString AppContextMap::resourcePath() {
    return QStringLiteral(":/fields/app-context-map.json");
}

std::optional<AppContextMap> AppContextMap::decode(const QByteArray& json) {
    const auto parsed = zv::json::parseObject(json);
    if (!parsed)
        return std::nullopt;
    const QJsonObject& o = *parsed;
    const QJsonValue version = o.value(QStringLiteral("schema_version"));
    // An integer: a whole number that a double holds exactly.
    if (!version.isDouble() || version.toDouble() != double(version.toInteger()))
        return std::nullopt;
    const QJsonValue browsers = o.value(QStringLiteral("browsers"));
    if (!browsers.isArray())
        return std::nullopt;
    AppContextMap map;
    map.schemaVersion = version.toInteger();
    for (const QJsonValue& b : browsers.toArray()) {
        if (!b.isString())
            return std::nullopt;
        map.browsers.insert(b.toString());
    }
    auto byBundle = detail_AppContextMap::stringTable(o.value(QStringLiteral("byBundleId")));
    auto byHost = detail_AppContextMap::stringTable(o.value(QStringLiteral("byUrlHost")));
    if (!byBundle || !byHost)
        return std::nullopt;
    map.byBundleId = std::move(*byBundle);
    map.byUrlHost = std::move(*byHost);
    return map;
}

AppContextMap AppContextMap::load(const QString& path) {
    QFile file(path);
    std::optional<AppContextMap> map;
    if (file.open(QIODevice::ReadOnly))
        map = decode(file.readAll());
    if (!map) {
        qCCritical(lcAppContext).noquote() << QStringLiteral(
            "app-context-map.json fehlt/nicht parsebar → leere Map (alle Kontexte → default)");
        return AppContextMap{};
    }
    return *map;
}

const AppContextMap& AppContextMap::shared() {
    static const AppContextMap map = load();
    return map;
}

std::optional<QString> AppContextMap::hostCategory(const QString& host) const {
    QStringList labels = host.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (labels.size() >= 2) {
        const auto hit = byUrlHost.constFind(labels.join(QLatin1Char('.')));
        if (hit != byUrlHost.constEnd())
            return *hit;
        labels.removeFirst();
    }
    return std::nullopt;
}

std::optional<QString> AppContextMap::category(const std::optional<QString>& bundleId,
                                               const std::optional<QString>& host) const {
    if (!bundleId)
        return std::nullopt;
    if (browsers.contains(*bundleId))
        return host ? hostCategory(*host) : std::nullopt;
    const auto hit = byBundleId.constFind(*bundleId);
    if (hit == byBundleId.constEnd())
        return std::nullopt;
    return *hit;
}

} // namespace zv
