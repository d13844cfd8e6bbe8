#pragma once
// Log categories of the rescue clients.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcRescue)      // "at.qelto.zelvan.zodi.Rescue"
Q_DECLARE_LOGGING_CATEGORY(lcShadowFetch) // "at.qelto.zelvan.zodi.ShadowFetch"

} // namespace zv
