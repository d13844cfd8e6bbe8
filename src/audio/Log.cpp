#include "audio/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcAudio, "at.qelto.zelvan.zodi.Audio")
} // namespace zv
