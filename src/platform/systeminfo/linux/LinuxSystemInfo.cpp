#include "platform/systeminfo/linux/LinuxSystemInfo.h"

#include <QFile>

namespace zv {

namespace detail_LinuxSystemInfo {
QByteArray readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}
} // namespace detail_LinuxSystemInfo

QString LinuxSystemInfo::osReleaseValue(const QByteArray& contents, const QByteArray& key) {
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(key + '='))
            continue;
        QByteArray value = line.mid(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return {};
}

LinuxSystemInfo::LinuxSystemInfo(QString osReleasePath, QString dmiDirectory) {
    const QByteArray release = detail_LinuxSystemInfo::readSmall(osReleasePath);
    name_ = osReleaseValue(release, "NAME");
    version_ = osReleaseValue(release, "VERSION_ID");
    const QString vendor =
        QString::fromUtf8(detail_LinuxSystemInfo::readSmall(dmiDirectory + QStringLiteral("/sys_vendor")).trimmed());
    const QString product =
        QString::fromUtf8(detail_LinuxSystemInfo::readSmall(dmiDirectory + QStringLiteral("/product_name")).trimmed());
    model_ = (vendor.isEmpty() || product.startsWith(vendor)) ? product : vendor + QLatin1Char(' ') + product;
}

} // namespace zv
