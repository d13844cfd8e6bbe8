// The agent loop's spoken reply to a held stop, the clean-up when a session went on, the pause, and
// replies into a Codex thread.
#include "agent/AgentFreigabe.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLog.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentSaetze.h"
#include "agent/AgentSprache.h"
#include "agent/AgentText.h"
#include "agent/AgentVorleser.h"
#include "agent/wire/AgentReadingInstruction.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QPointer>

namespace zv {

namespace detail_AgentLoopManagerHalten {

constexpr qsizetype kAnweisungLaenge = 1000;

} // namespace detail_AgentLoopManagerHalten

void AgentLoopManager::stopBeantworten(AgentHeldRequest& stop, const QString& text, bool gesprochen,
                                       std::function<void(bool)> fertig) {
    const std::optional<AgentInboxItem> item = store_->element(stop.itemId());
    if (!item || item->requestState || sendungenLaufend_.contains(item->id)) {
        if (fertig)
            fertig(false);
        return;
    }
    const std::optional<QString> zitat =
        gesprochen
            ? agentZitatKuerzen(runde_ ? runde_->zuletztGelesenerText(item->id) : std::nullopt)
            : agentAntwortZitat(item->kurzfassung ? item->kurzfassung : item->schlussfrage, item->essence);
    QString antwort = agentAntwortText(text, zitat, antwortSprache(*item, text));
    if (einstellungen_.freisprechen() && !store_->istStumm(*item))
        antwort += QStringLiteral("\n\n") +
                   QString::fromUtf8(einstellungen_.vorleseUmfang() == AgentVorleseUmfang::kurz
                                         ? wire::kAgentKurzAnweisung
                                         : wire::kAgentMeldungAnweisung)
                       .left(detail_AgentLoopManagerHalten::kAnweisungLaenge);
    count(TelemetryCounter::agentReplyAttempt);
    QSet<QUuid> fehlschlaege = sendeFehlschlaege_;
    fehlschlaege.remove(item->id);
    setSendeFehlschlaege(std::move(fehlschlaege));
    QSet<QUuid> laufend = sendungenLaufend_;
    laufend.insert(item->id);
    setSendungenLaufend(std::move(laufend));
    const QUuid itemId = item->id;
    const QPointer<AgentLoopManager> self(this);
    const auto ergebnis = [self, itemId, text, fertig](bool ok) {
        MainQueue::instance().async([self, itemId, text, fertig, ok] {
            if (!self)
                return;
            if (self->stopAntwortErgebnis(itemId, text, ok)) {
                if (fertig)
                    fertig(true);
                return;
            }
            // The hold could not take the answer: it goes into the session as a message.
            const std::optional<AgentInboxItem> item = self->store_->element(itemId);
            const std::optional<QString> adapter = item ? std::optional(item->adapter) : std::nullopt;
            self->nachrichtSenden(itemId, text, false, false, [self, adapter, fertig](bool gesendet) {
                if (self) {
                    if (gesendet)
                        self->count(TelemetryCounter::agentReplyOk);
                    else
                        self->record(TelemetryEvent::AgentReplyFailed{
                            agentToolFromName(adapter), TelemetryEvent::AgentReplyPath::stopHold});
                }
                if (fertig)
                    fertig(gesendet);
            });
        });
    };
    wire::AgentReply body;
    body.nonce = stop.nonce().toStdString();
    body.status = wire::AgentReplyStatus::answered;
    body.reason = antwort.toStdString();
    stop.antworten(std::move(body), ergebnis);
}

bool AgentLoopManager::stopAntwortErgebnis(const QUuid& itemId, const QString& text, bool ok) {
    QSet<QUuid> laufend = sendungenLaufend_;
    laufend.remove(itemId);
    setSendungenLaufend(std::move(laufend));
    if (!ok)
        return false;
    store_->hinweisBeantwortet(itemId, text);
    uebergabeBereinigen(itemId);
    count(TelemetryCounter::agentReplyOk);
    return true;
}

// A session that went on.

void AgentLoopManager::sessionWeitergezogen(const QString& sessionId, const QString& adapter,
                                            const std::optional<QString>& turnId) {
    held_->freigabenUeberholen(sessionId, adapter);
    QList<QUuid> abgeraeumt;
    for (const AgentInboxItem& item : store_->items()) {
        if (item.sessionId != sessionId || item.adapter != adapter || item.requestState ||
            sendungenLaufend_.contains(item.id))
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
    hoerrundeLauf()->entfernen(ids);
    uebergabenEntfernen(ids);
    for (const QUuid& id : abgeraeumt)
        store_->markiereUeberholt(id);
}

// Pause.

void AgentLoopManager::pauseBeginnen(AgentPauseGrund grund, bool ausgeblendet, QList<QUuid> ids) {
    const auto anhaengen = [&ids](const QList<QUuid>& weitere) {
        for (const QUuid& id : weitere)
            if (!ids.contains(id))
                ids.append(id);
    };
    const bool vorher = store_->pausiert();
    store_->pausieren(grund, ausgeblendet);
    const bool versteckt = store_->pauseAusgeblendet();
    if (!vorher) {
        qCInfo(lcAgentLoop).noquote()
            << QStringLiteral("Pause: %1%2")
                   .arg(toRaw(grund), versteckt ? QStringLiteral(" (Panel geschlossen)") : QString());
        const bool hoerte = hoerrunde_.art == AgentHoerrunde::Zustand::Art::hoert;
        anhaengen(hoerrundeLauf()->pausieren());
        if (!hoerte && agentAufnahmeLaeuft()) {
            if (grund == AgentPauseGrund::mikrofon)
                agentAufnahmeBeenden();
            else
                diktat_.aufnahmeStoppen();
        }
        if (vorleser_)
            vorleser_->stoppen();
        held_->alleHalteFreigeben();
        if (!versteckt)
            anhaengen(held_->freigabenHalten(1800));
    }
    if (versteckt) {
        held_->freigabenAbbrechen(false);
        QList<QUuid> uebergeben = store_->nachholenAbschliessen();
        uebergeben.append(ids);
        for (const QUuid& id : uebergeben)
            entwurfUebergeben(id);
    } else if (einstellungen_.freisprechen() && !ids.isEmpty()) {
        QList<QUuid> merken;
        for (const QUuid& id : ids)
            if (const std::optional<AgentInboxItem> item = store_->element(id);
                item && !store_->istStumm(*item))
                merken.append(id);
        store_->zumNachholenVormerken(merken, ids.first());
    }
}

void AgentLoopManager::pauseBeenden(std::optional<AgentPauseGrund> grund) {
    const bool vorher = store_->pausiert();
    const bool versteckt = store_->pauseAusgeblendet();
    store_->pauseBeenden(grund);
    if (!vorher || store_->pausiert())
        return;
    qCInfo(lcAgentLoop) << "Pause beendet";
    if (versteckt)
        return;
    held_->freigabenHalten(300);
    nachholenStarten(grund != AgentPauseGrund::mikrofon, true);
}

void AgentLoopManager::pauseUmschaltenManuell() {
    if (store_->pausiert())
        pauseBeenden();
    else
        pauseBeginnen(AgentPauseGrund::manuell, false);
}

void AgentLoopManager::nachholenStarten(bool ansageAuchOhneNeues, bool mitAnsage) {
    const AgentNachholPlan plan = store_->nachholenBeginnen();
    for (const QUuid& id : plan.verworfeneEntwuerfe)
        entwurfUebergeben(id);
    if (!einstellungen_.freisprechen() || !agentModusBereit()) {
        for (const QUuid& id : store_->nachholenAbschliessen())
            entwurfUebergeben(id);
        return;
    }
    const QList<QUuid> lesen = plan.lesen;
    if (lesen.isEmpty() && !ansageAuchOhneNeues)
        return;
    if (mitAnsage && diktat_.vorhanden() && diktat_.kannAufnahmeStarten() && vorleser_ &&
        !vorleser_->liestElement()) {
        const QString sprache = agentAppSprache();
        const QString ansage = agentKurzansage::text(
            lesen.isEmpty() ? AgentKurzansage::nichtsNeues : AgentKurzansage::ausDerPause, sprache);
        vorleser_->vorlesen(ansage, std::nullopt, sprache,
                            [self = QPointer<AgentLoopManager>(this), lesen](bool) {
                                if (self && !lesen.isEmpty() && !self->store_->pausiert() &&
                                    self->einstellungen_.freisprechen())
                                    self->hoerrundeLauf()->nachholen(lesen);
                            });
        return;
    }
    if (!lesen.isEmpty())
        hoerrundeLauf()->nachholen(lesen);
}

// Codex replies.

void AgentLoopManager::codexNachrichtSenden(const QUuid& itemId, const QString& text, bool ausRunde,
                                            bool zaehlen, std::function<void(bool)> fertig) {
    const std::optional<AgentInboxItem> item = store_->element(itemId);
    if (text.isEmpty() || !item || item->replyCapability != AgentReplyCapability::sessionMessage ||
        item->requestState || sendungenLaufend_.contains(itemId)) {
        if (fertig)
            fertig(false);
        return;
    }
    const std::optional<QString> zitat =
        ausRunde
            ? agentZitatKuerzen(runde_ ? runde_->zuletztGelesenerText(itemId) : std::nullopt)
            : agentAntwortZitat(item->kurzfassung ? item->kurzfassung : item->schlussfrage, item->essence);
    const QString nachricht = agentAntwortText(text, zitat, antwortSprache(*item, text));
    const Zustellung zustellung{itemId, text, zustellungBeginnen(*item, zaehlen),
                                TelemetryEvent::AgentReplyPath::codexQueue};
    zustellQueue().async([warteschlange = integrations_->codex().warteschlange(), thread = item->sessionId,
                          nachricht, self = QPointer<AgentLoopManager>(this), zustellung,
                          fertig = std::move(fertig)] {
        const bool ok = warteschlange.senden(thread, nachricht);
        MainQueue::instance().async([self, zustellung, fertig, ok] {
            if (!self)
                return;
            self->zustellungErgebnis(zustellung, ok);
            if (fertig)
                fertig(ok);
        });
    });
}

bool AgentLoopManager::agentAufnahmeLaeuft() const {
    return diktat_.vorhanden() && diktat_.aufnahmeLaeuft();
}

} // namespace zv
