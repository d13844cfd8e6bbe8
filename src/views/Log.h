#pragma once
// Log categories of the dictation's floating surfaces.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcRecorder) // "at.qelto.zelvan.zodi.Recorder"
Q_DECLARE_LOGGING_CATEGORY(lcLivePill) // "at.qelto.zelvan.zodi.LivePill"

} // namespace zv
