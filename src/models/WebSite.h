#pragma once
// Addresses on the web site: its host is the service's base setting, every path is one of ours, and
// only an https base gives an address. The language part of a path follows the interface language.

#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

// "/en/" when the first preferred language begins with "en", "/" otherwise (an empty list counts as
// "de").
QString webLanguagePathPrefix(const QString& firstPreferredLanguage);

// The base's scheme, host and port with `path` (which starts with "/"); none when the base is not an
// https address with a host. The base's own path, query and fragment are dropped.
std::optional<QUrl> webSiteAddress(const QUrl& base, const QString& path);

// The system version as three plain decimal numbers ("12" → "12.0.0", "14.5" → "14.5.0"); parts that
// are not numbers count as 0.
QString systemVersionTriple(const QString& version);

// <base><prefix>support/?v=<appVersion>&os=<systemVersion>, both values escaped as query items.
std::optional<QUrl> supportPageURL(const QUrl& base, const QString& pathPrefix, const QString& appVersion,
                                   const QString& systemVersion);

} // namespace zv
