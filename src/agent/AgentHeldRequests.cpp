#include "agent/AgentHeldRequests.h"

#include "agent/AgentFreigabe.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentIntake.h"
#include "agent/AgentLog.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentText.h"
#include "agent/AgentZeichen.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/Scheduler.h"

#include <QPointer>
#include <algorithm>
#include <chrono>

namespace zv {

namespace detail_AgentHeldRequests {

using namespace std::chrono_literals;
using detail_AgentReplyBodies::jetztNs;
using detail_AgentReplyBodies::koerper;
using detail_AgentReplyBodies::toQt;

constexpr quint64 kSekunde = 1'000'000'000ull;
constexpr auto kNonceGedaechtnis = 300s;
constexpr std::int64_t kFrageStandard = 600, kFrageMinimum = 60;
constexpr quint64 kFreigabeBudget = 2220 * kSekunde;
constexpr int kFreigabeErsteFrist = 90;
constexpr int kFreigabePausenFrist = 1800;
constexpr quint64 kUeberholAlter = 2 * kSekunde;
constexpr quint64 kStopHalt = 250 * kSekunde;
// How long a held stop waits while the round listens.
constexpr quint64 kHoerHalt = 90 * kSekunde;

wire::AgentReply mitNonce(wire::AgentReply body, const QString& nonce) {
    body.nonce = nonce.toStdString();
    return body;
}

wire::AgentReply freigegeben(const QString& nonce) {
    wire::AgentReply reply;
    reply.nonce = nonce.toStdString();
    reply.status = wire::AgentReplyStatus::released;
    return reply;
}

void antworten(const std::shared_ptr<AgentMcpVerbindung>& verbindung, const wire::AgentReply& body) {
    if (verbindung && verbindung->server())
        verbindung->antwortenSofort(body);
}

void schliessen(const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    if (verbindung && verbindung->server())
        verbindung->schliessen();
}

QString displayName(const std::optional<QString>& cwd, const QString& kurzId) {
    const std::optional<QString> projekt = agentProjektName(cwd);
    return projekt ? *projekt + QStringLiteral(" · ") + kurzId : kurzId;
}

} // namespace detail_AgentHeldRequests

AgentHeldRequests::AgentHeldRequests(AgentInboxStore& store, const AgentModeSettings& settings,
                                     AgentIntake& intake, TelemetrySink& telemetry, AgentHoldPeer& peer,
                                     QObject* parent)
    : QObject(parent), store_(store), settings_(settings), intake_(intake), telemetry_(telemetry),
      peer_(peer) {}

AgentHeldRequests::~AgentHeldRequests() {
    // Requests still waiting end with this object, their connections untouched.
    for (AgentHeldRequest* request : state_.requests)
        disconnect(request, nullptr, this, nullptr);
}

// Intake.

void AgentHeldRequests::anfrageEmpfangen(const std::optional<wire::AgentRequest>& anfrage,
                                         std::shared_ptr<AgentMcpVerbindung> verbindung) {
    using namespace detail_AgentHeldRequests;
    const QString nonce = anfrage ? QString::fromStdString(anfrage->nonce) : QString();
    const AgentHeldRequest* wartend = anfrage ? byNonce(nonce) : nullptr;
    if (!anfrage || (wartend && wartend->kind() != AgentHeldRequest::Kind::stop)) {
        schliessen(verbindung);
        return;
    }
    if (const auto* zustand = std::get_if<wire::AgentStateQuery>(&anfrage->body))
        return zustandsAnfrage(*zustand, nonce, verbindung);
    if (const auto* stop = std::get_if<wire::AgentStopHold>(&anfrage->body))
        return stopHaltenAnfrage(*stop, nonce, verbindung);
    nonceGedaechtnisKuerzen();
    if (state_.gesehenNonces.contains(nonce))
        return antworten(
            verbindung,
            mitNonce(koerper(wire::AgentReplyStatus::unavailable, "replayed_request", "new_request"), nonce));
    const auto fragen =
        std::count_if(state_.requests.cbegin(), state_.requests.cend(),
                      [](const AgentHeldRequest* r) { return r->kind() != AgentHeldRequest::Kind::stop; });
    if (fragen >= kOffeneFragenGrenze)
        return antworten(verbindung, mitNonce(koerper(wire::AgentReplyStatus::unavailable,
                                                      "too_many_open_requests", "new_request"),
                                              nonce));
    if (const auto* freigabe = std::get_if<wire::AgentPermissionRequest>(&anfrage->body))
        freigabeAnfrage(*freigabe, nonce, verbindung);
    else
        frageAnnehmen(std::get<wire::AgentQuestion>(anfrage->body), nonce, verbindung);
}

void AgentHeldRequests::zustandsAnfrage(const wire::AgentStateQuery& anfrage, const QString& nonce,
                                        const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentHeldRequests;
    const std::optional<QString> sessionText = toQt(anfrage.sessionId);
    std::optional<QString> cwd = agentHartKuerzen(toQt(anfrage.cwd), 1024);
    if (!anfrage.cwd && sessionText) {
        for (const AgentSessionInfo& info : store_.sessions())
            if (info.sessionId == *sessionText) {
                cwd = info.cwd;
                break;
            }
    }
    const QString adapter = toQt(anfrage.adapter).value_or(QStringLiteral("claude_code"));
    const std::optional<QString> sessionId = agentHartKuerzen(sessionText, 256);
    // The background-run verdict is asked only for a session that is not muted; it may need the
    // session's files, read off the main thread.
    const auto answerWith = [self = QPointer<AgentHeldRequests>(this), nonce, verbindung, sessionId,
                             anfrage](bool aktiv) {
        if (!self)
            return schliessen(verbindung);
        wire::AgentReply antwort;
        antwort.nonce = nonce.toStdString();
        antwort.status = wire::AgentReplyStatus::answered;
        antwort.freisprechen = self->settings_.freisprechen() && aktiv;
        antwort.umfang = self->settings_.vorleseUmfang() == AgentVorleseUmfang::kurz ? "kurz" : "meldung";
        antworten(verbindung, antwort);
        if (anfrage.hookEventName == "UserPromptSubmit" && anfrage.foreignInput != true && sessionId)
            self->peer_.sessionWeitergezogen(*sessionId, anfrage.adapter == "codex"
                                                             ? QStringLiteral("codex")
                                                             : QStringLiteral("claude_code"));
    };
    if (store_.istStummSession(cwd, adapter, sessionId))
        return answerWith(false);
    intake_.istHintergrundLauf(sessionText ? sessionText : toQt(anfrage.altSessionId),
                               toQt(anfrage.transcriptPath), adapter,
                               [answerWith](bool background) { answerWith(!background); });
}

void AgentHeldRequests::frageAnnehmen(const wire::AgentQuestion& anfrage, const QString& nonce,
                                      const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentHeldRequests;
    QString text = agentMehrzeiligBereinigen(QString::fromStdString(anfrage.question), 2000);
    const QString adapter =
        anfrage.adapter == "codex" ? QStringLiteral("codex") : QStringLiteral("claude_code");
    const std::optional<QString> cwd = agentHartKuerzen(toQt(anfrage.cwd), 1024);
    std::optional<QString> sessionId = agentHartKuerzen(toQt(anfrage.sessionId), 256);
    if (!sessionId)
        sessionId = store_.einzigeAktiveSession(adapter, cwd);
    if (store_.istStummSession(cwd, adapter, sessionId))
        return antworten(
            verbindung, mitNonce(koerper(wire::AgentReplyStatus::unavailable, "not_waiting", "none"), nonce));
    const std::int64_t sekunden = anfrage.expiresInSeconds
                                      ? (*anfrage.expiresInSeconds < kFrageMinimum
                                             ? kFrageMinimum
                                             : std::min(*anfrage.expiresInSeconds, kFrageStandard))
                                      : kFrageStandard;
    if (const std::optional<QString> summary = toQt(anfrage.summary); summary && !summary->isEmpty()) {
        if (const auto absatz = agentErsterAbsatz(agentTextBereinigen(*summary))) {
            const QString kurz = agentKuerzen(*absatz, 200);
            if (!kurz.isEmpty())
                text = kurz + QStringLiteral(" \u2013 ") + text;
        }
    }
    const std::optional<QList<AgentAuswahl>> auswahl =
        AgentAuswahl::liste(anfrage.choices ? &*anfrage.choices : nullptr);
    text = agentKuerzen(text, 2000);
    if (text.isEmpty())
        return schliessen(verbindung);
    // A question of no known session is filed under a name of its own; its card shows that name
    // whole, since six characters of it would only say "frage-".
    const bool eigeneSession = !sessionId;
    if (eigeneSession)
        sessionId = QStringLiteral("frage-") + nonce.left(8);

    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.schemaVersion = 1;
    item.eventKind = AgentEventKind::question;
    item.sessionId = *sessionId;
    item.adapter = adapter;
    item.cwd = cwd;
    item.sourceEvent = QStringLiteral("mcp:zelvan_request_user_input");
    item.observedAt = Scheduler::current().clock().wall();
    item.essence = text;
    item.displayName = displayName(cwd, eigeneSession ? *sessionId : agentZeichenPraefix(*sessionId, 6));
    item.requestState = AgentRequestState::open;
    item.replyCapability = AgentReplyCapability::syncTool;
    if (anfrage.sensitive)
        item.sensitive = *anfrage.sensitive;
    item.choices = auswahl;
    store_.ersetzeMitNeuemElement(item);

    state_.gesehenNonces.insert(nonce, Scheduler::current().clock().wall());
    const quint64 jetzt = jetztNs();
    adopt({AgentHeldRequest::Kind::question, nonce, item.id, *sessionId, std::nullopt, jetzt}, verbindung,
          jetzt + quint64(sekunden) * kSekunde, std::nullopt);
    peer_.melden(item);
}

void AgentHeldRequests::freigabeAnfrage(const wire::AgentPermissionRequest& anfrage, const QString& nonce,
                                        const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentHeldRequests;
    const QString adapter = QStringLiteral("claude_code");
    const std::optional<QString> cwd = agentHartKuerzen(toQt(anfrage.cwd), 1024);
    std::optional<QString> sessionId = agentHartKuerzen(toQt(anfrage.sessionId), 256);
    const std::optional<QString> werkzeug = toQt(anfrage.toolName);
    const auto ablehnen = [&] {
        antworten(verbindung,
                  mitNonce(koerper(wire::AgentReplyStatus::unavailable, "not_waiting", "none"), nonce));
    };
    if (!settings_.freisprechen() || store_.pauseAusgeblendet() ||
        store_.istStummSession(cwd, adapter, sessionId) || !werkzeug || werkzeug->isEmpty())
        return ablehnen();
    // The tool's input is read once, for the speakable parts and the card's text.
    const AgentFreigabe::ToolInput eingabe(toQt(anfrage.toolInput));
    std::optional<AgentFreigabeSprechteile> teile = AgentFreigabe::sprechteile(*werkzeug, eingabe);
    if (!teile) {
        qCInfo(lcAgentLoop) << "Freigabe nicht vorlesbar: Entscheidung am Computer";
        return ablehnen();
    }
    if (!sessionId)
        sessionId = QStringLiteral("freigabe-") + nonce.left(8);
    store_.freigabeHinweiseEntfernen(adapter, *sessionId);
    const std::optional<QString> agentId = agentHartKuerzen(toQt(anfrage.agentId), 256);

    const quint64 ankunft = jetztNs();
    quint64 budget = ankunft + kFreigabeBudget;
    // The companion's own end of waiting counts only while it still lies ahead.
    if (anfrage.budgetEndNs && ankunft < *anfrage.budgetEndNs)
        budget = std::min(budget, quint64(*anfrage.budgetEndNs));
    // Older requests of the same agent give way (those that arrived at least 2 s before).
    QStringList older;
    for (const AgentHeldRequest* frage : wartendeFreigaben(*sessionId, adapter))
        if (frage->agentId() == agentId && frage->eingang() + kUeberholAlter <= ankunft)
            older.append(frage->nonce());
    freigabenUeberholt(older);

    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.schemaVersion = 1;
    item.eventKind = AgentEventKind::permission;
    item.sessionId = *sessionId;
    item.toolUseId = agentHartKuerzen(toQt(anfrage.toolUseId), 256);
    item.adapter = adapter;
    item.cwd = cwd;
    item.sourceEvent = QStringLiteral("hook:PermissionRequest");
    item.observedAt = Scheduler::current().clock().wall();
    item.essence = AgentFreigabe::panelText(*werkzeug, eingabe);
    item.displayName = displayName(cwd, agentZeichenPraefix(*sessionId, 6));
    item.requestState = AgentRequestState::open;
    item.replyCapability = AgentReplyCapability::syncTool;
    item.sensitive = true;
    item.choices = AgentFreigabe::auswahl();
    item.freigabeSprechteile = std::move(teile);

    const bool pausiert = store_.pausiert();
    store_.ersetzeMitNeuemElement(item);
    state_.gesehenNonces.insert(nonce, Scheduler::current().clock().wall());
    const quint64 t = jetztNs();
    const quint64 frist = t + quint64(pausiert ? kFreigabePausenFrist : kFreigabeErsteFrist) * kSekunde;
    AgentHeldRequest& request =
        adopt({AgentHeldRequest::Kind::permission, nonce, item.id, *sessionId, agentId, t}, verbindung,
              std::min(budget, frist), budget);
    const QPointer<AgentHeldRequest> wartet(&request);
    peer_.melden(item);
    if (pausiert && wartet)
        wartet->halteHinweisSenden(kFreigabePausenFrist);
}

void AgentHeldRequests::stopHaltenAnfrage(const wire::AgentStopHold& anfrage, const QString& nonce,
                                          const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentHeldRequests;
    nonceGedaechtnisKuerzen();
    // The hook goes on as the event the request carried, read with it.
    if (state_.gesehenNonces.contains(nonce) || !anfrage.hook)
        return antworten(verbindung, freigegeben(nonce));
    state_.gesehenNonces.insert(nonce, Scheduler::current().clock().wall());
    const QString adapter = anfrage.adapter == "codex"  ? QStringLiteral("codex")
                            : anfrage.adapter == "grok" ? QStringLiteral("grok")
                                                        : QStringLiteral("claude_code");
    // The card is offered to the hold before it is announced; without one the stop goes on.
    peer_.hookEreignisAnnehmen(anfrage.hook, adapter,
                               [self = QPointer<AgentHeldRequests>(this), nonce,
                                verbindung](const std::optional<AgentInboxItem>& karte) {
                                   if (!karte || !self || !self->stopHalten(*karte, nonce, verbindung))
                                       antworten(verbindung, freigegeben(nonce));
                               });
}

bool AgentHeldRequests::stopHalten(const AgentInboxItem& item, const QString& nonce,
                                   const std::shared_ptr<AgentMcpVerbindung>& verbindung) {
    using namespace detail_AgentHeldRequests;
    const bool haltbar =
        (item.adapter == u"claude_code" && item.replyCapability == AgentReplyCapability::sessionMessage) ||
        (item.adapter == u"grok" && item.replyCapability == AgentReplyCapability::clipboard);
    const auto stops =
        std::count_if(state_.requests.cbegin(), state_.requests.cend(),
                      [](const AgentHeldRequest* r) { return r->kind() == AgentHeldRequest::Kind::stop; });
    if (!haltbar || !settings_.freisprechen() || store_.pausiert() || store_.istStumm(item) ||
        item.eventKind != AgentEventKind::turnCompleted || item.requestState || peer_.gemeldet(item.id) ||
        stops >= kGehalteneStopsGrenze || stop(item.id))
        return false;
    const quint64 t = jetztNs();
    adopt({AgentHeldRequest::Kind::stop, nonce, item.id, item.sessionId, std::nullopt, t}, verbindung,
          t + kStopHalt, t + kStopHalt);
    return true;
}

AgentHeldRequest& AgentHeldRequests::adopt(AgentHeldRequest::Details details,
                                           std::shared_ptr<AgentMcpVerbindung> verbindung, quint64 deadline,
                                           std::optional<quint64> obergrenze) {
    auto* request =
        new AgentHeldRequest(std::move(details), std::move(verbindung), deadline, obergrenze, this);
    state_.requests.push_back(request);
    connect(request, &AgentHeldRequest::finished, this, [this, request] { beendet(request); });
    connect(request, &AgentHeldRequest::deadlineReached, this, [this, request] {
        using namespace detail_AgentHeldRequests;
        if (request->kind() == AgentHeldRequest::Kind::stop)
            stopFreigeben(request->nonce(), true);
        else
            frageAbschliessen(request->nonce(), AgentRequestState::timedOut,
                              koerper(wire::AgentReplyStatus::timedOut, nullptr, "new_request"));
    });
    connect(request, &AgentHeldRequest::hungUp, this, [this, request] {
        if (request->kind() == AgentHeldRequest::Kind::stop)
            stopFreigeben(request->nonce(), false);
        else
            frageAbschliessen(request->nonce(), AgentRequestState::cancelled);
    });
    if (request->kind() == AgentHeldRequest::Kind::stop)
        syncHeldItems();
    return *request;
}

void AgentHeldRequests::beendet(AgentHeldRequest* request) {
    disconnect(request, nullptr, this, nullptr);
    std::erase(state_.requests, request);
    if (request->kind() == AgentHeldRequest::Kind::stop)
        syncHeldItems();
}

void AgentHeldRequests::syncHeldItems() {
    QSet<QUuid> gehalten;
    for (const AgentHeldRequest* request : state_.requests)
        if (request->kind() == AgentHeldRequest::Kind::stop)
            gehalten.insert(request->itemId());
    if (gehalten == state_.gehalteneElemente)
        return;
    state_.gehalteneElemente = std::move(gehalten);
    Q_EMIT gehalteneElementeChanged();
}

void AgentHeldRequests::nonceGedaechtnisKuerzen() {
    const WallTime grenze = Scheduler::current().clock().wall() - detail_AgentHeldRequests::kNonceGedaechtnis;
    state_.gesehenNonces.removeIf([&](const auto& entry) { return entry.value() <= grenze; });
}

// Lookups.

AgentHeldRequest* AgentHeldRequests::byNonce(const QString& nonce) const {
    for (AgentHeldRequest* request : state_.requests)
        if (request->nonce() == nonce)
            return request;
    return nullptr;
}

AgentHeldRequest* AgentHeldRequests::frage(const QUuid& itemId) const {
    for (AgentHeldRequest* request : state_.requests)
        if (request->kind() != AgentHeldRequest::Kind::stop && request->itemId() == itemId)
            return request;
    return nullptr;
}

AgentHeldRequest* AgentHeldRequests::stop(const QUuid& itemId) const {
    for (AgentHeldRequest* request : state_.requests)
        if (request->kind() == AgentHeldRequest::Kind::stop && request->itemId() == itemId)
            return request;
    return nullptr;
}

std::optional<qint64> AgentHeldRequests::restzeit(const QUuid& itemId) const {
    const AgentHeldRequest* request = frage(itemId);
    if (!request)
        request = stop(itemId);
    if (!request)
        return std::nullopt;
    const quint64 jetzt = detail_AgentReplyBodies::jetztNs();
    return request->deadline() > jetzt
               ? qint64((request->deadline() - jetzt) / detail_AgentHeldRequests::kSekunde)
               : 0;
}

QHash<QUuid, AgentTimeLeft> AgentHeldRequests::timesLeft() const {
    QHash<QUuid, AgentTimeLeft> out;
    for (const AgentHeldRequest* request : state_.requests) {
        if (out.contains(request->itemId()))
            continue;
        const AgentHeldRequest* waiting = frage(request->itemId());
        out.insert(request->itemId(),
                   {*restzeit(request->itemId()), (waiting ? waiting : request)->deadlineChange()});
    }
    return out;
}

// Questions and permission requests that end.

void AgentHeldRequests::abbruchEmpfangen(const std::optional<wire::AgentCancel>& abbruch) {
    if (abbruch)
        frageAbschliessen(QString::fromStdString(abbruch->nonce), AgentRequestState::cancelled);
}

bool AgentHeldRequests::frageAbschliessen(const QString& nonce, AgentRequestState zustand,
                                          std::optional<wire::AgentReply> antwort) {
    AgentHeldRequest* request = byNonce(nonce);
    if (!request || request->kind() == AgentHeldRequest::Kind::stop)
        return false;
    // It waits no more from here on, whatever the inbox says while it takes the new state.
    std::erase(state_.requests, request);
    const bool geaendert = store_.markiereBeantwortet(request->itemId(), zustand);
    if (geaendert) {
        switch (zustand) {
        case AgentRequestState::answered:
            telemetry_.count(TelemetryCounter::agentQAnswered);
            break;
        case AgentRequestState::timedOut:
            telemetry_.count(TelemetryCounter::agentQTimedOut);
            break;
        case AgentRequestState::cancelled:
            telemetry_.count(TelemetryCounter::agentQCancelled);
            break;
        case AgentRequestState::superseded:
            telemetry_.count(TelemetryCounter::agentQSuperseded);
            break;
        case AgentRequestState::unavailable:
            telemetry_.count(TelemetryCounter::agentQUnavailable);
            break;
        default:
            break;
        }
    }
    if (geaendert && antwort)
        request->antwortenSofort(detail_AgentHeldRequests::mitNonce(std::move(*antwort), nonce));
    else
        request->schliessen();
    return geaendert;
}

void AgentHeldRequests::sessionFragenBeenden(const QString& sessionId) {
    QStringList betroffen;
    for (const AgentHeldRequest* request : state_.requests)
        if (request->kind() != AgentHeldRequest::Kind::stop && request->sessionId() == sessionId)
            betroffen.append(request->nonce());
    for (const QString& nonce : betroffen)
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "session_ended", "none"));
}

