#include "services/RequiredUpdatePolicy.h"

#include "foundation/Json.h"

#include <cmath>

namespace zv {

std::expected<RequiredUpdatePolicy, QString> RequiredUpdatePolicy::fromJson(const QJsonObject& o) {
    const auto id = json::string(o, u"id");
    const QJsonValue build = o.value(QLatin1String("minimum_build"));
    const auto installAfter = json::number(o, u"install_after");
    if (!id || !json::isInteger(build) || !installAfter)
        return std::unexpected(QStringLiteral("id, minimum_build or install_after missing"));
    RequiredUpdatePolicy p{*id, *json::integer(build), *installAfter, std::nullopt};
    const QJsonValue expires = o.value(QLatin1String("expires_at"));
    if (!expires.isUndefined() && !expires.isNull()) {
        if (!expires.isDouble())
            return std::unexpected(QStringLiteral("expires_at is not a number"));
        p.expiresAt = expires.toDouble();
    }
    return p;
}

bool RequiredUpdatePolicy::applies(qint64 build, double now) const {
    if (id.isEmpty() || build <= 0 || build >= minimumBuild || !std::isfinite(installAfter))
        return false;
    if (!expiresAt)
        return true;
    return std::isfinite(*expiresAt) && *expiresAt > installAfter && *expiresAt > now;
}

bool RequiredUpdatePolicy::installDue(qint64 build, std::optional<qint64> readyBuild, double now) const {
    return applies(build, now) && installAfter <= now && readyBuild.value_or(0) >= minimumBuild;
}

} // namespace zv
