#include "rescue/RescueLog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcRescue, "at.qelto.zelvan.zodi.Rescue")
Q_LOGGING_CATEGORY(lcShadowFetch, "at.qelto.zelvan.zodi.ShadowFetch")

} // namespace zv
