#include "paste/Log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcInsert, "at.qelto.zelvan.zodi.Insert")
Q_LOGGING_CATEGORY(lcPasteboard, "at.qelto.zelvan.zodi.Pasteboard")
Q_LOGGING_CATEGORY(lcKeySynth, "at.qelto.zelvan.zodi.KeySynth")

} // namespace zv
