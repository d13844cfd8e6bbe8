#include "audio/CaptureBlocker.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace zv {

std::optional<CaptureFailure> microphoneCaptureBlocker(const QString& exeLink) {
    char target[4096];
    const QByteArray link = QFile::encodeName(exeLink);
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return std::nullopt; // nothing known: do not block
    const QString path = QFile::decodeName(QByteArray(target, qsizetype(n)));
    // The kernel marks a program file that was removed or replaced since the process started.
    if (path.endsWith(QLatin1String(" (deleted)")) || !QFileInfo::exists(path))
        return CaptureFailure::restartRequired;
    return std::nullopt;
}

} // namespace zv
