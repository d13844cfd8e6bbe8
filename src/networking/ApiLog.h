#pragma once
// Log categories of the service client and the account session.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcAPI)     // "at.qelto.zelvan.zodi.API"
Q_DECLARE_LOGGING_CATEGORY(lcSession) // "at.qelto.zelvan.zodi.Session"

} // namespace zv
