#include "app/SystemInfo.h"

#include "app/BuildVersion.h"

#include <QFile>

namespace zv {

namespace detail_SystemInfo {
QString unquote(const QString& raw) {
    if (raw.size() >= 2 && raw.front() == QLatin1Char('\'') && raw.back() == QLatin1Char('\''))
        return raw.mid(1, raw.size() - 2);
    if (raw.size() >= 2 && raw.front() == QLatin1Char('"') && raw.back() == QLatin1Char('"')) {
        QString out;
        const QString inner = raw.mid(1, raw.size() - 2);
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            out += inner[i];
        }
        return out;
    }
    return raw;
}

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}
} // namespace detail_SystemInfo

QHash<QString, QString> parseOsRelease(const QByteArray& text) {
    QHash<QString, QString> values;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        values.insert(line.left(eq).trimmed(), detail_SystemInfo::unquote(line.mid(eq + 1).trimmed()));
    }
    return values;
}

AppInfo readAppInfo(const SystemInfoSources& sources) {
    AppInfo info;
    if (const QString version = QString::fromUtf8(build::kVersion); !version.isEmpty())
        info.shortVersion = version;
    if (const QString number = QString::fromUtf8(build::kBuildNumber); !number.isEmpty())
        info.buildNumber = number;
    const auto osRelease = parseOsRelease(detail_SystemInfo::readSmallFile(sources.osReleaseFile));
    info.osVersion = osRelease.value(QStringLiteral("VERSION_ID"));
    info.osName = osRelease.value(QStringLiteral("NAME"));
    info.model = QString::fromUtf8(detail_SystemInfo::readSmallFile(sources.productNameFile)).trimmed();
    return info;
}

} // namespace zv
