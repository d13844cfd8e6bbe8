#pragma once
// Log categories of the hotkey layer.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcHotkey)

} // namespace zv
