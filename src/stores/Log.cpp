#include "stores/Log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcDictionary, "at.qelto.zelvan.zodi.Dictionary")

} // namespace zv
