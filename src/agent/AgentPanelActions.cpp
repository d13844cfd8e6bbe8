#include "agent/AgentPanelActions.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentHeldRequests.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLog.h"
#include "agent/AgentLoopAnschluesse.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentSessionNames.h"
#include "agent/AgentSprechfassung.h"
#include "agent/AgentVorleseText.h"
#include "agent/AgentVorleser.h"

#include <QPointer>
#include <memory>

namespace zv {

namespace detail_AgentPanelActions {
// The Claude desktop app's link prefix; only the host session id follows it.
constexpr auto kSessionLinkPrefix = "claude://claude.ai/epitaxy/";
} // namespace detail_AgentPanelActions

void AgentPanelActions::panelOeffnen(const std::optional<QUuid>& itemId) {
    if (itemId && !inboxLoaded_) {
        wartenderPanelFokus_ = itemId;
        p_.presenter.oeffnen(std::nullopt);
        return;
    }
    p_.presenter.oeffnen(itemId);
}

void AgentPanelActions::panelPerTaste() {
    if (!p_.round.agentModusBereit())
        return;
    const QList<AgentInboxItem> offen = p_.store.offeneAnliegen();
    panelOeffnen(offen.isEmpty() ? std::nullopt : std::optional(offen.front().id));
}

void AgentPanelActions::setInboxLoaded(bool geladen) {
    inboxLoaded_ = geladen;
    if (const std::optional<QUuid> fokus =
            geladen ? std::exchange(wartenderPanelFokus_, std::nullopt) : std::nullopt)
        p_.presenter.oeffnen(fokus);
}

std::optional<QUrl> AgentPanelActions::sessionLink(const QString& hostSessionId) {
    if (hostSessionId.isEmpty())
        return std::nullopt;
    // The id is percent-encoded whole: a slash, "?", "#" or ".." in it cannot change the path.
    const QByteArray id = QUrl::toPercentEncoding(hostSessionId);
    const QUrl link(QString::fromLatin1(detail_AgentPanelActions::kSessionLinkPrefix + id), QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != QLatin1String("claude"))
        return std::nullopt;
    return link;
}

bool AgentPanelActions::inClaudeOeffnen(const AgentInboxItem& angefragt) {
    const std::optional<AgentInboxItem> item = p_.store.element(angefragt.id);
    if (!item)
        return false;
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = p_.names.sessionEintrag(*item);
    if (!eintrag || !eintrag->hostSessionId)
        return false;
    const std::optional<QUrl> link = sessionLink(*eintrag->hostSessionId);
    if (!link)
        return false;
    // The user decides in the session: a permission request waiting for this card is answered
    // there, and a held stop hook lets its agent go on. Both end before the link is handed on, so
    // nothing waits on a card the user has left, whether or not the link opens.
    if (item->eventKind == AgentEventKind::permission && item->requestState == AgentRequestState::open)
        if (const AgentHeldRequest* frage = p_.held.frage(item->id))
            p_.held.frageAbschliessen(frage->nonce(), AgentRequestState::cancelled,
                                      detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled,
                                                                       "opened_in_session", "none"));
    p_.held.stopsFreigeben({item->id});
    return p_.later.linkOpener && p_.later.linkOpener->oeffnen(*link);
}

void AgentPanelActions::erledigen(const AgentInboxItem& item) {
    p_.held.frageVerwerfen(item.id);
}

// Mutes.

void AgentPanelActions::projektStummSchalten(bool stumm, const AgentInboxItem& item) {
    if (!p_.store.projektStummSetzen(stumm, item.cwd))
        return;
    qCInfo(lcAgentLoop).noquote() << QStringLiteral("Projekt stumm: %1").arg(stumm ? u"an" : u"aus");
    if (stumm)
        stummAnwenden();
}

