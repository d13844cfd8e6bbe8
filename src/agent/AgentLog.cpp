#include "agent/AgentLog.h"

namespace zv {
Q_LOGGING_CATEGORY(lcAgentSocket, "at.qelto.zelvan.zodi.AgentSocket")
Q_LOGGING_CATEGORY(lcAgentInbox, "at.qelto.zelvan.zodi.AgentInbox")
} // namespace zv
