#include "hotkeys/Log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcHotkey, "at.qelto.zelvan.zodi.Hotkey")

} // namespace zv
