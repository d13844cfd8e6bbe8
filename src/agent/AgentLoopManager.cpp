#include "agent/AgentLoopManager.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentIntake.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLog.h"
#include "agent/AgentPanelActions.h"
#include "agent/AgentPauses.h"
#include "agent/AgentReceiver.h"
#include "agent/AgentReplyDelivery.h"
#include "agent/AgentRoundEnvironment.h"
#include "agent/AgentSprechfassung.h"
#include "agent/AgentVorleser.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QPointer>

namespace zv {

AgentLoopManager::AgentLoopManager(Config config, TelemetrySink& telemetrie, AgentDiktat& diktat,
                                   AgentPanelAnschluss& presenter, FileWatcher& fileWatcher, QObject* parent)
    : QObject(parent), store_(std::move(config.store)), integrations_(std::move(config.integrations)),
      defaults_(config.defaults), modeSettings_(config.defaults), telemetrie_(telemetrie), diktat_(diktat),
      presenter_(presenter),
      sessionsQueue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-sessions"))),
      sprechfassungen_(std::make_unique<AgentSprechfassungsAbruf>()),
      names_(std::make_unique<AgentSessionNames>(config.home, sessionsQueue_, fileWatcher)),
      intake_(std::make_unique<AgentIntake>(*store_, *names_, telemetrie, config.home, sessionsQueue_)),
      held_(std::make_unique<AgentHeldRequests>(*store_, modeSettings_, *intake_, telemetrie,
                                                static_cast<AgentHoldPeer&>(*this))),
      drafts_(std::make_unique<AgentDraftHandovers>(*store_)) {
    AgentRoundPeer& runde = *this;
    delivery_ = std::make_unique<AgentReplyDelivery>(
        AgentReplyDelivery::Peers{*store_, *held_, *drafts_, modeSettings_, integrations_->codex(),
                                  telemetrie, runde, later_},
        config.home);
    announcer_ = std::make_unique<AgentAnnouncer>(AgentAnnouncer::Peers{
        *store_, modeSettings_, *names_, *held_, *delivery_, *drafts_, *intake_, *sprechfassungen_, runde});
    pauses_ = std::make_unique<AgentPauses>(
        AgentPauses::Peers{*store_, modeSettings_, diktat, *held_, *drafts_, runde, later_});
    panelActions_ = std::make_unique<AgentPanelActions>(
        AgentPanelActions::Peers{*store_, modeSettings_, *names_, *held_, *drafts_, *sprechfassungen_, diktat,
                                 presenter, runde, later_});
    state_.umgebung = std::make_unique<AgentRoundEnvironment>(
        AgentRoundEnvironment::Peers{*store_, modeSettings_, *names_, *held_, *delivery_, *drafts_, *pauses_,
                                     *sprechfassungen_, diktat, presenter, later_});
    if (store_->persistence())
        verzeichnis_ = store_->persistence()->directory;
    receiver_ = std::make_unique<AgentReceiver>(
        AgentReceiver::Peers{*intake_, *held_, *announcer_, telemetrie, runde}, verzeichnis_);
    connect(store_.get(), &AgentInboxStore::itemsRemoved, this, &AgentLoopManager::elementeEntfernt);
    // A name read later goes to every card of its session.
    connect(names_.get(), &AgentSessionNames::nameChanged, this,
            [this](const QString& adapter, const QString& sessionId, const std::optional<QString>& name) {
                if (name)
                    store_->sessionTitelSetzen(*name, adapter, sessionId);
            });
    connect(held_.get(), &AgentHeldRequests::gehalteneElementeChanged, this,
            &AgentLoopManager::cardFactsChanged);
    connect(held_.get(), &AgentHeldRequests::deadlinesMoved, this, &AgentLoopManager::cardFactsChanged);
    connect(delivery_.get(), &AgentReplyDelivery::sendungenLaufendChanged, this,
            &AgentLoopManager::cardFactsChanged);
    connect(delivery_.get(), &AgentReplyDelivery::sendeFehlschlaegeChanged, this,
            &AgentLoopManager::cardFactsChanged);
    connect(names_.get(), &AgentSessionNames::sessionEintraegeChanged, this,
            &AgentLoopManager::cardFactsChanged);
    connect(this, &AgentLoopManager::hoerrundeChanged, this, &AgentLoopManager::cardFactsChanged);
}

AgentLoopManager::~AgentLoopManager() {
    // The round goes first: it reaches into its environment and the parts below.
    state_.runde.reset();
    pauses_->mikrofonBelegungVerbinden(nullptr);
    disconnect(store_.get(), &AgentInboxStore::itemsRemoved, this, nullptr);
}

// What agent mode shows and answers as a whole.

AgentCardFacts AgentLoopManager::cardFacts() const {
    return {held_->gehalteneElemente(),
            delivery_->sendungenLaufend(),
            delivery_->sendeFehlschlaege(),
            names_->sessionEintraege(),
            state_.hoerrunde,
            hoerrundeEntwurf_,
            held_->timesLeft()};
}

int AgentLoopManager::wartendeUebersicht() const {
    QSet<QString> sessions;
    for (const QUuid& id : held_->gehalteneElemente())
        if (const auto item = store_->element(id))
            sessions.insert(item->sessionKey());
    for (const AgentInboxItem& item : store_->offeneAnliegen())
        sessions.insert(item.sessionKey());
    return int(sessions.size());
}

bool AgentLoopManager::agentBeschaeftigt() const {
    return held_->wartet() || !delivery_->sendungenLaufend().isEmpty() ||
           state_.hoerrunde != AgentHoerrunde::Zustand::ruhe() || drafts_->handEditorElement().has_value();
}

bool AgentLoopManager::agentModusBereit() const {
    return modeSettings_.agentModusAktiv() && integrations_->anyInstalled() && receiver_->laeuft();
}

bool AgentLoopManager::agentNotificationsMuted() const {
    return store_->pausiert();
}

bool AgentLoopManager::agentItemStillNotifiable(const QUuid& itemID) const {
    const std::optional<AgentInboxItem> item = store_->element(itemID);
    return item && agentModusBereit() && !store_->istStumm(*item);
}

void AgentLoopManager::elementeEntfernt(const QList<QUuid>& ids) {
    if (ids.isEmpty())
        return;
    const QSet<QUuid> set(ids.begin(), ids.end());
    held_->stopsFreigeben(set);
    drafts_->elementeEntfernt(set);
    sprechfassungen_->vergessen(set);
}

void AgentLoopManager::vorleserVerbinden(AgentVorleser* vorleser) {
    later_.vorleser = vorleser;
}

void AgentLoopManager::mikrofonBelegungVerbinden(MicrophoneOccupancy* belegung) {
    pauses_->mikrofonBelegungVerbinden(belegung);
}

// Receiving.

void AgentLoopManager::empfaengerStarten() {
    const bool wasRunning = receiver_->laeuft();
    receiver_->empfaengerStarten();
    // Claude Code's records are known before its first event, and watched from now on.
    if (!wasRunning && receiver_->laeuft())
        names_->registryNeuLesen();
    eingangAktivAktualisieren();
}

void AgentLoopManager::empfangBeenden() {
    hoerrundeAbbrechen(false, true);
    pauses_->agentAufnahmeBeenden();
    held_->alleFragenSchliessen();
    receiver_->stoppen();
    eingangAktivAktualisieren();
}

void AgentLoopManager::eingangAktivAktualisieren() {
    setEingangAktiv(agentModusBereit());
    pauses_->mikrofonWacheAktualisieren();
}

void AgentLoopManager::setEingangAktiv(bool value) {
    if (value == eingangAktiv_)
        return;
    eingangAktiv_ = value;
    Q_EMIT eingangAktivChanged();
}

// The agent-mode switch.

void AgentLoopManager::inBetriebNehmen() {
    if (std::exchange(state_.gestartet, true))
        return;
    if (defaults_)
        defaultsObserver_ = connect(defaults_, &UserDefaults::valueChanged, this,
                                    [this](const QString&) { einstellungenGeaendert(); });
    agentModusAnwenden();
}

void AgentLoopManager::einstellungenGeaendert() {
    agentModusAnwenden();
    // Without hands-free mode nothing is read or waited for by voice.
    if (!modeSettings_.freisprechen()) {
        hoerrundeAbbrechen(false, true);
        held_->freigabenAbbrechen(false);
        for (const QUuid& id : store_->nachholenAbschliessen())
            drafts_->entwurfUebergeben(id);
    }
    pauses_->mikrofonWacheAktualisieren();
}

void AgentLoopManager::agentModusAnwenden() {
    const bool an = modeSettings_.agentModusAktiv();
    if (state_.letzterZustand == an)
        return;
    const std::optional<bool> vorher = std::exchange(state_.letzterZustand, an);
    if (an) {
        if (vorher == false)
            store_->pauseBeenden();
        moduswechselPlanen(Uebergang::ein, false);
    } else {
        moduswechselPlanen(Uebergang::aus, integrations_->anyInstalled() || vorher == true);
    }
}

void AgentLoopManager::moduswechselPlanen(Uebergang uebergang, bool bereinigen) {
    state_.transitions.emplace_back(uebergang, bereinigen);
    if (!state_.umschaltungLaeuft)
        naechsterUebergang();
}

void AgentLoopManager::naechsterUebergang() {
    if (state_.transitions.empty()) {
        state_.umschaltungLaeuft = false;
        const QPointer<AgentLoopManager> self(this);
        for (int n = std::exchange(state_.removalsAfterSwitch, 0); n > 0 && self; --n)
            integrationEntfernen();
        if (self)
            Q_EMIT umschaltungenFertig();
        return;
    }
    state_.umschaltungLaeuft = true;
    const auto [uebergang, bereinigen] = state_.transitions.front();
    state_.transitions.pop_front();
    scope_.start(uebergangAusfuehren(uebergang, bereinigen));
}

Task<void> AgentLoopManager::uebergangAusfuehren(Uebergang uebergang, bool bereinigen) {
    if (uebergang == Uebergang::ein)
        co_await agentModusEin();
    else
        co_await agentModusAus(bereinigen);
    eingangAktivAktualisieren();
    // The next transition starts from the main queue, after this frame has finished.
    MainQueue::instance().async([self = QPointer<AgentLoopManager>(this)] {
        if (self)
            self->naechsterUebergang();
    });
}

Task<void> AgentLoopManager::agentModusEin() {
    telemetrie_.count(TelemetryCounter::agentSetupAttempt);
    inboxLaden();
    std::function<bool()> stillOn = [this] { return modeSettings_.agentModusAktiv(); };
    co_await integrations_->einrichten(std::move(stillOn));
    if (!modeSettings_.agentModusAktiv())
        co_return;
    integrations_->integrationsBefundMelden();
    if (!integrations_->anyInstalled()) {
        // Nothing to receive from: the page says so beside the rows that say what was found.
        qCInfo(lcAgentLoop) << "Agent-Empfang nicht gestartet: keine Integration eingerichtet.";
        receiver_->setEmpfaengerFehler(
            tr("Kein Empfang für Agent-Meldungen: Claude Code, Codex und Grok Build sind "
               "nicht eingerichtet. Richte eines davon ein und schalte den Agent-Modus "
               "erneut ein."));
        co_return;
    }
    Q_EMIT benachrichtigungenGebraucht();
    const bool codex = integrations_->codex().status().kind == AgentIntegrationStatus::Kind::installiert;
    store_->setCodexNachrichtMoeglich(codex);
    if (codex)
        scope_.start(codexNachrichtPruefen());
    empfaengerStarten();
    // Items remembered before the last stop are read again, without announcement.
    if (!store_->pausiert() && store_->nachholUebersicht().sessions > 0)
        pauses_->nachholenStarten(false, false);
}

Task<void> AgentLoopManager::codexNachrichtPruefen() {
    const bool verfuegbar = co_await integrations_->codex().queueThreadVerfuegbar();
    if (!verfuegbar)
        store_->setCodexNachrichtMoeglich(false);
}

Task<void> AgentLoopManager::agentModusAus(bool bereinigen) {
    empfangBeenden();
    if (bereinigen)
        co_await integrations_->deaktivieren();
}

void AgentLoopManager::inboxLaden() {
    if (std::exchange(state_.persistenzGeladen, true))
        return;
    store_->persistenzLaden();
    announcer_->markAnnounced(store_->items());
    drafts_->adoptOpenDrafts(store_->offeneEntwuerfe());
    panelActions_->setInboxLoaded(true);
}

void AgentLoopManager::integrationEntfernen() {
    state_.entfernenLaeuft = true;
    empfangBeenden();
    const QList<QUuid> geloescht = store_->loeschen(AgentWipeReason::integrationRemoved);
    if (defaults_)
        for (const char* adapter : {"claude_code", "codex", "grok"})
            defaults_->remove(QStringLiteral("agent.letzteMeldung.") + QLatin1String(adapter));
    Q_EMIT benachrichtigungenZurueckziehen(geloescht);
    state_.persistenzGeladen = false;
    panelActions_->setInboxLoaded(false);
    announcer_->vergessen();
    store_->drainPersistence([self = QPointer<AgentLoopManager>(this)] {
        if (self)
            self->scope_.start(self->integrationenAbmelden());
    });
}

void AgentLoopManager::integrationEntfernenNachAbschalten() {
    state_.letzterZustand = false;
    if (state_.umschaltungLaeuft)
        ++state_.removalsAfterSwitch;
    else
        integrationEntfernen();
}

Task<void> AgentLoopManager::integrationenAbmelden() {
    co_await integrations_->entfernen();
    state_.entfernenLaeuft = false;
    Q_EMIT integrationEntfernt();
}

void AgentLoopManager::herunterfahren() {
    hoerrundeLauf().beenden(false);
    held_->alleHalteFreigeben();
    empfangBeenden();
    store_->offeneAnfragenSchliessen(AgentRequestState::cancelled);
    Q_EMIT rundenStilleBeendet();
    // Termination follows this call: the cancelled states must be in inbox.json before it.
    if (store_->persistence() && !store_->persistierenZumEnde(std::chrono::seconds(2)))
        qCWarning(lcAgentLoop) << "inbox.json wurde beim Beenden nicht rechtzeitig geschrieben.";
}

// The voice round: made on first use, what it reports and its end.

AgentHoerrunde& AgentLoopManager::hoerrundeLauf() {
    if (state_.runde)
        return *state_.runde;
    state_.runde = std::make_unique<AgentHoerrunde>(*store_, *state_.umgebung);
    AgentHoerrunde* r = state_.runde.get();
    state_.umgebung->verbinden(*r);
    connect(r, &AgentHoerrunde::zustandGeaendert, this, [this](const AgentHoerrunde::Zustand& zustand) {
        if (std::exchange(state_.hoerrunde, zustand) != zustand)
            Q_EMIT hoerrundeChanged();
    });
    connect(r, &AgentHoerrunde::entwurfGeaendert, this, [this](const QString& entwurf) {
        if (std::exchange(hoerrundeEntwurf_, entwurf) != entwurf)
            Q_EMIT hoerrundeEntwurfChanged();
    });
    connect(r, &AgentHoerrunde::bedenkzeitGemeldet, this,
            [this](const QUuid&, std::optional<Duration> dauer) {
                const bool war = hoerrundeBedenkzeitBis_.has_value();
                hoerrundeBedenkzeitBis_.reset();
                if (dauer)
                    hoerrundeBedenkzeitBis_ =
                        Scheduler::current().clock().wall() +
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(*dauer);
                if (dauer || war)
                    Q_EMIT hoerrundeBedenkzeitBisChanged();
            });
    return *state_.runde;
}

std::optional<QString> AgentLoopManager::zuletztGelesenerText(const QUuid& id) const {
    return state_.runde ? state_.runde->zuletztGelesenerText(id) : std::nullopt;
}

void AgentLoopManager::hoerrundeAbbrechen(bool still, bool abschliessen) {
    AgentHoerrunde& runde = hoerrundeLauf();
    if (abschliessen)
        for (const QUuid& id : store_->nachholenAbschliessen(runde.offeneIDs()))
            drafts_->entwurfUebergeben(id);
    runde.beenden(still);
    held_->alleHalteFreigeben();
}

} // namespace zv
