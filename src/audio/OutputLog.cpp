#include "audio/OutputLog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcOtherAudio, "at.qelto.zelvan.zodi.OtherAudio")
Q_LOGGING_CATEGORY(lcFremdtonSperre, "at.qelto.zelvan.zodi.FremdtonSperre")

} // namespace zv