void AgentPanelActions::sessionStummSchalten(bool stumm, const AgentInboxItem& item) {
    if (!p_.store.sessionStummSetzen(stumm, item.adapter, item.sessionId))
        return;
    qCInfo(lcAgentLoop).noquote() << QStringLiteral("Session stumm: %1").arg(stumm ? u"an" : u"aus");
    if (stumm)
        stummAnwenden();
}

void AgentPanelActions::stummAnwenden() {
    AgentInboxStore& store = p_.store;
    QList<QUuid> stumme;
    const WallTime jetzt = store.now();
    for (const AgentInboxItem& item : store.items()) {
        const std::optional<QString> projekt = AgentInboxStore::projektSchluessel(item.cwd);
        if ((projekt && store.stummeProjekte().contains(*projekt)) ||
            store.sessionStummAktiv(item.sessionKey(), jetzt))
            stumme.append(item.id);
    }
    if (stumme.isEmpty())
        return;
    const QSet<QUuid> betroffen(stumme.cbegin(), stumme.cend());
    p_.round.hoerrundeLauf().entfernen(betroffen);
    for (const QUuid& id : store.nachholenAbschliessen(stumme))
        p_.drafts.entwurfUebergeben(id);
    AgentVorleser* vorleser = p_.later.vorleser.data();
    if (vorleser && vorleser->liestElement() && betroffen.contains(*vorleser->liestElement()))
        vorleser->stoppen();
    p_.held.stopsFreigeben(betroffen);
    p_.held.freigabenAbbrechen(true);
    p_.held.refuseQuestions(betroffen);
}

// Reading on request.

void AgentPanelActions::vorlesenAufWunsch(const AgentInboxItem& item) {
    const QPointer<AgentVorleser> vorleser = p_.later.vorleser;
    if (!p_.diktat.vorhanden() || !p_.diktat.kannAufnahmeStarten() || !vorleser)
        return;
    const QString sprache = elementSprache(item, vorleser.data());
    const quint64 fingerabdruck = item.sprechFingerabdruck();
    if (const std::optional<QString> gehoert = vorleser->gehoerterText(item.id)) {
        vorleser->vorlesen(*gehoert, item.id, sprache, {});
        return;
    }
    const QPointer<AgentInboxStore> store(&p_.store);
    const QUuid id = item.id;
    auto gelesen = [store, id, fingerabdruck](bool fertig) {
        if (store && fertig)
            store->nachholenAktualisieren(id, fingerabdruck);
    };
    const AgentVorleseUmfang umfang = p_.settings.vorleseUmfang();
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = p_.names.sessionEintrag(item);
    const std::optional<QString> sessionName = eintrag ? eintrag->name : std::nullopt;
    if (!agentFertigOhneKurzfassung(item, umfang) || item.requestState) {
        vorleser->vorlesen(agentVorleseText(item, sessionName, false, umfang, sprache, std::nullopt), id,
                           sprache, gelesen);
        return;
    }
    const int stopps = vorleser->stoppZaehler();
    const bool warStumm = p_.store.istStumm(item);
    auto laeuft = std::make_shared<bool>(true);
    AgentDiktat* diktat = &p_.diktat;
    p_.sprechfassungen.abrufen(
        id, false, sprache,
        [store, vorleser, diktat, id, laeuft, stopps, warStumm, sessionName, umfang, sprache,
         gelesen](std::optional<QString> kurzfassung) {
            if (!store || !vorleser)
                return;
            const std::optional<AgentInboxItem> jetzt = store->element(id);
            if (!jetzt)
                return;
            if (!*laeuft) {
                const bool ruhig = vorleser->stoppZaehler() == stopps && !vorleser->liestElement();
                const bool stummErlaubt = warStumm || !store->istStumm(*jetzt);
                if (!ruhig || !stummErlaubt || !diktat->kannAufnahmeStarten())
                    return;
            }
            vorleser->vorlesen(agentVorleseText(*jetzt, sessionName, false, umfang, sprache, kurzfassung), id,
                               sprache, gelesen);
        });
    *laeuft = false;
}

} // namespace zv
