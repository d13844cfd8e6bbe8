#pragma once
// Log category of the assistant.

#include <QLoggingCategory>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcAssistant) // "at.qelto.zelvan.zodi.AssistantSession"

} // namespace zv
