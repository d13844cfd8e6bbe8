#include "agent/AgentAnnouncer.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentHeldRequests.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLog.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentReplyDelivery.h"
#include "agent/AgentSessionNames.h"
#include "agent/AgentSprechfassung.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QPointer>

namespace zv {

AgentAnnouncer::AgentAnnouncer(Peers peers, QObject* parent) : QObject(parent), p_(peers) {}

void AgentAnnouncer::takeEvent(const std::optional<wire::AgentHookEvent>& event, const QString& adapter,
                               CardReady karte) {
    p_.intake.hookEreignisAnnehmen(
        event, adapter, [self = QPointer<AgentAnnouncer>(this), karte](const AgentIntake::Outcome& o) {
            if (self)
                self->ereignisAuswerten(o, karte);
            else if (karte)
                karte(std::nullopt);
        });
}

void AgentAnnouncer::ereignisAuswerten(const AgentIntake::Outcome& outcome, const CardReady& karte) {
    const auto* card = std::get_if<AgentIntake::Card>(&outcome);
    if (!card) {
        if (const auto* nurSession = std::get_if<AgentIntake::SessionOnly>(&outcome);
            nurSession && nurSession->observation.sessionState == AgentSessionState::ended)
            p_.held.sessionFragenBeenden(nurSession->observation.sessionId);
        else if (const auto* weiter = std::get_if<AgentIntake::MovedOn>(&outcome))
            sessionWeitergezogen(weiter->sessionId, weiter->adapter, weiter->turnId);
        if (karte)
            karte(std::nullopt);
        return;
    }
    const AgentInboxItem& item = card->item;
    if (item.eventKind == AgentEventKind::turnCompleted && item.sourceEvent == QLatin1String("Stop"))
        p_.held.freigabenUeberholen(item.sessionId, item.adapter, true);
    if (UserDefaults* defaults = p_.settings.defaults())
        defaults->setDouble(
            QStringLiteral("agent.letzteMeldung.") + item.adapter,
            std::chrono::duration<double>(Scheduler::current().clock().wall().time_since_epoch()).count());
    // The short spoken version is asked for before the item is read.
    if (card->lastAssistantMessage)
        p_.sprechfassungen.merken(*card->lastAssistantMessage, item.id);
    if (karte)
        karte(item);
    melden(item);
}

void AgentAnnouncer::markAnnounced(const QList<AgentInboxItem>& items) {
    for (const AgentInboxItem& item : items)
        gemeldeteElemente_.insert(item.id);
}

QString AgentAnnouncer::stummArt(const AgentInboxItem& item) const {
    return p_.store.sessionStummAktiv(item.sessionKey(), p_.store.now()) ? QStringLiteral("Session")
                                                                         : QStringLiteral("Projekt");
}

void AgentAnnouncer::melden(const AgentInboxItem& card) {
    AgentInboxStore& store = p_.store;
    const bool freisprechen = p_.settings.freisprechen();
    const bool stumm = store.istStumm(card);
    const bool inhalt =
        card.eventKind == AgentEventKind::question || card.eventKind == AgentEventKind::needsAttention ||
        card.eventKind == AgentEventKind::permission || card.eventKind == AgentEventKind::turnCompleted ||
        card.eventKind == AgentEventKind::turnFailed;
    // Kept for the catch-up after the pause, even when it was announced before.
    if (store.pausiert() && !store.pauseAusgeblendet() && freisprechen && !stumm && inhalt)
        store.zumNachholenVormerken({card.id});
    if (gemeldeteElemente_.contains(card.id))
        return;
    gemeldeteElemente_.insert(card.id);
    Q_EMIT kartenMeldung(card);
    if (stumm) {
        qCInfo(lcAgentLoop).noquote() << QStringLiteral("Meldung unterdrückt: %1 stumm").arg(stummArt(card));
        return;
    }
    if (!inhalt)
        return;
    if (store.pausiert()) {
        qCInfo(lcAgentLoop) << "Meldung gesammelt: Pause";
        return;
    }
    if (freisprechen) {
        qCInfo(lcAgentLoop).noquote() << QStringLiteral("Hörrunde: %1 eingereiht").arg(toRaw(card.eventKind));
        p_.round.hoerrundeLauf().einreihen(card.id);
    } else {
        qCInfo(lcAgentLoop) << "Hörrunde: nicht eingereiht, Sprachmodus aus";
    }
    if (card.eventKind == AgentEventKind::turnCompleted && !p_.settings.fertigMitteilungen())
        return;
    // The notification carries the session's name: a read of Claude Code's records under way is
    // waited for.
    p_.names.afterRecordsRead([self = QPointer<AgentAnnouncer>(this), card] {
        if (!self)
            return;
        const std::optional<AgentSessionRegistry::Eintrag> eintrag = self->p_.names.sessionEintrag(card);
        Q_EMIT self->benachrichtigungFaellig(card, eintrag ? eintrag->name : std::nullopt);
    });
}

void AgentAnnouncer::sessionWeitergezogen(const QString& sessionId, const QString& adapter,
                                          const std::optional<QString>& turnId) {
    p_.held.freigabenUeberholen(sessionId, adapter);
    QList<QUuid> abgeraeumt;
    for (const AgentInboxItem& item : p_.store.items()) {
        if (item.sessionId != sessionId || item.adapter != adapter || item.requestState ||
            p_.delivery.sendungenLaufend().contains(item.id))
            continue;
        if (item.eventKind != AgentEventKind::needsAttention &&
            item.eventKind != AgentEventKind::turnCompleted && item.eventKind != AgentEventKind::turnFailed)
            continue;
        if (turnId && item.turnId != turnId)
            continue;
        abgeraeumt.append(item.id);
    }
    if (abgeraeumt.isEmpty())
        return;
    qCInfo(lcAgentLoop).noquote()
        << QStringLiteral("Session weitergezogen: %1 Karten abgeräumt").arg(abgeraeumt.size());
    const QSet<QUuid> ids(abgeraeumt.cbegin(), abgeraeumt.cend());
    p_.round.hoerrundeLauf().entfernen(ids);
    p_.drafts.uebergabenEntfernen(ids);
    for (const QUuid& id : abgeraeumt)
        p_.store.markiereUeberholt(id);
}

} // namespace zv
