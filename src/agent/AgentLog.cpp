#include "agent/AgentLog.h"

namespace zv {
Q_LOGGING_CATEGORY(lcAgentSocket, "at.qelto.zelvan.zodi.AgentSocket")
Q_LOGGING_CATEGORY(lcAgentInbox, "at.qelto.zelvan.zodi.AgentInbox")
Q_LOGGING_CATEGORY(lcAgentLoop, "at.qelto.zelvan.zodi.AgentLoop")
Q_LOGGING_CATEGORY(lcAgentIntegration, "at.qelto.zelvan.zodi.AgentIntegration")
Q_LOGGING_CATEGORY(lcCodexIntegration, "at.qelto.zelvan.zodi.CodexIntegration")
Q_LOGGING_CATEGORY(lcGrokIntegration, "at.qelto.zelvan.zodi.GrokIntegration")
Q_LOGGING_CATEGORY(lcAgentStimme, "at.qelto.zelvan.zodi.AgentStimme")
} // namespace zv
