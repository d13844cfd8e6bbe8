#pragma once
// What the running program knows about itself: bundle, version, system and machine.
// One injectable value; the application object fills it at start, tests build their own.

#include <QString>

namespace zv {

struct AppInfo {
    QString bundleIdentifier = QStringLiteral("at.qelto.zelvan.zodi");
    QString shortVersion = QStringLiteral("0.0.0"); // "0.0.0" when unset
    QString buildNumber = QStringLiteral("0");      // "0" when unset
    QString osVersion;                              // e.g. "12.8"
    QString osName;                                 // e.g. "Debian GNU/Linux"
    QString model;                                  // machine model, e.g. "ThinkPad X1"

    bool operator==(const AppInfo&) const = default;

    // The process-wide value (set once at start).
    static const AppInfo& current();
    static void setCurrent(const AppInfo& info);
};

} // namespace zv
