#pragma once
// Log categories of the edit overrides and the edit path cache.

#include <QLoggingCategory>

namespace zv {
Q_DECLARE_LOGGING_CATEGORY(lcEditOverride)
} // namespace zv
