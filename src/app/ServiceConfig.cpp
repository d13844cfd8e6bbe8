#include "app/ServiceConfig.h"

#include "app/Log.h"

#include <QHostAddress>

namespace zv {

namespace detail_ServiceConfig {
bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace detail_ServiceConfig

ServiceConfig ServiceConfig::fromEnvironment() {
    return fromSetting(qEnvironmentVariable("ZV_SERVICE_URL"));
}

ServiceConfig ServiceConfig::fromSetting(const QString& value) {
    ServiceConfig config;
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return config;
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool acceptable =
        url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("https") ||
         (scheme == QLatin1String("http") && detail_ServiceConfig::isLoopbackHost(url.host())));
    if (!acceptable) {
        qCWarning(lcApp).noquote() << "ZV_SERVICE_URL ignoriert (nur https oder http an diesen Rechner):"
                                   << url.toString(QUrl::RemoveUserInfo);
        return config;
    }
    config.baseUrl = url;
    return config;
}

} // namespace zv
