#include "foundation/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcQueue, "at.qelto.zelvan.zodi.Queue")
Q_LOGGING_CATEGORY(lcDefaults, "at.qelto.zelvan.zodi.Defaults")
Q_LOGGING_CATEGORY(lcFiles, "at.qelto.zelvan.zodi.Files")
} // namespace zv
