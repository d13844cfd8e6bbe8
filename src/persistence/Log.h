#pragma once
// Log categories of the persistence layer.

#include <QLoggingCategory>

namespace zv {

// Database files: opening, damage and repair.
Q_DECLARE_LOGGING_CATEGORY(lcPersistence)

} // namespace zv
