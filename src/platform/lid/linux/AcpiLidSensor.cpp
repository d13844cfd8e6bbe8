#include "platform/lid/linux/AcpiLidSensor.h"

#include <QDir>
#include <QFile>

namespace zv {

std::optional<bool> AcpiLidSensor::parseState(const QByteArray& contents) {
    for (const QByteArray& line : contents.split('\n')) {
        const QByteArray t = line.trimmed();
        if (!t.startsWith("state:"))
            continue;
        const QByteArray value = t.mid(6).trimmed();
        if (value == "open")
            return true;
        if (value == "closed")
            return false;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> AcpiLidSensor::isLidOpen() const {
    const QStringList lids = QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (lids.isEmpty())
        return std::nullopt;
    QFile state(root_ + QLatin1Char('/') + lids.first() + QStringLiteral("/state"));
    if (!state.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseState(state.read(256));
}

} // namespace zv
