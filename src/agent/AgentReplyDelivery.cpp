#include "agent/AgentReplyDelivery.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentSaetze.h"
#include "agent/AgentSessionRegistry.h"
#include "agent/AgentVorleseText.h"
#include "agent/CodexIntegrationInstaller.h"
#include "agent/wire/AgentReadingInstruction.h"
#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QPointer>
#include <QTimeZone>

namespace zv {

namespace detail_AgentReplyDelivery {

// The hands-free reading instruction goes with a spoken reply to a held stop, within this length.
constexpr qsizetype kAnweisungLaenge = 1000;
constexpr qsizetype kReplyLength = 8000;

// Puts `id` in `set` or takes it out; true when that changed the set.
bool setMember(QSet<QUuid>& set, const QUuid& id, bool member) {
    if (set.contains(id) == member)
        return false;
    if (member)
        set.insert(id);
    else
        set.remove(id);
    return true;
}

} // namespace detail_AgentReplyDelivery

AgentReplyDelivery::AgentReplyDelivery(Peers peers, QString home, QObject* parent)
    : QObject(parent), p_(peers), home_(std::move(home)) {}

AgentReplyDelivery::~AgentReplyDelivery() = default;

void AgentReplyDelivery::setSending(const QUuid& id, bool laufend) {
    if (detail_AgentReplyDelivery::setMember(sendungenLaufend_, id, laufend))
        Q_EMIT sendungenLaufendChanged();
}

void AgentReplyDelivery::setFailed(const QUuid& id, bool failed) {
    if (detail_AgentReplyDelivery::setMember(sendeFehlschlaege_, id, failed))
        Q_EMIT sendeFehlschlaegeChanged();
}

std::optional<QString> AgentReplyDelivery::zitat(const AgentInboxItem& item, bool gesprochen) const {
    if (gesprochen)
        return agentZitatKuerzen(p_.round.zuletztGelesenerText(item.id));
    return agentAntwortZitat(item.kurzfassung ? item.kurzfassung : item.schlussfrage, item.essence);
}

// Answers on the waiting connection.

bool AgentReplyDelivery::antwortSenden(const QUuid& itemId, const QString& text,
                                       const std::optional<QString>& choiceId,
                                       std::function<void(bool)> fertig) {
    using namespace detail_AgentReplyBodies;
    const QString antwort = text.left(detail_AgentReplyDelivery::kReplyLength).trimmed();
    if (antwort.isEmpty())
        return false;
    AgentHeldRequest* frage = p_.held.frage(itemId);
    if (!frage)
        return false;
    const std::optional<AgentInboxItem> item = p_.store.element(itemId);
    if (choiceId) {
        if (!item || !item->choices ||
            std::none_of(item->choices->cbegin(), item->choices->cend(),
                         [&](const AgentAuswahl& choice) { return choice.id == *choiceId; }))
            return false;
    }
    const bool freigabe = item && item->eventKind == AgentEventKind::permission;
    if (freigabe && !choiceId)
        return false;
    if (jetztNs() >= frage->deadline()) {
        p_.held.frageAbschliessen(frage->nonce(), AgentRequestState::timedOut,
                                  koerper(wire::AgentReplyStatus::timedOut, nullptr, "new_request"));
        return false;
    }
    const QPointer<AgentHeldRequest> wartet(frage);
    if (!p_.store.markiereBeantwortet(itemId, AgentRequestState::submitted) || !wartet)
        return false;
    const QDateTime jetzt =
        QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           Scheduler::current().clock().wall().time_since_epoch())
                                           .count(),
                                       QTimeZone::utc());
    wire::AgentReply body;
    body.nonce = frage->nonce().toStdString();
    body.status = wire::AgentReplyStatus::answered;
    body.answer = antwort.toStdString();
    body.channel = "mac_text";
    body.retry = "none";
    body.answeredAt =
        (jetzt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString();
    if (choiceId) {
        body.choiceId = choiceId->toStdString();
        if (freigabe)
            body.decision = body.choiceId;
        p_.store.antwortOptionSetzen(itemId, choiceId);
    }
    const std::optional<QString> adapter = item ? std::optional(item->adapter) : std::nullopt;
    p_.telemetry.count(TelemetryCounter::agentReplyAttempt);
    frage->antworten(std::move(body), [self = QPointer<AgentReplyDelivery>(this), itemId, antwort, adapter,
                                       fertig = std::move(fertig)](bool ok) {
        MainQueue::instance().async([self, itemId, antwort, adapter, fertig, ok] {
            if (self)
                self->antwortErgebnis(itemId, antwort, adapter, ok);
            if (fertig)
                fertig(ok);
        });
    });
    return true;
}

