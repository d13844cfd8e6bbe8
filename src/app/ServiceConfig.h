#pragma once
// Where the app finds its service. The host is a setting: ZV_SERVICE_URL, else the local
// development service.

#include <QString>
#include <QUrl>

namespace zv {

struct ServiceConfig {
    static constexpr const char kDefaultUrl[] = "http://127.0.0.1:8787";

    QUrl baseUrl = QUrl(QString::fromLatin1(kDefaultUrl));

    bool operator==(const ServiceConfig&) const = default;

    // Reads ZV_SERVICE_URL.
    static ServiceConfig fromEnvironment();
    // An https URL, or an http URL to this machine (tokens never travel in the clear). Anything
    // else is refused with a warning and the default stays.
    static ServiceConfig fromSetting(const QString& value);
};

} // namespace zv
