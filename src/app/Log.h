#pragma once
// Log category of the application object and its start-up.

#include <QLoggingCategory>

namespace zv {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace zv
