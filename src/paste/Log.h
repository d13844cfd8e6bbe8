#pragma once
// Log categories of text insertion.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcInsert)     // "at.qelto.zelvan.zodi.Insert"
Q_DECLARE_LOGGING_CATEGORY(lcPasteboard) // "at.qelto.zelvan.zodi.Pasteboard"
Q_DECLARE_LOGGING_CATEGORY(lcKeySynth)   // "at.qelto.zelvan.zodi.KeySynth"

} // namespace zv
