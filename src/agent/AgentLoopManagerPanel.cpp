// The loop manager's operations behind the agent panel's card buttons: opening a session in the
// Claude desktop app, the time left to answer, typed answers and hand-typed drafts.

#include "agent/AgentLog.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentLoopManagerInternal.h"

namespace zv {

namespace detail_AgentLoopManagerPanel {
// The Claude desktop app's link prefix; only the host session id follows it.
constexpr auto kSessionLinkPrefix = "claude://claude.ai/epitaxy/";
} // namespace detail_AgentLoopManagerPanel

std::optional<QUrl> AgentLoopManager::sessionLink(const QString& hostSessionId) {
    if (hostSessionId.isEmpty())
        return std::nullopt;
    // The id is percent-encoded whole: a slash, "?", "#" or ".." in it cannot change the path.
    const QByteArray id = QUrl::toPercentEncoding(hostSessionId);
    const QUrl link(QString::fromLatin1(detail_AgentLoopManagerPanel::kSessionLinkPrefix + id),
                    QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != QLatin1String("claude"))
        return std::nullopt;
    return link;
}

bool AgentLoopManager::inClaudeOeffnen(const AgentInboxItem& angefragt) {
    const std::optional<AgentInboxItem> item = store_->element(angefragt.id);
    if (!item)
        return false;
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = sessionEintrag(*item);
    if (!eintrag || !eintrag->hostSessionId)
        return false;
    const std::optional<QUrl> link = sessionLink(*eintrag->hostSessionId);
    if (!link || !linkOeffner_ || !linkOeffner_->oeffnen(*link))
        return false;
    // The session took over: a permission request waiting for this card is answered there.
    if (item->eventKind == AgentEventKind::permission && item->requestState == AgentRequestState::open) {
        for (const OffeneFrage& frage : std::as_const(offeneFragen_))
            if (frage.itemId == item->id) {
                frageAbschliessen(frage.nonce, AgentRequestState::cancelled,
                                  detail_AgentLoopManager::koerper("cancelled", "opened_in_session", "none"));
                break;
            }
    }
    stopsFreigeben({item->id});
    return true;
}

void AgentLoopManager::gehaltenAntwortSenden(const QUuid& itemId, const QString& text,
                                             std::function<void(bool)> fertig) {
    if (text.left(8000).trimmed().isEmpty())
        return;
    nachrichtAntworten(itemId, text, false, std::move(fertig));
}

} // namespace zv
