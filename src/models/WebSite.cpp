#include "models/WebSite.h"

#include <QStringList>

namespace zv {

QString webLanguagePathPrefix(const QString& firstPreferredLanguage) {
    const QString language = firstPreferredLanguage.isEmpty() ? QStringLiteral("de") : firstPreferredLanguage;
    return language.startsWith(QLatin1String("en")) ? QStringLiteral("/en/") : QStringLiteral("/");
}

std::optional<QUrl> webSiteAddress(const QUrl& base, const QString& path) {
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty() ||
        !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    url.setPort(base.port());
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString systemVersionTriple(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    QStringList triple;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint number = i < parts.size() ? parts[i].trimmed().toUInt(&ok) : 0;
        triple << QString::number(ok ? number : 0);
    }
    return triple.join(QLatin1Char('.'));
}

std::optional<QUrl> supportPageURL(const QUrl& base, const QString& pathPrefix, const QString& appVersion,
                                   const QString& systemVersion) {
    std::optional<QUrl> url = webSiteAddress(base, pathPrefix + QStringLiteral("support/"));
    if (!url)
        return std::nullopt;
    // Both items always, in this order, each value escaped (an empty value stays "v=").
    auto escaped = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    url->setQuery(QStringLiteral("v=%1&os=%2").arg(escaped(appVersion), escaped(systemVersion)),
                  QUrl::StrictMode);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

} // namespace zv
