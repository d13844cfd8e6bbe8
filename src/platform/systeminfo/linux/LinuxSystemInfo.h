#pragma once

#include "platform/systeminfo/SystemInfo.h"

namespace zv {

// Reads os-release(5) and the DMI product name.
class LinuxSystemInfo final : public SystemInfo {
public:
    explicit LinuxSystemInfo(QString osReleasePath = QStringLiteral("/etc/os-release"),
                             QString dmiDirectory = QStringLiteral("/sys/class/dmi/id"));
    QString osName() const override { return name_; }
    QString osVersion() const override { return version_; }
    QString model() const override { return model_; }

    // One os-release value, unquoted; empty when absent.
    static QString osReleaseValue(const QByteArray& contents, const QByteArray& key);

private:
    QString name_;
    QString version_;
    QString model_;
};

} // namespace zv
