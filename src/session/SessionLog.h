#pragma once
// Log category of the dictation session.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcDictation) // "at.qelto.zelvan.zodi.Dictation"

} // namespace zv
