#pragma once
// Log categories of the stores.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcDictionary)      // "at.qelto.zelvan.zodi.Dictionary"
Q_DECLARE_LOGGING_CATEGORY(lcTextModuleStore) // "at.qelto.zelvan.zodi.TextModuleStore"

} // namespace zv
