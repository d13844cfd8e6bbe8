// The agent loop's held requests beyond questions: Claude Code's permission requests, stop hooks
// held for a spoken reply, their close-out, the clean-up when a session went on, and replies into
// a Codex thread.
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

constexpr quint64 kSekunde = 1'000'000'000ull;
constexpr quint64 kFreigabeBudget = 2220 * kSekunde;
constexpr int kFreigabeErsteFrist = 90;
constexpr int kFreigabePausenFrist = 1800;
constexpr quint64 kUeberholAlter = 2 * kSekunde;
constexpr quint64 kStopHalt = 250 * kSekunde;
constexpr qsizetype kAnweisungLaenge = 1000;

using detail_AgentReplyBodies::jetztNs;
using detail_AgentReplyBodies::koerper;
using detail_AgentReplyBodies::qtText;

void finalSenden(const std::shared_ptr<AgentMcpVerbindung>& verbindung, const wire::AgentReply& inhalt) {
    if (verbindung && verbindung->server())
        verbindung->antwortenSofort(inhalt);
}

wire::AgentReply freigegeben(const QString& nonce) {
    wire::AgentReply reply;
    reply.nonce = nonce.toStdString();
    reply.status = wire::AgentReplyStatus::released;
    return reply;
}

} // namespace detail_AgentLoopManagerHalten

// Permission requests.

void AgentLoopManager::halteHinweisSenden(const std::shared_ptr<AgentMcpVerbindung>& verbindung,
                                          const QString& nonce, int sekunden) {
    if (!verbindung)
        return;
    const QPointer<AgentSocketServer> server = verbindung->server();
    if (!server)
        return;
    wire::AgentReply hinweis;
    hinweis.nonce = nonce.toStdString();
    hinweis.status = wire::AgentReplyStatus::held;
    hinweis.expiresInSeconds = sekunden;
    server->zwischenantwort(verbindung, hinweis, sekunden);
}

void AgentLoopManager::freigabeAnfrage(const wire::AgentPermissionRequest& anfrage, const QString& nonce,
                                       const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentLoopManagerHalten;
    const QString adapter = QStringLiteral("claude_code");
    const std::optional<QString> cwd = agentHartKuerzen(qtText(anfrage.cwd), 1024);
    std::optional<QString> sessionId = agentHartKuerzen(qtText(anfrage.sessionId), 256);
    const std::optional<QString> werkzeug = qtText(anfrage.toolName);
    const auto ablehnen = [&] {
        wire::AgentReply antwort = koerper(wire::AgentReplyStatus::unavailable, "not_waiting", "none");
        antwort.nonce = nonce.toStdString();
        finalSenden(verbindung, antwort);
    };
    if (!freisprechen() || store_->pauseAusgeblendet() || store_->istStummSession(cwd, adapter, sessionId) ||
        !werkzeug || werkzeug->isEmpty())
        return ablehnen();
    const std::optional<QString> eingabe = qtText(anfrage.toolInput);
    std::optional<AgentFreigabeSprechteile> teile = AgentFreigabe::sprechteile(*werkzeug, eingabe);
    if (!teile) {
        qCInfo(lcAgentLoop) << "Freigabe nicht vorlesbar: Entscheidung am Computer";
        return ablehnen();
    }
    if (!sessionId)
        sessionId = QStringLiteral("freigabe-") + nonce.left(8);
    store_->freigabeHinweiseEntfernen(adapter, *sessionId);
    const std::optional<QString> agentId = agentHartKuerzen(qtText(anfrage.agentId), 256);

    const quint64 ankunft = jetztNs();
    quint64 budget = ankunft + kFreigabeBudget;
    // The companion's own end of waiting counts only while it still lies ahead.
    if (anfrage.budgetEndNs && ankunft < *anfrage.budgetEndNs)
        budget = std::min(budget, quint64(*anfrage.budgetEndNs));
    aeltereFreigabenUeberholen(*sessionId, adapter, agentId, ankunft);

    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.schemaVersion = 1;
    item.eventKind = AgentEventKind::permission;
    item.sessionId = *sessionId;
    item.toolUseId = agentHartKuerzen(qtText(anfrage.toolUseId), 256);
    item.adapter = adapter;
    item.cwd = cwd;
    item.sourceEvent = QStringLiteral("hook:PermissionRequest");
    item.observedAt = Scheduler::current().clock().wall();
    item.essence = AgentFreigabe::panelText(*werkzeug, eingabe);
    const QString kurzId = agentZeichenPraefix(*sessionId, 6);
    const std::optional<QString> projekt = agentProjektName(cwd);
    item.displayName = projekt ? *projekt + QStringLiteral(" · ") + kurzId : kurzId;
    item.requestState = AgentRequestState::open;
    item.replyCapability = AgentReplyCapability::syncTool;
    item.sensitive = true;
    item.choices = AgentFreigabe::auswahl();
    item.freigabeSprechteile = std::move(teile);

    const bool pausiert = store_->pausiert();
    store_->ersetzeMitNeuemElement(item);
    gesehenNonces_.insert(nonce, Scheduler::current().clock().wall());
    const quint64 t = jetztNs();
    const quint64 frist = t + quint64(pausiert ? kFreigabePausenFrist : kFreigabeErsteFrist) * kSekunde;
    offeneFragen_.insert(nonce, OffeneFrage{nonce, item.id, *sessionId, verbindung, std::min(budget, frist),
                                            budget, agentId, t});
    verbindung->beiAbriss(abrissMelden(nonce, &AgentLoopManager::frageAbgerissen));
    fristTimerStarten();
    melden(item);
    if (pausiert)
        halteHinweisSenden(verbindung, nonce, kFreigabePausenFrist);
}