void AgentHeldRequests::frageVerwerfen(const QUuid& itemId) {
    if (const AgentHeldRequest* request = frage(itemId))
        frageAbschliessen(
            request->nonce(), AgentRequestState::superseded,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "superseded", "none"));
    store_.markiereUeberholt(itemId);
}

void AgentHeldRequests::alleFragenSchliessen() {
    alleHalteFreigeben();
    QStringList nonces;
    for (const AgentHeldRequest* request : state_.requests)
        nonces.append(request->nonce());
    for (const QString& nonce : nonces)
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "app_closed", "none"));
}

void AgentHeldRequests::refuseQuestions(const QSet<QUuid>& itemIds) {
    QStringList fragen;
    for (const AgentHeldRequest* request : state_.requests) {
        if (request->kind() == AgentHeldRequest::Kind::stop || !itemIds.contains(request->itemId()))
            continue;
        const std::optional<AgentInboxItem> item = store_.element(request->itemId());
        if (item && item->eventKind == AgentEventKind::question)
            fragen.append(request->nonce());
    }
    for (const QString& nonce : fragen)
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::unavailable, "not_waiting", "none"));
}

// Permission requests.

std::vector<AgentHeldRequest*> AgentHeldRequests::wartendeFreigaben(const QString& sessionId,
                                                                    const QString& adapter) const {
    std::vector<AgentHeldRequest*> out;
    for (AgentHeldRequest* request : state_.requests) {
        if (request->kind() == AgentHeldRequest::Kind::stop || request->sessionId() != sessionId)
            continue;
        const std::optional<AgentInboxItem> item = store_.element(request->itemId());
        if (item && item->eventKind == AgentEventKind::permission && item->adapter == adapter)
            out.push_back(request);
    }
    return out;
}

