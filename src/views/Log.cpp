#include "views/Log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcRecorder, "at.qelto.zelvan.zodi.Recorder")
Q_LOGGING_CATEGORY(lcLivePill, "at.qelto.zelvan.zodi.LivePill")
Q_LOGGING_CATEGORY(lcOnboarding, "at.qelto.zelvan.zodi.Onboarding")
Q_LOGGING_CATEGORY(lcForms, "at.qelto.zelvan.zodi.Forms")

} // namespace zv
