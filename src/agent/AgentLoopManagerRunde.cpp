// The agent loop's voice round: its one round with the environment it reads the world through and
// the callbacks it reports on, the held stops that follow what the round does, reading on request,
// the panel, the microphone watch and the system-notification questions.
#include "agent/AgentLog.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentLoopManagerInternal.h"
#include "agent/AgentSprache.h"
#include "agent/AgentVorleseText.h"
#include "agent/AgentVorleser.h"
#include "audio/MicrophoneOccupancy.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

namespace detail_AgentLoopManagerRunde {

using namespace std::chrono_literals;

constexpr quint64 kSekunde = 1'000'000'000ull;
constexpr quint64 kHoerHalt = 90 * kSekunde;

} // namespace detail_AgentLoopManagerRunde

// Peers.

void AgentLoopManager::vorleserVerbinden(AgentVorleser* vorleser) {
    vorleser_ = vorleser;
    // Audible output keeps other programs' audio silent while the round runs.
    if (vorleser)
        connect(vorleser, &AgentVorleser::ausgabeBegonnen, this, &AgentLoopManager::rundenStilleGewuenscht,
                Qt::UniqueConnection);
}

void AgentLoopManager::settingsVerbinden(SettingsStore* settings) {
    settings_ = settings;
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

// What the voice round asks of the world, answered from the loop that owns the round.
class AgentLoopManager::Rundenumgebung final : public AgentHoerrunde::Umgebung {
public:
    explicit Rundenumgebung(AgentLoopManager& manager) : m_(manager) {}

    bool pipelineFrei() override;
    std::optional<QString> sessionName(const AgentInboxItem& item) override;
    AgentVorleseUmfang vorleseUmfang() override;
    Duration hoerPause() override;
    Duration wartezeit() override;
    Duration bedenkzeit() override;
    std::optional<QString> sprache(const AgentInboxItem& item) override;
    void vorlesen(const QString& text, std::optional<QUuid> itemId, std::optional<QString> sprache,
                  std::function<void(bool)> fertig) override;
    void vorlesenStoppen() override;
    bool starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer> hoerer) override;
    void stoppeAufnahme() override;
    void senden(const AgentInboxItem& item, const QString& text, std::optional<QString> choiceId,
                std::function<void(AgentHoerrunde::Zustellung)> fertig) override;
    void zeigePanel(const QUuid& id) override;
    AgentHoerrunde::TerminPtr planen(Duration nach, Job aktion) override;
    bool gehalten(const QUuid& id) override;
    bool vorlesenVerdraengt() override;
    bool vonHandInArbeit(const QUuid& id) override;
    std::optional<Duration> restzeit(const QUuid& id) override;
    void kiFassung(const AgentInboxItem& item, bool mehr, std::optional<QString> sprache,
                   std::function<void(std::optional<QString>)> fertig) override;
    void kiVorbereiten(const AgentInboxItem& item, std::optional<QString> sprache) override;
    std::optional<QString> pausenEntwurf(const QUuid& id) override;
    bool nachholGueltig(const QUuid& id) override;
    void nachholEntfaellt(const QUuid& id) override;
    bool ansageBeginnt() override;
    void ansageEndet(AgentDiktat::Schritt aktion) override;
    void wennAufnahmeBereit(AgentDiktat::Schritt aktion) override;
    bool aufnahmeVerdraengt() override;
    void wennAufnahmeAusfaellt(AgentDiktat::Schritt aktion) override;
    bool mikrofonLebt() override;
    void nachAusgabe(Job aktion) override;

private:
    AgentLoopManager& m_;
};

// The round.