void AgentReplyDelivery::antwortErgebnis(const QUuid& itemId, const QString& text,
                                         const std::optional<QString>& adapter, bool ok) {
    const AgentRequestState zustand = ok ? AgentRequestState::answered : AgentRequestState::unavailable;
    if (p_.store.markiereBeantwortet(itemId, zustand, text))
        p_.telemetry.count(ok ? TelemetryCounter::agentQAnswered : TelemetryCounter::agentQUnavailable);
    if (ok) {
        p_.drafts.uebergabeBereinigen(itemId);
        p_.telemetry.count(TelemetryCounter::agentReplyOk);
    } else {
        p_.telemetry.record(TelemetryEvent::AgentReplyFailed{agentToolFromName(adapter),
                                                             TelemetryEvent::AgentReplyPath::question});
    }
}

// Replies to a held stop.

void AgentReplyDelivery::nachrichtAntworten(const QUuid& itemId, const QString& text, bool gesprochen,
                                            std::function<void(bool)> fertig) {
    const QString antwort = text.left(detail_AgentReplyDelivery::kReplyLength).trimmed();
    if (!antwort.isEmpty()) {
        if (AgentHeldRequest* halt = p_.held.stop(itemId)) {
            if (detail_AgentReplyBodies::jetztNs() < halt->deadline())
                return stopBeantworten(*halt, antwort, gesprochen, std::move(fertig));
            p_.held.stopsFreigeben({itemId});
        }
    }
    nachrichtSenden(itemId, antwort, gesprochen, true, std::move(fertig));
}

void AgentReplyDelivery::gehaltenAntwortSenden(const QUuid& itemId, const QString& text,
                                               std::function<void(bool)> fertig) {
    if (text.left(detail_AgentReplyDelivery::kReplyLength).trimmed().isEmpty())
        return;
    nachrichtAntworten(itemId, text, false, std::move(fertig));
}

