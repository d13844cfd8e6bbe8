#pragma once
// Log categories of the foundation layer, and the helper that keeps private values out of logs.

#include <QLoggingCategory>
#include <QString>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcQueue)
Q_DECLARE_LOGGING_CATEGORY(lcDefaults)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

// The category name prefix every part of the app uses: "at.qelto.zelvan.zodi.<Category>".
inline constexpr const char kLogSubsystem[] = "at.qelto.zelvan.zodi";

// Private values (tokens, addresses, dictated text) appear in logs only as this marker.
inline QString redacted(const QString&) {
    return QStringLiteral("<private>");
}

} // namespace zv