void AgentLoopManager::freigabenUeberholen(const QString& sessionId, const QString& adapter,
                                           bool nurHauptagent) {
    QStringList betroffen;
    for (const OffeneFrage& frage : wartendeFreigaben(sessionId, adapter))
        if (!nurHauptagent || !frage.agentId)
            betroffen.append(frage.nonce);
    freigabenUeberholt(betroffen);
}

void AgentLoopManager::aeltereFreigabenUeberholen(const QString& sessionId, const QString& adapter,
                                                  const std::optional<QString>& agentId, quint64 jetzt) {
    QStringList betroffen;
    for (const OffeneFrage& frage : wartendeFreigaben(sessionId, adapter))
        if (frage.agentId == agentId &&
            frage.eingang + detail_AgentLoopManagerHalten::kUeberholAlter <= jetzt)
            betroffen.append(frage.nonce);
    freigabenUeberholt(betroffen);
}

QList<OffeneFrage> AgentLoopManager::wartendeFreigaben(const QString& sessionId,
                                                       const QString& adapter) const {
    QList<OffeneFrage> out;
    for (const OffeneFrage& frage : std::as_const(offeneFragen_)) {
        if (frage.sessionId != sessionId)
            continue;
        const std::optional<AgentInboxItem> item = store_->element(frage.itemId);
        if (item && item->eventKind == AgentEventKind::permission && item->adapter == adapter)
            out.append(frage);
    }
    return out;
}

void AgentLoopManager::freigabenUeberholt(const QStringList& betroffen) {
    for (const QString& nonce : betroffen) {
        const auto it = offeneFragen_.constFind(nonce);
        if (it == offeneFragen_.cend())
            continue;
        qCInfo(lcAgentLoop) << "Freigabe überholt: Session hat weitergemacht";
        hoerrundeLauf()->entfernen({it->itemId});
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "superseded", "none"));
    }
}

QList<QUuid> AgentLoopManager::freigabenHalten(int sekunden) {
    using namespace detail_AgentLoopManagerHalten;
    const quint64 t = jetztNs();
    const quint64 ziel = t + quint64(std::max(0, sekunden)) * kSekunde;
    QList<QUuid> verlaengert;
    for (auto it = offeneFragen_.begin(); it != offeneFragen_.end(); ++it) {
        const std::optional<AgentInboxItem> item = store_->element(it->itemId);
        if (!item || item->eventKind != AgentEventKind::permission || store_->istStumm(*item))
            continue;
        const quint64 frist = it->budgetEnde && *it->budgetEnde < ziel ? *it->budgetEnde : ziel;
        if (frist <= t)
            continue;
        it->deadline = frist;
        halteHinweisSenden(it->verbindung, it->nonce, int((frist - t) / kSekunde));
        verlaengert.append(it->itemId);
    }
    return verlaengert;
}

