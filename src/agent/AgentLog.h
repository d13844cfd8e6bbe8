#pragma once
// Log categories of agent mode.
#include <QLoggingCategory>

namespace zv {
Q_DECLARE_LOGGING_CATEGORY(lcAgentSocket)
Q_DECLARE_LOGGING_CATEGORY(lcAgentInbox)
Q_DECLARE_LOGGING_CATEGORY(lcAgentLoop)
Q_DECLARE_LOGGING_CATEGORY(lcAgentIntegration)
Q_DECLARE_LOGGING_CATEGORY(lcCodexIntegration)
Q_DECLARE_LOGGING_CATEGORY(lcGrokIntegration)
Q_DECLARE_LOGGING_CATEGORY(lcAgentStimme)
} // namespace zv
