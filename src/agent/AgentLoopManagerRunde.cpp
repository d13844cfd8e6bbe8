// The agent loop's side of the voice round, above the loop itself: the environment the round reads
// the world through and the answers it sends, the remaining time of a held request, reading on
// request, the panel, the peers the round works with and the system-notification questions.
#include "agent/AgentLog.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentSprache.h"
#include "agent/AgentVorleseText.h"
#include "agent/AgentVorleser.h"
#include "audio/MicrophoneOccupancy.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"

#include <QPointer>
#include <QTimeZone>

namespace zv {

namespace detail_AgentLoopManagerRunde {

using namespace std::chrono_literals;

constexpr quint64 kSekunde = 1'000'000'000ull;

} // namespace detail_AgentLoopManagerRunde

// Peers.

void AgentLoopManager::vorleserVerbinden(AgentVorleser* vorleser) {
    vorleser_ = vorleser;
    // Audible output keeps other programs' audio silent while the round runs.
    if (vorleser)
        connect(vorleser, &AgentVorleser::ausgabeBegonnen, this, &AgentLoopManager::rundenStilleGewuenscht,
                Qt::UniqueConnection);
}

void AgentLoopManager::mikrofonBelegungVerbinden(MicrophoneOccupancy* belegung) {
    if (mikrofonWacheLaeuft_ && mikrofonBelegung_) {
        QObject::disconnect(mikrofonBelegung_, &MicrophoneOccupancy::changed, this, nullptr);
        mikrofonBelegung_->stop();
        mikrofonWacheLaeuft_ = false;
    }
    mikrofonBelegung_ = belegung;
    mikrofonWacheAktualisieren();
}

// The round's environment: the loop's settings, dictation, reader-aloud and deliveries.

AgentHoerrunde::Umgebung& AgentLoopManager::hoerrundeUmgebung() {
    return *rundenUmgebung_;
}

bool AgentLoopManager::Rundenumgebung::pipelineFrei() {
    return m_.diktat_.vorhanden() && m_.diktat_.kannAufnahmeStarten() &&
           !(m_.vorleser_ && m_.vorleser_->liestElement());
}

std::optional<QString> AgentLoopManager::Rundenumgebung::sessionName(const AgentInboxItem& item) {
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = m_.names_->sessionEintrag(item);
    return eintrag ? eintrag->name : std::nullopt;
}

AgentVorleseUmfang AgentLoopManager::Rundenumgebung::vorleseUmfang() {
    return m_.einstellungen_.vorleseUmfang();
}

Duration AgentLoopManager::Rundenumgebung::hoerPause() {
    return std::chrono::seconds(agentSekunden(m_.einstellungen_.hoerPause()));
}

Duration AgentLoopManager::Rundenumgebung::wartezeit() {
    return std::chrono::seconds(agentSekunden(m_.einstellungen_.hoerWartezeit()));
}

Duration AgentLoopManager::Rundenumgebung::bedenkzeit() {
    return std::chrono::seconds(agentSekunden(m_.einstellungen_.bedenkzeit()));
}

std::optional<QString> AgentLoopManager::Rundenumgebung::sprache(const AgentInboxItem& item) {
    return m_.elementSprache(item);
}

void AgentLoopManager::Rundenumgebung::vorlesen(const QString& text, std::optional<QUuid> itemId,
                                                std::optional<QString> sprache,
                                                std::function<void(bool)> fertig) {
    if (m_.vorleser_) {
        m_.vorleser_->vorlesen(text, itemId, std::move(sprache), std::move(fertig));
        return;
    }
    // Nothing can speak: the reading ends unheard, after this turn.
    MainQueue::instance().post([fertig = std::move(fertig)] {
        if (fertig)
            fertig(false);
    });
}

void AgentLoopManager::Rundenumgebung::vorlesenStoppen() {
    if (m_.vorleser_)
        m_.vorleser_->stoppen();
}

bool AgentLoopManager::Rundenumgebung::starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer> hoerer) {
    if (!m_.diktat_.vorhanden() || m_.store_->pausiert())
        return false;
    const bool ausgabeOffen = m_.vorleser_ && m_.vorleser_->ausgabeNochOffen();
    return m_.diktat_.rundenAufnahmeStarten(std::move(hoerer), ausgabeOffen);
}

