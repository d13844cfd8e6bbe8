#include "assistant/Log.h"

namespace zv {

Q_LOGGING_CATEGORY(lcAssistant, "at.qelto.zelvan.zodi.AssistantSession")

} // namespace zv
