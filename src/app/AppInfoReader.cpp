#include "app/AppInfoReader.h"

#include "app/BuildVersion.h"

namespace zv {

AppInfo readAppInfo(const SystemInfo& system) {
    AppInfo info;
    if (const QString version = QString::fromUtf8(build::kVersion); !version.isEmpty())
        info.shortVersion = version;
    if (const QString number = QString::fromUtf8(build::kBuildNumber); !number.isEmpty())
        info.buildNumber = number;
    info.osName = system.osName();
    info.osVersion = system.osVersion();
    info.model = system.model();
    return info;
}

} // namespace zv