void AgentHeldRequests::freigabenUeberholen(const QString& sessionId, const QString& adapter,
                                            bool nurHauptagent) {
    QStringList betroffen;
    for (const AgentHeldRequest* request : wartendeFreigaben(sessionId, adapter))
        if (!nurHauptagent || !request->agentId())
            betroffen.append(request->nonce());
    freigabenUeberholt(betroffen);
}

void AgentHeldRequests::freigabenUeberholt(const QStringList& nonces) {
    for (const QString& nonce : nonces) {
        const AgentHeldRequest* request = byNonce(nonce);
        if (!request)
            continue;
        qCInfo(lcAgentLoop) << "Freigabe überholt: Session hat weitergemacht";
        peer_.dropFromRound({request->itemId()});
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "superseded", "none"));
    }
}

QList<QUuid> AgentHeldRequests::freigabenHalten(int sekunden, AgentDeadlineChange why) {
    using namespace detail_AgentHeldRequests;
    const quint64 t = jetztNs();
    const quint64 ziel = t + quint64(std::max(0, sekunden)) * kSekunde;
    QList<QUuid> verlaengert;
    for (AgentHeldRequest* request : std::vector(state_.requests)) {
        if (request->kind() == AgentHeldRequest::Kind::stop)
            continue;
        const std::optional<AgentInboxItem> item = store_.element(request->itemId());
        if (!item || item->eventKind != AgentEventKind::permission || store_.istStumm(*item))
            continue;
        const std::optional<quint64>& budget = request->obergrenze();
        const quint64 frist = budget && *budget < ziel ? *budget : ziel;
        if (frist <= t)
            continue;
        request->setDeadline(frist, why);
        request->halteHinweisSenden(int((frist - t) / kSekunde));
        verlaengert.append(request->itemId());
    }
    if (!verlaengert.isEmpty())
        Q_EMIT deadlinesMoved();
    return verlaengert;
}

