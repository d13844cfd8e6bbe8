#include "devices/Log.h"

namespace zv {
Q_LOGGING_CATEGORY(lcSpeechMike, "at.qelto.zelvan.zodi.SpeechMike")
Q_LOGGING_CATEGORY(lcPowerMicIII, "at.qelto.zelvan.zodi.PowerMicIII")
Q_LOGGING_CATEGORY(lcFootControl, "at.qelto.zelvan.zodi.FootControl")
} // namespace zv
