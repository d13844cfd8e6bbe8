#include "networking/ApiLog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcAPI, "at.qelto.zelvan.zodi.API")
Q_LOGGING_CATEGORY(lcSession, "at.qelto.zelvan.zodi.Session")

} // namespace zv
