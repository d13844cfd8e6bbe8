#include "platform/systeminfo/linux/LinuxSystemInfo.h"

#include <QDir>
#include <QFile>

namespace zv {

namespace detail_LinuxSystemInfo {
QByteArray readSmall(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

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
} // namespace detail_LinuxSystemInfo

QHash<QString, QString> LinuxSystemInfo::parseOsRelease(const QByteArray& text) {
    QHash<QString, QString> values;
    for (const QByteArray& rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        values.insert(line.left(eq).trimmed(), detail_LinuxSystemInfo::unquote(line.mid(eq + 1).trimmed()));
    }
    return values;
}

LinuxSystemInfo::LinuxSystemInfo(QString osReleasePath, QString dmiDirectory, QString driDirectory,
                                 std::shared_ptr<const DirectRenderingProbe> directRendering)
    : driDirectory_(std::move(driDirectory)), directRendering_(std::move(directRendering)) {
    const auto release = parseOsRelease(detail_LinuxSystemInfo::readSmall(osReleasePath));
    name_ = release.value(QStringLiteral("NAME"));
    version_ = release.value(QStringLiteral("VERSION_ID"));
    const QString vendor = QString::fromUtf8(
        detail_LinuxSystemInfo::readSmall(dmiDirectory + QStringLiteral("/sys_vendor")).trimmed());
    const QString product = QString::fromUtf8(
        detail_LinuxSystemInfo::readSmall(dmiDirectory + QStringLiteral("/product_name")).trimmed());
    model_ = (vendor.isEmpty() || product.startsWith(vendor)) ? product : vendor + QLatin1Char(' ') + product;
}

// Mesa draws with its software rasteriser when the kernel offers no render node, and on an X
// server without DRI3 or DRI2 even when it does.
bool LinuxSystemInfo::rendersInSoftware() const {
    const QStringList renderNodes =
        QDir(driDirectory_)
            .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    if (renderNodes.isEmpty())
        return true;
    const std::optional<bool> direct = directRendering_->directRendering();
    return direct.has_value() && !*direct;
}

} // namespace zv
