#include "platform/process/linux/ProcProcessTable.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace zv {

std::int64_t ProcProcessTable::ownPid() const {
    return ::getpid();
}

bool ProcProcessTable::isRunning(std::int64_t pid) {
    return pid > 0 && startTime(pid).has_value();
}

std::optional<QString> ProcProcessTable::executablePath(std::int64_t pid) {
    if (pid <= 0)
        return std::nullopt;
    const QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

std::optional<std::uint64_t> ProcProcessTable::startTime(std::int64_t pid) {
    if (pid <= 0)
        return std::nullopt;
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = f.readAll();
    // The command name is in parentheses and may hold blanks: count fields after the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Field 22 (starttime) is the 20th after the state field's position 3.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const std::uint64_t start = fields[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    // A zombie has ended already.
    if (!fields.isEmpty() && fields[0] == "Z")
        return std::nullopt;
    return start;
}

} // namespace zv
