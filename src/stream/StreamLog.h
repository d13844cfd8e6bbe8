#pragma once
// Log category of the speech stream.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcStream) // "at.qelto.zelvan.zodi.Stream"

} // namespace zv