void AgentLoopManager::Rundenumgebung::stoppeAufnahme() {
    m_.diktat_.aufnahmeStoppen();
}

void AgentLoopManager::Rundenumgebung::senden(const AgentInboxItem& item, const QString& text,
                                              std::optional<QString> choiceId,
                                              std::function<void(AgentHoerrunde::Zustellung)> fertig) {
    using Zustellung = AgentHoerrunde::Zustellung;
    if (item.replyCapability == AgentReplyCapability::syncTool) {
        const bool angenommen = m_.antwortSenden(item.id, text, choiceId, [fertig](bool ok) {
            if (fertig)
                fertig(ok ? Zustellung::antwort : Zustellung::nicht);
        });
        if (!angenommen && fertig)
            fertig(Zustellung::nicht);
        return;
    }
    m_.nachrichtAntworten(item.id, text, true, [fertig](bool ok) {
        if (fertig)
            fertig(ok ? Zustellung::nachricht : Zustellung::nicht);
    });
}

void AgentLoopManager::Rundenumgebung::zeigePanel(const QUuid& id) {
    m_.presenter_.fuerRundeZeigen(id);
}

AgentHoerrunde::TerminPtr AgentLoopManager::Rundenumgebung::planen(Duration nach, Job aktion) {
    return AgentHoerrunde::Termin::aufHauptqueue(nach, std::move(aktion));
}

bool AgentLoopManager::Rundenumgebung::gehalten(const QUuid& id) {
    return m_.held_->gehalteneElemente().contains(id);
}

bool AgentLoopManager::Rundenumgebung::vorlesenVerdraengt() {
    return m_.vorleser_ && m_.vorleser_->verdraengtDurchAufnahme;
}

bool AgentLoopManager::Rundenumgebung::vonHandInArbeit(const QUuid& id) {
    return m_.handEditorElement_ == id;
}

std::optional<Duration> AgentLoopManager::Rundenumgebung::restzeit(const QUuid& id) {
    const std::optional<qint64> sekunden = m_.held_->restzeit(id);
    if (!sekunden)
        return std::nullopt;
    return Duration(std::chrono::seconds(*sekunden));
}

void AgentLoopManager::Rundenumgebung::kiFassung(const AgentInboxItem& item, bool mehr,
                                                 std::optional<QString> sprache,
                                                 std::function<void(std::optional<QString>)> fertig) {
    m_.sprechfassungen_->abrufen(item.id, mehr, sprache.value_or(agentAppSprache()), std::move(fertig));
}

void AgentLoopManager::Rundenumgebung::kiVorbereiten(const AgentInboxItem& item,
                                                     std::optional<QString> sprache) {
    m_.sprechfassungen_->vorbereiten(item.id, sprache.value_or(agentAppSprache()));
}

std::optional<QString> AgentLoopManager::Rundenumgebung::pausenEntwurf(const QUuid& id) {
    return m_.pausenEntwurf(id);
}

bool AgentLoopManager::Rundenumgebung::nachholGueltig(const QUuid& id) {
    const std::optional<AgentInboxItem> item = m_.store_->element(id);
    if (item && item->nachholen.value_or(false) && m_.nachholGueltigPruefen(*item))
        return true;
    nachholEntfaellt(id);
    return false;
}

void AgentLoopManager::Rundenumgebung::nachholEntfaellt(const QUuid& id) {
    for (const QUuid& uebergeben : m_.store_->nachholenAbschliessen(QList<QUuid>{id}))
        m_.entwurfUebergeben(uebergeben);
}

bool AgentLoopManager::Rundenumgebung::ansageBeginnt() {
    return m_.diktat_.ansageBeginnt();
}

void AgentLoopManager::Rundenumgebung::ansageEndet(AgentDiktat::Schritt aktion) {
    m_.diktat_.ansageEndet(std::move(aktion));
}

void AgentLoopManager::Rundenumgebung::wennAufnahmeBereit(AgentDiktat::Schritt aktion) {
    m_.diktat_.wennAufnahmeBereit(std::move(aktion));
}

