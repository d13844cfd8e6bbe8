#pragma once
// What the program learns about itself at start: its version from the build, the system from
// /etc/os-release and the machine model from the firmware tables.

#include "foundation/AppInfo.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace zv {

struct SystemInfoSources {
    QString osReleaseFile = QStringLiteral("/etc/os-release");
    QString productNameFile = QStringLiteral("/sys/class/dmi/id/product_name");
};

// The AppInfo of this build on this machine. Missing files leave their fields empty.
AppInfo readAppInfo(const SystemInfoSources& sources = {});

// KEY=value lines of an os-release file; values may be quoted ('…' literally, "…" with
// backslash escapes). Comments and malformed lines are skipped.
QHash<QString, QString> parseOsRelease(const QByteArray& text);

} // namespace zv
