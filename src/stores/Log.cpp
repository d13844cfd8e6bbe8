#include "stores/Log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcDictionary, "at.qelto.zelvan.zodi.Dictionary")
Q_LOGGING_CATEGORY(lcTextModuleStore, "at.qelto.zelvan.zodi.TextModuleStore")

} // namespace zv
