// The loop manager's operations behind the agent panel and its card buttons: opening a session in
// the Claude desktop app, the time left to answer, typed answers and hand-typed drafts, the mutes of
// a project or a session, and the drafts the panel takes over.

#include "agent/AgentLog.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentVorleser.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"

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
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = names_->sessionEintrag(*item);
    if (!eintrag || !eintrag->hostSessionId)
        return false;
    const std::optional<QUrl> link = sessionLink(*eintrag->hostSessionId);
    if (!link)
        return false;
    // The user decides in the session: a permission request waiting for this card is answered
    // there, and a held stop hook lets its agent go on. Both end before the link is handed on, so
    // nothing waits on a card the user has left, whether or not the link opens.
    if (item->eventKind == AgentEventKind::permission && item->requestState == AgentRequestState::open)
        if (const AgentHeldRequest* frage = held_->frage(item->id))
            held_->frageAbschliessen(frage->nonce(), AgentRequestState::cancelled,
                                     detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled,
                                                                      "opened_in_session", "none"));
    held_->stopsFreigeben({item->id});
    return linkOeffner_ && linkOeffner_->oeffnen(*link);
}

void AgentLoopManager::gehaltenAntwortSenden(const QUuid& itemId, const QString& text,
                                             std::function<void(bool)> fertig) {
    if (text.left(8000).trimmed().isEmpty())
        return;
    nachrichtAntworten(itemId, text, false, std::move(fertig));
}

// Mutes of a project or a session, asked from a card.

void AgentLoopManager::projektStummSchalten(bool stumm, const AgentInboxItem& item) {
    if (!store_->projektStummSetzen(stumm, item.cwd))
        return;
    qCInfo(lcAgentLoop).noquote() << QStringLiteral("Projekt stumm: %1").arg(stumm ? u"an" : u"aus");
    if (stumm)
        stummAnwenden();
}

void AgentLoopManager::sessionStummSchalten(bool stumm, const AgentInboxItem& item) {
    if (!store_->sessionStummSetzen(stumm, item.adapter, item.sessionId))
        return;
    qCInfo(lcAgentLoop).noquote() << QStringLiteral("Session stumm: %1").arg(stumm ? u"an" : u"aus");
    if (stumm)
        stummAnwenden();
}

void AgentLoopManager::stummAnwenden() {
    QList<QUuid> stumme;
    const WallTime jetzt = store_->now();
    for (const AgentInboxItem& item : store_->items()) {
        const std::optional<QString> projekt = AgentInboxStore::projektSchluessel(item.cwd);
        if ((projekt && store_->stummeProjekte().contains(*projekt)) ||
            store_->sessionStummAktiv(item.sessionKey(), jetzt))
            stumme.append(item.id);
    }
    if (stumme.isEmpty())
        return;
    const QSet<QUuid> betroffen(stumme.cbegin(), stumme.cend());
    hoerrundeLauf()->entfernen(betroffen);
    for (const QUuid& id : store_->nachholenAbschliessen(stumme))
        entwurfUebergeben(id);
    if (vorleser_ && vorleser_->liestElement() && betroffen.contains(*vorleser_->liestElement()))
        vorleser_->stoppen();
    held_->stopsFreigeben(betroffen);
    held_->freigabenAbbrechen(true);
    held_->fragenAbweisen(betroffen);
}

// Drafts the panel takes over, and where it stands.

std::optional<std::pair<QUuid, QString>> AgentLoopManager::uebergabeAbholen(const std::optional<QUuid>& id) {
    const auto nehmen = [this](const QUuid& kandidat) -> std::optional<std::pair<QUuid, QString>> {
        uebergabenEntfernen({kandidat});
        const std::optional<AgentInboxItem> item = store_->element(kandidat);
        if (item && item->antwortEntwurf)
            return std::pair(kandidat, *item->antwortEntwurf);
        return std::nullopt;
    };
    if (id) {
        if (rundeBeiElement(*id))
            return std::nullopt;
        return nehmen(*id);
    }
    const QList<QUuid> liste = entwurfUebergaben_;
    for (const QUuid& kandidat : liste) {
        if (rundeBeiElement(kandidat))
            continue;
        if (auto gefunden = nehmen(kandidat))
            return gefunden;
    }
    return std::nullopt;
}

bool AgentLoopManager::rundeBeiElement(const QUuid& id) const {
    return hoerrunde_.art != AgentHoerrunde::Zustand::Art::ruhe && hoerrunde_.itemId == id;
}

void AgentLoopManager::eingeklappteUebergeben() {
    if (!eingeklappterEntwurf_)
        return;
    const QUuid id = *eingeklappterEntwurf_;
    setEingeklappterEntwurf(std::nullopt);
    entwurfUebergeben(id);
}

} // namespace zv