AgentHoerrunde* AgentLoopManager::hoerrundeLauf() {
    if (runde_)
        return runde_.get();
    runde_ = std::make_unique<AgentHoerrunde>(*store_, *rundenUmgebung_);
    AgentHoerrunde* r = runde_.get();
    connect(r, &AgentHoerrunde::zustandGeaendert, this, &AgentLoopManager::rundeZustand);
    connect(r, &AgentHoerrunde::entwurfGeaendert, this, &AgentLoopManager::setHoerrundeEntwurf);
    connect(r, &AgentHoerrunde::bedenkzeitGemeldet, this, &AgentLoopManager::rundeBedenkzeit);
    connect(r, &AgentHoerrunde::uebergabeGemeldet, this, [this](const QUuid& id, const QString&) {
        entwurfUebergeben(id);
        // The panel the round opened stays open for the draft.
        if (presenter_.nurFuerHoerrunde()) {
            presenter_.nurFuerHoerrundeLoesen();
            if (defaults_)
                defaults_->setBool(QStringLiteral("agent.panelMinimiert"), false);
        }
    });
    connect(r, &AgentHoerrunde::abschlussGemeldet, this, [this](const QUuid& id) { stopsFreigeben({id}); });
    connect(r, &AgentHoerrunde::sicherungGemeldet, this, [this](const QUuid& id, const QString& text) {
        handEntwurfSetzen(id, text);
        if (store_->pauseAusgeblendet())
            entwurfUebergeben(id);
    });
    connect(r, &AgentHoerrunde::verwerfungGemeldet, this,
            [this](const QUuid& id) { handEntwurfSetzen(id, QString()); });
    connect(r, &AgentHoerrunde::zuwachsGemeldet, this, [this](const QUuid& id, const QString& text) {
        store_->entwurfAnhaengen(id, text);
        if (store_->pauseAusgeblendet())
            entwurfUebergeben(id);
    });
    connect(r, &AgentHoerrunde::pauseGewuenscht, this,
            [this](const QList<QUuid>& ids) { pauseBeginnen(AgentPauseGrund::manuell, false, ids); });
    connect(r, &AgentHoerrunde::gelesenGemeldet, this,
            [this](const QUuid& id, std::optional<quint64> fingerabdruck) {
                store_->nachholenAktualisieren(id, fingerabdruck);
            });
    return runde_.get();
}

AgentHoerrunde::Umgebung& AgentLoopManager::hoerrundeUmgebung() {
    return *rundenUmgebung_;
}

std::unique_ptr<AgentHoerrunde::Umgebung> AgentLoopManager::rundenUmgebungBauen() {
    return std::make_unique<Rundenumgebung>(*this);
}

// The round's environment: the loop's settings, dictation, reader-aloud and deliveries.

bool AgentLoopManager::Rundenumgebung::pipelineFrei() {
    return m_.diktat_.vorhanden() && m_.diktat_.kannAufnahmeStarten() &&
           !(m_.vorleser_ && m_.vorleser_->liestElement());
}

std::optional<QString> AgentLoopManager::Rundenumgebung::sessionName(const AgentInboxItem& item) {
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = m_.sessionEintrag(item);
    return eintrag ? eintrag->name : std::nullopt;
}

AgentVorleseUmfang AgentLoopManager::Rundenumgebung::vorleseUmfang() {
    return m_.vorleseUmfang();
}

Duration AgentLoopManager::Rundenumgebung::hoerPause() {
    return std::chrono::seconds(agentSekunden(m_.hoerPause()));
}

Duration AgentLoopManager::Rundenumgebung::wartezeit() {
    return std::chrono::seconds(agentSekunden(m_.hoerWartezeit()));
}

Duration AgentLoopManager::Rundenumgebung::bedenkzeit() {
    return std::chrono::seconds(agentSekunden(m_.bedenkzeit()));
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
    return m_.gehalteneElemente_.contains(id);
}

bool AgentLoopManager::Rundenumgebung::vorlesenVerdraengt() {
    return m_.vorleser_ && m_.vorleser_->verdraengtDurchAufnahme;
}

bool AgentLoopManager::Rundenumgebung::vonHandInArbeit(const QUuid& id) {
    return m_.handEditorElement_ == id;
}

