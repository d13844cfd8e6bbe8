#include "session/SessionLog.h"

namespace zv {

Q_LOGGING_CATEGORY(lcDictation, "at.qelto.zelvan.zodi.Dictation")

} // namespace zv
