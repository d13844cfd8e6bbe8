#pragma once
// The desktop notification of an agent item: its title ("Freigabe nötig · Codex" and its kin),
// the session's name or the item's title beneath it, and the item's id for the click.

#include "agent/AgentInboxItem.h"
#include "platform/notifications/Notifications.h"

#include <QString>

#include <optional>

namespace zv {

class NativeNotificationEscalator;

QString agentNotificationTitle(AgentEventKind kind, const QString& adapter);
// `subtitle` (the session's name) stands in for the item's own title.
NotificationRequest agentNotificationRequest(const AgentInboxItem& item,
                                             const std::optional<QString>& subtitle = std::nullopt);
// Hands the item's notification to the escalator.
void notifyAgentItem(NativeNotificationEscalator& escalator, const AgentInboxItem& item,
                     const std::optional<QString>& subtitle = std::nullopt);

} // namespace zv