void AgentLoopManager::freigabenAbbrechen(bool nurStumme) {
    QStringList betroffen;
    for (const OffeneFrage& frage : std::as_const(offeneFragen_)) {
        const std::optional<AgentInboxItem> item = store_->element(frage.itemId);
        if (item && item->eventKind == AgentEventKind::permission && (!nurStumme || store_->istStumm(*item)))
            betroffen.append(frage.nonce);
    }
    for (const QString& nonce : betroffen)
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "not_waiting", "none"));
}

// Stop holds.

void AgentLoopManager::stopHaltenAnfrage(const wire::AgentStopHold& anfrage, const QString& nonce,
                                         const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentLoopManagerHalten;
    nonceGedaechtnisKuerzen();
    // The hook goes on as the event the request carried, read with it.
    if (gesehenNonces_.contains(nonce) || !anfrage.hook)
        return finalSenden(verbindung, freigegeben(nonce));
    gesehenNonces_.insert(nonce, Scheduler::current().clock().wall());
    const QString adapter = anfrage.adapter == "codex"  ? QStringLiteral("codex")
                            : anfrage.adapter == "grok" ? QStringLiteral("grok")
                                                        : QStringLiteral("claude_code");
    // The card is offered to the hold before it is announced; without one the stop goes on.
    hookEreignisAnnehmen(anfrage.hook, adapter,
                         [self = QPointer<AgentLoopManager>(this), nonce,
                          verbindung](const std::optional<AgentInboxItem>& karte) {
                             if (!karte || !self || !self->stopHalten(*karte, nonce, verbindung))
                                 finalSenden(verbindung, freigegeben(nonce));
                         });
}

bool AgentLoopManager::stopHalten(const AgentInboxItem& item, const QString& nonce,
                                  const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentLoopManagerHalten;
    const bool haltbar =
        (item.adapter == u"claude_code" && item.replyCapability == AgentReplyCapability::sessionMessage) ||
        (item.adapter == u"grok" && item.replyCapability == AgentReplyCapability::clipboard);
    if (!haltbar || !freisprechen() || store_->pausiert() || store_->istStumm(item) ||
        item.eventKind != AgentEventKind::turnCompleted || item.requestState ||
        gemeldeteElemente_.contains(item.id) || gehalteneStops_.size() >= kGehalteneStopsGrenze ||
        std::any_of(gehalteneStops_.cbegin(), gehalteneStops_.cend(),
                    [&](const GehaltenerStop& stop) { return stop.itemId == item.id; }))
        return false;
    const quint64 t = jetztNs();
    gehalteneStops_.insert(nonce,
                           GehaltenerStop{nonce, item.id, verbindung, t, t + kStopHalt, t + kStopHalt});
    QSet<QUuid> elemente = gehalteneElemente_;
    elemente.insert(item.id);
    setGehalteneElemente(std::move(elemente));
    verbindung->beiAbriss(abrissMelden(nonce, &AgentLoopManager::stopAbgerissen));
    haltTimerStarten();
    return true;
}

void AgentLoopManager::stopFreigeben(const QString& nonce, bool antworten) {
    const auto it = gehalteneStops_.find(nonce);
    if (it == gehalteneStops_.end())
        return;
    const GehaltenerStop stop = *it;
    gehalteneStops_.erase(it);
    QSet<QUuid> elemente = gehalteneElemente_;
    elemente.remove(stop.itemId);
    setGehalteneElemente(std::move(elemente));
    if (antworten)
        detail_AgentLoopManagerHalten::finalSenden(stop.verbindung,
                                                   detail_AgentLoopManagerHalten::freigegeben(nonce));
    else
        schliessen(stop.verbindung);
    haltTimerPruefen();
}

void AgentLoopManager::stopsFreigeben(const QSet<QUuid>& itemIds) {
    for (const QString& nonce : gehalteneStops_.keys())
        if (itemIds.contains(gehalteneStops_.value(nonce).itemId))
            stopFreigeben(nonce, true);
}

