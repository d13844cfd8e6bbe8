#include "persistence/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcPersistence, "at.qelto.zelvan.zodi.Persistence")
} // namespace zv
