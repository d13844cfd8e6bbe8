#pragma once
// Log categories of the dictation's floating surfaces and the first run.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcRecorder)   // "at.qelto.zelvan.zodi.Recorder"
Q_DECLARE_LOGGING_CATEGORY(lcLivePill)   // "at.qelto.zelvan.zodi.LivePill"
Q_DECLARE_LOGGING_CATEGORY(lcOnboarding) // "at.qelto.zelvan.zodi.Onboarding"
Q_DECLARE_LOGGING_CATEGORY(lcForms)      // "at.qelto.zelvan.zodi.Forms"

} // namespace zv
