#pragma once

#include "platform/systeminfo/SystemInfo.h"

#include <QHash>

namespace zv {

// Reads os-release(5) and the firmware's vendor and product name.
class LinuxSystemInfo final : public SystemInfo {
public:
    explicit LinuxSystemInfo(QString osReleasePath = QStringLiteral("/etc/os-release"),
                             QString dmiDirectory = QStringLiteral("/sys/class/dmi/id"));
    QString osName() const override { return name_; }
    QString osVersion() const override { return version_; }
    QString model() const override { return model_; }

    // KEY=value lines of an os-release file; values may be quoted ('…' literally, "…" with
    // backslash escapes). Comments and malformed lines are skipped.
    static QHash<QString, QString> parseOsRelease(const QByteArray& text);

private:
    QString name_;
    QString version_;
    QString model_;
};

} // namespace zv