void AgentReplyDelivery::stopBeantworten(AgentHeldRequest& stop, const QString& text, bool gesprochen,
                                         std::function<void(bool)> fertig) {
    const std::optional<AgentInboxItem> item = p_.store.element(stop.itemId());
    if (!item || item->requestState || sendungenLaufend_.contains(item->id)) {
        if (fertig)
            fertig(false);
        return;
    }
    QString antwort = agentAntwortText(text, zitat(*item, gesprochen),
                                       replyLanguage(*item, text, p_.later.vorleser.data()));
    if (p_.settings.freisprechen() && !p_.store.istStumm(*item))
        antwort +=
            QStringLiteral("\n\n") + QString::fromUtf8(p_.settings.vorleseUmfang() == AgentVorleseUmfang::kurz
                                                           ? wire::kAgentKurzAnweisung
                                                           : wire::kAgentMeldungAnweisung)
                                         .left(detail_AgentReplyDelivery::kAnweisungLaenge);
    p_.telemetry.count(TelemetryCounter::agentReplyAttempt);
    setFailed(item->id, false);
    setSending(item->id, true);
    const QUuid itemId = item->id;
    const QPointer<AgentReplyDelivery> self(this);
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
            const std::optional<AgentInboxItem> item = self->p_.store.element(itemId);
            const std::optional<QString> adapter = item ? std::optional(item->adapter) : std::nullopt;
            self->nachrichtSenden(itemId, text, false, false, [self, adapter, fertig](bool gesendet) {
                if (self) {
                    if (gesendet)
                        self->p_.telemetry.count(TelemetryCounter::agentReplyOk);
                    else
                        self->p_.telemetry.record(TelemetryEvent::AgentReplyFailed{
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

bool AgentReplyDelivery::stopAntwortErgebnis(const QUuid& itemId, const QString& text, bool ok) {
    setSending(itemId, false);
    if (!ok)
        return false;
    p_.store.hinweisBeantwortet(itemId, text);
    p_.drafts.uebergabeBereinigen(itemId);
    p_.telemetry.count(TelemetryCounter::agentReplyOk);
    return true;
}

// Messages into a running session.

void AgentReplyDelivery::nachrichtSenden(const QUuid& itemId, const QString& text, bool gesprochen,
                                         bool zaehlen, std::function<void(bool)> fertig) {
    const auto ablehnen = [&fertig] {
        if (fertig)
            fertig(false);
    };
    const std::optional<AgentInboxItem> item = p_.store.element(itemId);
    // Codex takes messages only through its own queue, never through a messaging socket.
    if (item && item->adapter == QLatin1String("codex"))
        return codexNachrichtSenden(itemId, text, gesprochen, zaehlen, std::move(fertig));
    if (text.isEmpty() || !item || item->replyCapability != AgentReplyCapability::sessionMessage ||
        item->requestState || sendungenLaufend_.contains(itemId))
        return ablehnen();
    const auto session = p_.store.sessions().constFind(item->sessionId);
    if (session == p_.store.sessions().cend() || !session->messagingToken ||
        session->messagingToken->isEmpty())
        return ablehnen();
    const QByteArray bytes = agentSitzungsnachricht(text, session->messagingToken,
                                                    replyLanguage(*item, text, p_.later.vorleser.data()));
    const Zustellung zustellung{itemId, text, zustellungBeginnen(*item, zaehlen),
                                TelemetryEvent::AgentReplyPath::socket};
    sendOffMain(
        zustellung,
        [pfad = session->messagingSocketPath, bytes, sessionId = item->sessionId, home = home_] {
            return AgentReplyDelivery::sessionSocketSenden(pfad, bytes, sessionId, home);
        },
        std::move(fertig));
}

bool AgentReplyDelivery::sessionSocketSenden(const std::optional<QString>& pfad, const QByteArray& bytes,
                                             const QString& sessionId, const QString& home) {
    if (pfad && agentSitzungsnachrichtSenden(bytes, *pfad))
        return true;
    const std::optional<AgentSessionRegistry::Eintrag> eintrag =
        AgentSessionRegistry::forHome(home).eintrag(sessionId);
    if (!eintrag || !eintrag->messagingSocketPath)
        return false;
    const QString& neu = *eintrag->messagingSocketPath;
    if ((pfad && *pfad == neu) || !agentNachrichtenSocketPfadGueltig(neu))
        return false;
    return agentSitzungsnachrichtSenden(bytes, neu);
}

void AgentReplyDelivery::codexNachrichtSenden(const QUuid& itemId, const QString& text, bool ausRunde,
                                              bool zaehlen, std::function<void(bool)> fertig) {
    const std::optional<AgentInboxItem> item = p_.store.element(itemId);
    if (text.isEmpty() || !item || item->replyCapability != AgentReplyCapability::sessionMessage ||
        item->requestState || sendungenLaufend_.contains(itemId)) {
        if (fertig)
            fertig(false);
        return;
    }
    const QString nachricht =
        agentAntwortText(text, zitat(*item, ausRunde), replyLanguage(*item, text, p_.later.vorleser.data()));
    const Zustellung zustellung{itemId, text, zustellungBeginnen(*item, zaehlen),
                                TelemetryEvent::AgentReplyPath::codexQueue};
    sendOffMain(
        zustellung,
        [warteschlange = p_.codex.warteschlange(), thread = item->sessionId, nachricht] {
            return warteschlange.senden(thread, nachricht);
        },
        std::move(fertig));
}

std::optional<QString> AgentReplyDelivery::zustellungBeginnen(const AgentInboxItem& item, bool zaehlen) {
    std::optional<QString> adapter;
    if (zaehlen) {
        p_.telemetry.count(TelemetryCounter::agentReplyAttempt);
        adapter = item.adapter;
    }
    setFailed(item.id, false);
    setSending(item.id, true);
    return adapter;
}

DispatchQueue& AgentReplyDelivery::zustellQueue() {
    if (!zustellQueue_)
        zustellQueue_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-reply"));
    return *zustellQueue_;
}

void AgentReplyDelivery::sendOffMain(const Zustellung& zustellung, std::function<bool()> send,
                                     std::function<void(bool)> fertig) {
    zustellQueue().async([send = std::move(send), self = QPointer<AgentReplyDelivery>(this), zustellung,
                          fertig = std::move(fertig)] {
        const bool ok = send();
        MainQueue::instance().async([self, zustellung, fertig, ok] {
            if (!self)
                return;
            self->zustellungErgebnis(zustellung, ok);
            if (fertig)
                fertig(ok);
        });
    });
}

void AgentReplyDelivery::zustellungErgebnis(const Zustellung& zustellung, bool ok) {
    setSending(zustellung.itemId, false);
    if (ok) {
        p_.store.perNachrichtBeantwortet(zustellung.itemId, zustellung.text);
        p_.drafts.uebergabeBereinigen(zustellung.itemId);
        if (zustellung.adapter)
            p_.telemetry.count(TelemetryCounter::agentReplyOk);
    } else {
        setFailed(zustellung.itemId, true);
        if (zustellung.adapter)
            p_.telemetry.record(
                TelemetryEvent::AgentReplyFailed{agentToolFromName(zustellung.adapter), zustellung.weg});
    }
}

} // namespace zv