void AgentHeldRequests::freigabenAbbrechen(bool nurStumme) {
    QStringList betroffen;
    for (const AgentHeldRequest* request : state_.requests) {
        if (request->kind() == AgentHeldRequest::Kind::stop)
            continue;
        const std::optional<AgentInboxItem> item = store_.element(request->itemId());
        if (item && item->eventKind == AgentEventKind::permission && (!nurStumme || store_.istStumm(*item)))
            betroffen.append(request->nonce());
    }
    for (const QString& nonce : betroffen)
        frageAbschliessen(
            nonce, AgentRequestState::cancelled,
            detail_AgentReplyBodies::koerper(wire::AgentReplyStatus::cancelled, "not_waiting", "none"));
}

// Held stops.

void AgentHeldRequests::stopFreigeben(const QString& nonce, bool antworten) {
    AgentHeldRequest* request = byNonce(nonce);
    if (!request || request->kind() != AgentHeldRequest::Kind::stop)
        return;
    if (antworten)
        request->antwortenSofort(detail_AgentHeldRequests::freigegeben(nonce));
    else
        request->schliessen();
}

void AgentHeldRequests::stopsFreigeben(const QSet<QUuid>& itemIds) {
    QStringList nonces;
    for (const AgentHeldRequest* request : state_.requests)
        if (request->kind() == AgentHeldRequest::Kind::stop && itemIds.contains(request->itemId()))
            nonces.append(request->nonce());
    for (const QString& nonce : nonces)
        stopFreigeben(nonce, true);
}

void AgentHeldRequests::alleHalteFreigeben() {
    QStringList nonces;
    for (const AgentHeldRequest* request : state_.requests)
        if (request->kind() == AgentHeldRequest::Kind::stop)
            nonces.append(request->nonce());
    for (const QString& nonce : nonces)
        stopFreigeben(nonce, true);
}

void AgentHeldRequests::stopZeitAnpassen(const QUuid& itemId, bool hoert) {
    const quint64 jetzt = detail_AgentReplyBodies::jetztNs();
    if (AgentHeldRequest* request = stop(itemId))
        request->setDeadline(hoert ? jetzt + detail_AgentHeldRequests::kHoerHalt : *request->obergrenze());
}

void AgentHeldRequests::stopBedenkzeit(const QUuid& itemId, Duration bedenkzeit) {
    if (bedenkzeit < Duration::zero())
        return;
    if (AgentHeldRequest* request = stop(itemId)) {
        const quint64 d = quint64(bedenkzeit.count());
        request->raiseUpperBound(d);
        request->setDeadline(request->deadline() + d);
    }
}

} // namespace zv
