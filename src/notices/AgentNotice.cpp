#include "notices/AgentNotice.h"

#include "notices/NativeNotificationEscalator.h"

#include <QCoreApplication>

namespace zv {

QString agentNotificationTitle(AgentEventKind kind, const QString& adapter) {
    const QString tool = adapter == QLatin1String("codex")  ? QStringLiteral("Codex")
                         : adapter == QLatin1String("grok") ? QStringLiteral("Grok")
                                                            : QStringLiteral("Claude Code");
    QString head;
    switch (kind) {
    case AgentEventKind::question:
    case AgentEventKind::needsAttention:
        head = QCoreApplication::translate("NativeNotificationEscalator", "Antwort nötig");
        break;
    case AgentEventKind::permission:
        head = QCoreApplication::translate("NativeNotificationEscalator", "Freigabe nötig");
        break;
    case AgentEventKind::turnCompleted:
        head = QCoreApplication::translate("NativeNotificationEscalator", "Fertig");
        break;
    case AgentEventKind::turnFailed:
        head = QCoreApplication::translate("NativeNotificationEscalator", "Fehlgeschlagen");
        break;
    case AgentEventKind::sessionEnded:
    case AgentEventKind::unknown:
        head = QCoreApplication::translate("NativeNotificationEscalator", "Meldung");
        break;
    }
    return head + QStringLiteral(" \u00B7 ") + tool;
}

NotificationRequest agentNotificationRequest(const AgentInboxItem& item,
                                             const std::optional<QString>& subtitle) {
    NotificationRequest r;
    r.identifier = NativeNotificationEscalator::identifier(item.id);
    r.title = agentNotificationTitle(item.eventKind, item.adapter);
    r.subtitle = subtitle ? *subtitle : item.titel ? *item.titel : item.displayName;
    r.body = QCoreApplication::translate("NativeNotificationEscalator", "Details im Panel");
    r.category = QStringLiteral("agent");
    r.userInfo.insert(QString::fromLatin1(NativeNotificationEscalator::kAgentItemKey),
                      NativeNotificationEscalator::identifier(item.id));
    return r;
}

void notifyAgentItem(NativeNotificationEscalator& escalator, const AgentInboxItem& item,
                     const std::optional<QString>& subtitle) {
    escalator.notifyAgentItem(item.id, agentNotificationRequest(item, subtitle));
}

} // namespace zv