bool AgentLoopManager::Rundenumgebung::aufnahmeVerdraengt() {
    return m_.diktat_.aufnahmeVerdraengt();
}

void AgentLoopManager::Rundenumgebung::wennAufnahmeAusfaellt(AgentDiktat::Schritt aktion) {
    m_.diktat_.wennAufnahmeAusfaellt(std::move(aktion));
}

bool AgentLoopManager::Rundenumgebung::mikrofonLebt() {
    return m_.diktat_.mikrofonLebt();
}

void AgentLoopManager::Rundenumgebung::nachAusgabe(Job aktion) {
    if (m_.vorleser_)
        m_.vorleser_->nachAusgabe(std::move(aktion));
    else if (aktion)
        aktion();
}

// Drafts.

std::optional<QString> AgentLoopManager::pausenEntwurf(const QUuid& id) {
    uebergabenEntfernen({id});
    const std::optional<AgentInboxItem> item = store_->element(id);
    return item ? item->antwortEntwurf : std::nullopt;
}

bool AgentLoopManager::nachholGueltigPruefen(const AgentInboxItem& item) const {
    if (store_->istStumm(item))
        return false;
    if (item.snoozedUntil && *item.snoozedUntil > store_->now())
        return false;
    const std::optional<AgentRequestState>& s = item.requestState;
    const bool offen = s && (*s == AgentRequestState::open || *s == AgentRequestState::drafting ||
                             *s == AgentRequestState::submitted);
    switch (item.eventKind) {
    case AgentEventKind::question:
        return offen;
    case AgentEventKind::permission:
        return offen || !s;
    case AgentEventKind::needsAttention:
    case AgentEventKind::turnCompleted:
    case AgentEventKind::turnFailed:
        return !s;
    default:
        return false;
    }
}

// Reading on request.

void AgentLoopManager::vorlesenAufWunsch(const AgentInboxItem& item) {
    if (!diktat_.vorhanden() || !diktat_.kannAufnahmeStarten() || !vorleser_)
        return;
    const QString sprache = elementSprache(item);
    const quint64 fingerabdruck = item.sprechFingerabdruck();
    if (const std::optional<QString> gehoert = vorleser_->gehoerterText(item.id)) {
        vorleser_->vorlesen(*gehoert, item.id, sprache, {});
        return;
    }
    const QPointer<AgentLoopManager> self(this);
    const QUuid id = item.id;
    auto gelesen = [self, id, fingerabdruck](bool fertig) {
        if (self && fertig)
            self->store_->nachholenAktualisieren(id, fingerabdruck);
    };
    const AgentVorleseUmfang umfang = einstellungen_.vorleseUmfang();
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = names_->sessionEintrag(item);
    const std::optional<QString> sessionName = eintrag ? eintrag->name : std::nullopt;
    if (!agentFertigOhneKurzfassung(item, umfang) || item.requestState) {
        vorleser_->vorlesen(agentVorleseText(item, sessionName, false, umfang, sprache, std::nullopt), id,
                            sprache, gelesen);
        return;
    }
    const int stopps = vorleser_->stoppZaehler();
    const bool warStumm = store_->istStumm(item);
    auto laeuft = std::make_shared<bool>(true);
    sprechfassungen_->abrufen(id, false, sprache,
                              [self, id, laeuft, stopps, warStumm, sessionName, umfang, sprache,
                               gelesen](std::optional<QString> kurzfassung) {
                                  if (!self || !self->vorleser_)
                                      return;
                                  const std::optional<AgentInboxItem> jetzt = self->store_->element(id);
                                  if (!jetzt)
                                      return;
                                  if (!*laeuft) {
                                      const bool ruhig = self->vorleser_->stoppZaehler() == stopps &&
                                                         !self->vorleser_->liestElement();
                                      const bool stummErlaubt = warStumm || !self->store_->istStumm(*jetzt);
                                      if (!ruhig || !stummErlaubt || !self->diktat_.kannAufnahmeStarten())
                                          return;
                                  }
                                  self->vorleser_->vorlesen(agentVorleseText(*jetzt, sessionName, false,
                                                                             umfang, sprache, kurzfassung),
                                                            id, sprache, gelesen);
                              });
    *laeuft = false;
}