void AgentLoopManager::alleHalteFreigeben() {
    for (const QString& nonce : gehalteneStops_.keys())
        stopFreigeben(nonce, true);
}

void AgentLoopManager::haltTimerStarten() {
    if (haltTimer_)
        return;
    haltTimer_ = sekundenTakt(&AgentLoopManager::haltFristPruefen);
}

void AgentLoopManager::haltTimerPruefen() {
    if (!gehalteneStops_.isEmpty() || !haltTimer_)
        return;
    haltTimer_->cancel();
    haltTimer_.reset();
}

void AgentLoopManager::haltFristPruefen() {
    const quint64 t = detail_AgentReplyBodies::jetztNs();
    QStringList abgelaufen;
    for (const GehaltenerStop& stop : std::as_const(gehalteneStops_))
        if (stop.deadline <= t)
            abgelaufen.append(stop.nonce);
    for (const QString& nonce : abgelaufen)
        stopFreigeben(nonce, true);
}

void AgentLoopManager::haltFristSetzen(const QUuid& itemId, quint64 deadline,
                                       std::optional<quint64> obergrenze) {
    for (GehaltenerStop& stop : gehalteneStops_)
        if (stop.itemId == itemId) {
            if (obergrenze)
                stop.obergrenze = std::max(stop.obergrenze, *obergrenze);
            stop.deadline = std::min(deadline, stop.obergrenze);
        }
}

void AgentLoopManager::stopBeantworten(const QString& nonce, const QString& text, bool gesprochen,
                                       std::function<void(bool)> fertig) {
    const auto it = gehalteneStops_.constFind(nonce);
    const std::optional<AgentInboxItem> item =
        it == gehalteneStops_.cend() ? std::nullopt : store_->element(it->itemId);
    if (!item || item->requestState || sendungenLaufend_.contains(item->id)) {
        if (fertig)
            fertig(false);
        return;
    }
    const GehaltenerStop stop = *it;
    gehalteneStops_.remove(nonce);
    QSet<QUuid> elemente = gehalteneElemente_;
    elemente.remove(stop.itemId);
    setGehalteneElemente(std::move(elemente));
    haltTimerPruefen();

    const std::optional<QString> zitat =
        gesprochen
            ? agentZitatKuerzen(runde_ ? runde_->zuletztGelesenerText(item->id) : std::nullopt)
            : agentAntwortZitat(item->kurzfassung ? item->kurzfassung : item->schlussfrage, item->essence);
    QString antwort = agentAntwortText(text, zitat, antwortSprache(*item, text));
    if (freisprechen() && !store_->istStumm(*item))
        antwort += QStringLiteral("\n\n") + QString::fromUtf8(vorleseUmfang() == AgentVorleseUmfang::kurz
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
    body.nonce = nonce.toStdString();
    body.status = wire::AgentReplyStatus::answered;
    body.reason = antwort.toStdString();
    if (stop.verbindung && stop.verbindung->server())
        stop.verbindung->antworten(std::move(body), ergebnis);
    else
        ergebnis(false);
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

void AgentLoopManager::setGehalteneElemente(QSet<QUuid> value) {
    if (value == gehalteneElemente_)
        return;
    gehalteneElemente_ = std::move(value);
    Q_EMIT gehalteneElementeChanged();
}

// A session that went on.

void AgentLoopManager::sessionWeitergezogen(const QString& sessionId, const QString& adapter,
                                            const std::optional<QString>& turnId) {
    freigabenUeberholen(sessionId, adapter);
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
        alleHalteFreigeben();
        if (!versteckt)
            anhaengen(freigabenHalten(1800));
    }
    if (versteckt) {
        freigabenAbbrechen(false);
        QList<QUuid> uebergeben = store_->nachholenAbschliessen();
        uebergeben.append(ids);
        for (const QUuid& id : uebergeben)
            entwurfUebergeben(id);
    } else if (freisprechen() && !ids.isEmpty()) {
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
    freigabenHalten(300);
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
    if (!freisprechen() || !agentModusBereit()) {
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
        vorleser_->vorlesen(
            ansage, std::nullopt, sprache, [self = QPointer<AgentLoopManager>(this), lesen](bool) {
                if (self && !lesen.isEmpty() && !self->store_->pausiert() && self->freisprechen())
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