std::optional<Duration> AgentLoopManager::Rundenumgebung::restzeit(const QUuid& id) {
    const std::optional<qint64> sekunden = m_.restzeit(id);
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

void AgentLoopManager::rundeZustand(const AgentHoerrunde::Zustand& zustand) {
    using Art = AgentHoerrunde::Zustand::Art;
    setHoerrunde(zustand);
    switch (zustand.art) {
    case Art::liestVor:
        qCInfo(lcAgentLoop) << "Hörrunde: liest vor";
        stopZeitAnpassen(zustand.itemId, false);
        break;
    case Art::hoert:
        qCInfo(lcAgentLoop) << "Hörrunde: hört zu";
        stopZeitAnpassen(zustand.itemId, true);
        break;
    case Art::ruhe:
        qCInfo(lcAgentLoop) << "Hörrunde: Ruhe";
        // A round that goes on within this turn keeps its panel.
        MainQueue::instance().post([self = QPointer<AgentLoopManager>(this)] {
            if (self && self->hoerrunde_.art == Art::ruhe)
                self->presenter_.rundeBeendet();
        });
        break;
    }
}

void AgentLoopManager::rundeBedenkzeit(const QUuid& itemId, std::optional<Duration> bedenkzeit) {
    if (!bedenkzeit) {
        if (hoerrundeBedenkzeitBis_) {
            hoerrundeBedenkzeitBis_.reset();
            Q_EMIT hoerrundeBedenkzeitBisChanged();
        }
        return;
    }
    hoerrundeBedenkzeitBis_ = Scheduler::current().clock().wall() +
                              std::chrono::duration_cast<std::chrono::system_clock::duration>(*bedenkzeit);
    Q_EMIT hoerrundeBedenkzeitBisChanged();
    qCInfo(lcAgentLoop).noquote()
        << QStringLiteral("Hörrunde: Bedenkzeit %1 s")
               .arg(std::chrono::duration_cast<std::chrono::seconds>(*bedenkzeit).count());
    stopBedenkzeit(itemId, *bedenkzeit);
}

void AgentLoopManager::setHoerrundeEntwurf(const QString& value) {
    if (value == hoerrundeEntwurf_)
        return;
    hoerrundeEntwurf_ = value;
    Q_EMIT hoerrundeEntwurfChanged();
}

void AgentLoopManager::hoerrundeAbbrechen(bool still, bool abschliessen) {
    AgentHoerrunde* runde = hoerrundeLauf();
    if (abschliessen)
        for (const QUuid& id : store_->nachholenAbschliessen(runde->offeneIDs()))
            entwurfUebergeben(id);
    runde->beenden(still);
    alleHalteFreigeben();
}

// Drafts.

void AgentLoopManager::handEntwurfSetzen(const QUuid& id, const QString& text) {
    store_->entwurfErsetzen(id, text);
    if (text.trimmed().isEmpty())
        uebergabenEntfernen({id});
}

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

// Held stops and the remaining time.

std::optional<qint64> AgentLoopManager::restzeit(const QUuid& itemId) const {
    std::optional<quint64> deadline;
    for (const OffeneFrage& frage : offeneFragen_)
        if (frage.itemId == itemId) {
            deadline = frage.deadline;
            break;
        }
    if (!deadline)
        for (const GehaltenerStop& stop : gehalteneStops_)
            if (stop.itemId == itemId) {
                deadline = stop.deadline;
                break;
            }
    if (!deadline)
        return std::nullopt;
    const quint64 jetzt = detail_AgentLoopManager::jetztNs();
    return *deadline > jetzt ? qint64((*deadline - jetzt) / detail_AgentLoopManagerRunde::kSekunde) : 0;
}

void AgentLoopManager::stopZeitAnpassen(const QUuid& itemId, bool hoert) {
    const quint64 jetzt = detail_AgentLoopManager::jetztNs();
    for (GehaltenerStop& stop : gehalteneStops_) {
        if (stop.itemId != itemId)
            continue;
        if (!hoert)
            stop.deadline = stop.obergrenze;
        else
            stop.deadline = std::min(stop.obergrenze, jetzt + detail_AgentLoopManagerRunde::kHoerHalt);
    }
}

void AgentLoopManager::stopBedenkzeit(const QUuid& itemId, Duration bedenkzeit) {
    if (bedenkzeit < Duration::zero())
        return;
    const quint64 d = quint64(bedenkzeit.count());
    for (GehaltenerStop& stop : gehalteneStops_) {
        if (stop.itemId != itemId)
            continue;
        stop.obergrenze += d;
        stop.deadline = std::min(stop.obergrenze, stop.deadline + d);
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
    const AgentVorleseUmfang umfang = vorleseUmfang();
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = sessionEintrag(item);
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

// Microphone watch and agent captures.

void AgentLoopManager::mikrofonWacheAktualisieren() {
    const bool soll = agentModusBereit() && freisprechen() && automatischePause() && mikrofonBelegung_;
    if (soll == mikrofonWacheLaeuft_)
        return;
    mikrofonWacheLaeuft_ = soll;
    if (!soll) {
        if (mikrofonBelegung_) {
            QObject::disconnect(mikrofonBelegung_, &MicrophoneOccupancy::changed, this, nullptr);
            mikrofonBelegung_->stop();
        }
        setMikrofonBelegtVon(std::nullopt);
        if (store_->pauseGruende().count(AgentPauseGrund::mikrofon)) {
            if (freisprechen() && agentModusBereit())
                pauseBeenden(AgentPauseGrund::mikrofon);
            else
                store_->pauseBeenden(AgentPauseGrund::mikrofon);
        }
        return;
    }
    connect(mikrofonBelegung_, &MicrophoneOccupancy::changed, this,
            [this](const std::optional<MicrophoneOccupancy::Occupant>& belegt) {
                mikrofonBelegungGemeldet(belegt ? belegt->appName : std::nullopt, belegt.has_value());
            });
    mikrofonBelegung_->start(*this);
}

void AgentLoopManager::mikrofonBelegungGemeldet(std::optional<QString> appName, bool belegt) {
    setMikrofonBelegtVon(belegt ? std::move(appName) : std::nullopt);
    if (belegt)
        pauseBeginnen(AgentPauseGrund::mikrofon, false);
    else
        pauseBeenden(AgentPauseGrund::mikrofon);
}

void AgentLoopManager::setMikrofonBelegtVon(std::optional<QString> value) {
    if (value == mikrofonBelegtVon_)
        return;
    mikrofonBelegtVon_ = std::move(value);
    Q_EMIT mikrofonBelegtVonChanged();
}

bool AgentLoopManager::eigeneMikrofonNutzung() const {
    return diktat_.vorhanden() && !diktat_.kannAufnahmeStarten();
}

bool AgentLoopManager::agentAufnahmeLaeuft() const {
    return diktat_.vorhanden() && diktat_.aufnahmeLaeuft();
}

void AgentLoopManager::agentAufnahmeBeenden() {
    // The first stop ends a waiting capture or moves a recording one to its tail; the second ends
    // that tail at once.
    diktat_.aufnahmeStoppen();
    diktat_.aufnahmeStoppen();
}

// The settings popover.

void AgentLoopManager::setHoerPause(AgentHoerPause value) {
    if (settings_)
        settings_->setAgentHoerPause(value);
    else if (defaults_)
        defaults_->setString(SettingsKey::agentHoerPause, toRaw(value));
}

void AgentLoopManager::setVorleseUmfang(AgentVorleseUmfang value) {
    if (settings_)
        settings_->setAgentVorleseUmfang(value);
    else if (defaults_)
        defaults_->setString(SettingsKey::agentVorleseUmfang, toRaw(value));
}

} // namespace zv