// The panel and the escalator.

void AgentLoopManager::panelOeffnen(const std::optional<QUuid>& itemId) {
    if (itemId && !persistenzGeladen_) {
        wartenderPanelFokus_ = itemId;
        presenter_.oeffnen(std::nullopt);
        return;
    }
    presenter_.oeffnen(itemId);
}

void AgentLoopManager::panelPerTaste() {
    if (!agentModusBereit())
        return;
    const QList<AgentInboxItem> offen = store_->offeneAnliegen();
    panelOeffnen(offen.isEmpty() ? std::nullopt : std::optional(offen.front().id));
}

bool AgentLoopManager::agentNotificationsMuted() const {
    return store_->pausiert();
}

bool AgentLoopManager::agentItemStillNotifiable(const QUuid& itemID) const {
    const std::optional<AgentInboxItem> item = store_->element(itemID);
    return item && agentModusBereit() && !store_->istStumm(*item);
}

// What the round sends: answers to the companion.

bool AgentLoopManager::antwortSenden(const QUuid& itemId, const QString& text,
                                     const std::optional<QString>& choiceId,
                                     std::function<void(bool)> fertig) {
    using namespace detail_AgentReplyBodies;
    const QString antwort = text.left(8000).trimmed();
    if (antwort.isEmpty())
        return false;
    AgentHeldRequest* frage = held_->frage(itemId);
    if (!frage)
        return false;
    const std::optional<AgentInboxItem> item = store_->element(itemId);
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
        held_->frageAbschliessen(frage->nonce(), AgentRequestState::timedOut,
                                 koerper(wire::AgentReplyStatus::timedOut, nullptr, "new_request"));
        return false;
    }
    const QPointer<AgentHeldRequest> wartet(frage);
    if (!store_->markiereBeantwortet(itemId, AgentRequestState::submitted) || !wartet)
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
        store_->antwortOptionSetzen(itemId, choiceId);
    }
    const std::optional<QString> adapter = item ? std::optional(item->adapter) : std::nullopt;
    count(TelemetryCounter::agentReplyAttempt);
    const QPointer<AgentLoopManager> self(this);
    const auto ergebnis = [self, itemId, antwort, adapter, fertig](bool ok) {
        MainQueue::instance().async([self, itemId, antwort, adapter, fertig, ok] {
            if (self)
                self->antwortErgebnis(itemId, antwort, adapter, ok);
            if (fertig)
                fertig(ok);
        });
    };
    frage->antworten(std::move(body), ergebnis);
    return true;
}

void AgentLoopManager::nachrichtAntworten(const QUuid& itemId, const QString& text, bool gesprochen,
                                          std::function<void(bool)> fertig) {
    const QString antwort = text.left(8000).trimmed();
    if (!antwort.isEmpty()) {
        if (AgentHeldRequest* halt = held_->stop(itemId)) {
            if (detail_AgentReplyBodies::jetztNs() < halt->deadline())
                return stopBeantworten(*halt, antwort, gesprochen, std::move(fertig));
            held_->stopsFreigeben({itemId});
        }
    }
    nachrichtSenden(itemId, antwort, gesprochen, true, std::move(fertig));
}

void AgentLoopManager::antwortErgebnis(const QUuid& itemId, const QString& text,
                                       const std::optional<QString>& adapter, bool ok) {
    const AgentRequestState zustand = ok ? AgentRequestState::answered : AgentRequestState::unavailable;
    if (store_->markiereBeantwortet(itemId, zustand, text))
        count(ok ? TelemetryCounter::agentQAnswered : TelemetryCounter::agentQUnavailable);
    if (ok) {
        const std::optional<AgentInboxItem> item = store_->element(itemId);
        if (!item || !item->antwortEntwurf)
            uebergabenEntfernen({itemId});
        count(TelemetryCounter::agentReplyOk);
    } else {
        record(TelemetryEvent::AgentReplyFailed{agentToolFromName(adapter),
                                                TelemetryEvent::AgentReplyPath::question});
    }
}

} // namespace zv
