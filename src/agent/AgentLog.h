#pragma once
// Log categories of agent mode.
#include <QLoggingCategory>

namespace zv {
Q_DECLARE_LOGGING_CATEGORY(lcAgentSocket)
Q_DECLARE_LOGGING_CATEGORY(lcAgentInbox)
} // namespace zv
