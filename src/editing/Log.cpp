#include "editing/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcEditOverride, "at.qelto.zelvan.zodi.EditOverride")
} // namespace zv
