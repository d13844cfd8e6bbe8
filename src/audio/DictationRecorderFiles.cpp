#include "audio/DictationRecorderFiles.h"

#include "base/Uuid.h"

#include <QFileInfo>

namespace zv {

QString newCaptureURL(const QString& folder, const QString& tempPrefix, std::optional<std::int64_t> userId,
                      bool omitUser) {
    QString name = tempPrefix;
    if (userId && *userId >= 1 && !omitUser)
        name += QStringLiteral("u%1-").arg(*userId);
    name += QString::fromStdString(makeUuidText()) + QStringLiteral(".m4a");
    return folder + QLatin1Char('/') + name;
}

QString recordingSideFile(const QString& recordingPath) {
    const QFileInfo info(recordingPath);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return recordingPath + QStringLiteral(".json");
    return recordingPath.left(recordingPath.size() - suffix.size()) + QStringLiteral("json");
}

} // namespace zv
