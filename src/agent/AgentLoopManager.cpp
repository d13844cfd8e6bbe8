#include "agent/AgentLoopManager.h"

#include "agent/AgentIntegrationFiles.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLog.h"
#include "agent/AgentReplyBodies.h"
#include "agent/AgentSprache.h"
#include "agent/AgentText.h"
#include "agent/AgentVorleseText.h"
#include "agent/AgentVorleser.h"
#include "audio/MicrophoneOccupancy.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <chrono>

namespace zv {

namespace detail_AgentLoopManager {

using namespace std::chrono_literals;

constexpr auto kSchreibBudget = 2s;

bool istInstalliert(const AgentIntegrationStatus& status) {
    return status.kind == AgentIntegrationStatus::Kind::installiert;
}

bool fehltCli(const AgentIntegrationStatus& status, std::optional<AgentSetupFailure> grund) {
    return status.kind == AgentIntegrationStatus::Kind::fehler && grund == AgentSetupFailure::cliMissing;
}

} // namespace detail_AgentLoopManager

QString empfaengerFehlerText(const AgentSocketStartError& error) {
    using C = AgentSocketStartError::Case;
    switch (error.kind) {
    case C::socketPermissionsFailed:
    case C::unsafeDirectory:
    case C::unsafeSocketPath:
    case C::tokenUnavailable:
        return QCoreApplication::translate("AgentLoop",
                                           "Der lokale Empfänger konnte nicht gestartet werden – der "
                                           "Ablageort besteht die Sicherheitsprüfung nicht.");
    case C::socketPathTooLong:
        return QCoreApplication::translate("AgentLoop",
                                           "Der lokale Empfänger konnte nicht gestartet werden – der "
                                           "Ablageort auf diesem Computer ergibt einen zu langen Pfad.");
    default:
        return QCoreApplication::translate(
            "AgentLoop", "Der lokale Empfänger konnte nicht gestartet werden. Bitte erneut versuchen.");
    }
}

AgentLoopManager::AgentLoopManager(Config config, TelemetrySink& telemetrie, AgentDiktat& diktat,
                                   AgentPanelAnschluss& presenter, FileWatcher& dateien, QObject* parent)
    : QObject(parent), store_(std::move(config.store)), integrations_(std::move(config.integrations)),
      sitzungsQueue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-sessions"))),
      names_(std::make_unique<AgentSessionNames>(config.home, sitzungsQueue_, dateien)),
      intake_(std::make_unique<AgentIntake>(*store_, *names_, telemetrie, config.home, sitzungsQueue_)),
      home_(std::move(config.home)), defaults_(config.defaults), einstellungen_(config.defaults),
      telemetrie_(telemetrie), diktat_(diktat), presenter_(presenter) {
    held_ = std::make_unique<AgentHeldRequests>(*store_, einstellungen_, *intake_, telemetrie_,
                                                static_cast<AgentHoldPeer&>(*this));
    rundenUmgebung_ = std::make_unique<Rundenumgebung>(*this);
    // A name read later goes to every card of its session.
    connect(names_.get(), &AgentSessionNames::nameChanged, this,
            [this](const QString& adapter, const QString& sessionId, const std::optional<QString>& name) {
                if (name)
                    store_->sessionTitelSetzen(*name, adapter, sessionId);
            });
    if (store_->persistence())
        verzeichnis_ = store_->persistence()->directory;
    connect(store_.get(), &AgentInboxStore::itemsRemoved, this, &AgentLoopManager::elementeEntfernt);
}

AgentLoopManager::~AgentLoopManager() {
    // The round goes first: its callbacks reach into the members below.
    runde_.reset();
    if (mikrofonWacheLaeuft_ && mikrofonBelegung_) {
        QObject::disconnect(mikrofonBelegung_, &MicrophoneOccupancy::changed, this, nullptr);
        mikrofonBelegung_->stop();
    }
    if (store_)
        disconnect(store_.get(), &AgentInboxStore::itemsRemoved, this, nullptr);
    if (server_)
        server_->stoppen();
}

// Queries.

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
    return held_->wartet() || !sendungenLaufend_.isEmpty() || hoerrunde_ != AgentHoerrunde::Zustand::ruhe() ||
           handEditorElement_.has_value();
}

bool AgentLoopManager::einInstallerInstalliert() const {
    using detail_AgentLoopManager::istInstalliert;
    return istInstalliert(integrations_->claude().status()) ||
           istInstalliert(integrations_->codex().status()) || istInstalliert(integrations_->grok().status());
}

bool AgentLoopManager::agentModusBereit() const {
    return einstellungen_.agentModusAktiv() && einInstallerInstalliert() && server_ != nullptr;
}

// Clean-up.

void AgentLoopManager::elementeEntfernt(const QList<QUuid>& ids) {
    if (ids.isEmpty())
        return;
    Q_EMIT elementeEntferntMeldung(ids);
    const QSet<QUuid> set(ids.begin(), ids.end());
    held_->stopsFreigeben(set);
    uebergabenEntfernen(set);
    sprechfassungen_->vergessen(set);
    if (eingeklappterEntwurf_ && set.contains(*eingeklappterEntwurf_))
        setEingeklappterEntwurf(std::nullopt);
}

void AgentLoopManager::uebergabenEntfernen(const QSet<QUuid>& ids) {
    const bool betroffen = std::any_of(entwurfUebergaben_.cbegin(), entwurfUebergaben_.cend(),
                                       [&](const QUuid& id) { return ids.contains(id); });
    if (!betroffen)
        return;
    entwurfUebergaben_.removeIf([&](const QUuid& id) { return ids.contains(id); });
    Q_EMIT entwurfUebergabenChanged();
}

void AgentLoopManager::setEingeklappterEntwurf(std::optional<QUuid> id) {
    eingeklappterEntwurf_ = id;
    const bool wartet = eingeklappterEntwurf_.has_value();
    if (wartet == handEntwurfWartet_)
        return;
    handEntwurfWartet_ = wartet;
    Q_EMIT handEntwurfWartetChanged();
}

// Published setters.

void AgentLoopManager::setEingangAktiv(bool value) {
    if (value == eingangAktiv_)
        return;
    eingangAktiv_ = value;
    Q_EMIT eingangAktivChanged();
}

void AgentLoopManager::setEmpfaengerFehler(std::optional<QString> value) {
    if (value == empfaengerFehler_)
        return;
    empfaengerFehler_ = std::move(value);
    Q_EMIT empfaengerFehlerChanged();
}

void AgentLoopManager::record(const TelemetryEvent& event) const {
    telemetrie_.record(event);
}

void AgentLoopManager::count(TelemetryCounter counter) const {
    telemetrie_.count(counter);
}

// Receiving.

void AgentLoopManager::empfaengerStarten() {
    if (server_)
        return;
    const int generation = eingangsGeneration_;
    const QPointer<AgentLoopManager> self(this);
    auto server = std::make_unique<AgentSocketServer>(verzeichnis_);
    connect(server.get(), &AgentSocketServer::hookPayload, this,
            [self, generation](const std::optional<wire::AgentHookEvent>& event, const QString& adapter) {
                // The server reports on the main thread; the hop keeps the intake out of its read.
                MainQueue::instance().async([self, generation, event, adapter] {
                    if (!self || self->eingangsGeneration_ != generation || !self->agentModusBereit())
                        return;
                    self->hookEreignisAnnehmen(event, adapter, {});
                });
            });
    connect(server.get(), &AgentSocketServer::mcpRequest, this,
            [self, generation](const std::optional<wire::AgentRequest>& anfrage,
                               std::shared_ptr<AgentMcpVerbindung> verbindung) {
                MainQueue::instance().async([self, generation, anfrage, verbindung] {
                    if (!self || self->eingangsGeneration_ != generation || !self->agentModusBereit()) {
                        if (verbindung && verbindung->server())
                            verbindung->schliessen();
                        return;
                    }
                    self->held_->anfrageEmpfangen(anfrage, verbindung);
                });
            });
    connect(server.get(), &AgentSocketServer::mcpCancel, this,
            [self, generation](const std::optional<wire::AgentCancel>& abbruch) {
                MainQueue::instance().async([self, generation, abbruch] {
                    if (self && self->eingangsGeneration_ == generation)
                        self->held_->abbruchEmpfangen(abbruch);
                });
            });
    connect(server.get(), &AgentSocketServer::frameRejected, this,
            [this](AgentFrameRejection rejection, const std::optional<QString>& adapter) {
                intake_->ablehnungMelden(adapter.value_or(QString()),
                                         rejection == AgentFrameRejection::token
                                             ? TelemetryEvent::AgentEventRejection::token
                                             : TelemetryEvent::AgentEventRejection::malformed);
            });
    count(TelemetryCounter::agentListenerStart);
    if (auto started = server->start(); !started) {
        qCWarning(lcAgentLoop) << "Agent-Socket konnte nicht gestartet werden.";
        record(TelemetryEvent::AgentListenerFailed{agentListenerFailure(started.error().kind)});
        setEmpfaengerFehler(empfaengerFehlerText(started.error()));
    } else {
        server_ = std::move(server);
        setEmpfaengerFehler(std::nullopt);
    }
    eingangAktivAktualisieren();
}

void AgentLoopManager::eingangAktivAktualisieren() {
    setEingangAktiv(agentModusBereit());
    mikrofonWacheAktualisieren();
}

void AgentLoopManager::hookEreignisAnnehmen(const std::optional<wire::AgentHookEvent>& event,
                                            const QString& adapter, KarteFertig karte) {
    intake_->hookEreignisAnnehmen(
        event, adapter, [self = QPointer<AgentLoopManager>(this), karte](const AgentIntake::Outcome& o) {
            if (self)
                self->ereignisAuswerten(o, karte);
            else if (karte)
                karte(std::nullopt);
        });
}

void AgentLoopManager::ereignisAuswerten(const AgentIntake::Outcome& outcome, const KarteFertig& karte) {
    const auto* card = std::get_if<AgentIntake::Card>(&outcome);
    if (!card) {
        if (const auto* nurSession = std::get_if<AgentIntake::SessionOnly>(&outcome);
            nurSession && nurSession->observation.sessionState == AgentSessionState::ended)
            held_->sessionFragenBeenden(nurSession->observation.sessionId);
        else if (const auto* weiter = std::get_if<AgentIntake::MovedOn>(&outcome))
            sessionWeitergezogen(weiter->sessionId, weiter->adapter, weiter->turnId);
        if (karte)
            karte(std::nullopt);
        return;
    }
    const AgentInboxItem& item = card->item;
    if (item.eventKind == AgentEventKind::turnCompleted && item.sourceEvent == QLatin1String("Stop"))
        held_->freigabenUeberholen(item.sessionId, item.adapter, true);
    if (defaults_) {
        const double sekunden =
            std::chrono::duration<double>(Scheduler::current().clock().wall().time_since_epoch()).count();
        defaults_->setDouble(QStringLiteral("agent.letzteMeldung.") + item.adapter, sekunden);
    }
    // The short spoken version is asked for before the item is read.
    if (card->lastAssistantMessage)
        sprechfassungen_->merken(*card->lastAssistantMessage, item.id);
    if (karte)
        karte(item);
    melden(item);
}

void AgentLoopManager::melden(const AgentInboxItem& card) {
    const bool freisprechen = einstellungen_.freisprechen();
    const bool stumm = store_->istStumm(card);
    const bool inhalt =
        card.eventKind == AgentEventKind::question || card.eventKind == AgentEventKind::needsAttention ||
        card.eventKind == AgentEventKind::permission || card.eventKind == AgentEventKind::turnCompleted ||
        card.eventKind == AgentEventKind::turnFailed;
    // Kept for the catch-up after the pause, even when it was announced before.
    if (store_->pausiert() && !store_->pauseAusgeblendet() && freisprechen && !stumm && inhalt)
        store_->zumNachholenVormerken({card.id});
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
    if (store_->pausiert()) {
        qCInfo(lcAgentLoop) << "Meldung gesammelt: Pause";
        return;
    }
    if (freisprechen) {
        qCInfo(lcAgentLoop).noquote() << QStringLiteral("Hörrunde: %1 eingereiht").arg(toRaw(card.eventKind));
        hoerrundeLauf()->einreihen(card.id);
    } else {
        qCInfo(lcAgentLoop) << "Hörrunde: nicht eingereiht, Sprachmodus aus";
    }
    if (card.eventKind == AgentEventKind::turnCompleted && !einstellungen_.fertigMitteilungen())
        return;
    // The notification carries the session's name: a read of Claude Code's records under way is
    // waited for.
    names_->afterRecordsRead([self = QPointer<AgentLoopManager>(this), card] {
        if (!self)
            return;
        const std::optional<AgentSessionRegistry::Eintrag> eintrag = self->names_->sessionEintrag(card);
        Q_EMIT self->benachrichtigungFaellig(card, eintrag ? eintrag->name : std::nullopt);
    });
}

// Session follow-ups.

QString AgentLoopManager::stummArt(const AgentInboxItem& item) const {
    return store_->sessionStummAktiv(item.sessionKey(), store_->now()) ? QStringLiteral("Session")
                                                                       : QStringLiteral("Projekt");
}

// Lifecycle.

void AgentLoopManager::inBetriebNehmen() {
    if (gestartet_)
        return;
    gestartet_ = true;
    if (defaults_)
        defaultsObserver_ = connect(defaults_, &UserDefaults::valueChanged, this,
                                    [this](const QString&) { einstellungenGeaendert(); });
    agentModusAnwenden();
}

void AgentLoopManager::einstellungenGeaendert() {
    agentModusAnwenden();
    // Without hands-free mode nothing is read or waited for by voice.
    if (!einstellungen_.freisprechen()) {
        hoerrundeAbbrechen(false, true);
        held_->freigabenAbbrechen(false);
        for (const QUuid& id : store_->nachholenAbschliessen())
            entwurfUebergeben(id);
    }
    mikrofonWacheAktualisieren();
}

void AgentLoopManager::agentModusAnwenden() {
    const bool an = einstellungen_.agentModusAktiv();
    if (letzterZustand_ == an)
        return;
    const std::optional<bool> vorher = std::exchange(letzterZustand_, an);
    if (an) {
        if (vorher == false)
            store_->pauseBeenden();
        moduswechselPlanen(Uebergang::ein, false);
    } else {
        moduswechselPlanen(Uebergang::aus, einInstallerInstalliert() || vorher == true);
    }
}

void AgentLoopManager::moduswechselPlanen(Uebergang uebergang, bool bereinigen) {
    uebergaenge_.emplace_back(uebergang, bereinigen);
    if (!transitionRunning_)
        naechsterUebergang();
}

void AgentLoopManager::naechsterUebergang() {
    if (uebergaenge_.empty()) {
        transitionRunning_ = false;
        const QPointer<AgentLoopManager> self(this);
        for (int n = std::exchange(entfernenNachUmschaltung_, 0); n > 0 && self; --n)
            integrationEntfernen();
        if (self)
            Q_EMIT umschaltungenFertig();
        return;
    }
    transitionRunning_ = true;
    const auto [uebergang, bereinigen] = uebergaenge_.front();
    uebergaenge_.pop_front();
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
    count(TelemetryCounter::agentSetupAttempt);
    inboxLaden();
    AgentIntegrations& integrationen = *integrations_;
    using detail_AgentLoopManager::istInstalliert;
    co_await integrationen.claude().startAbgleich();
    if (!einstellungen_.agentModusAktiv())
        co_return;
    if (!istInstalliert(integrationen.claude().status())) {
        co_await integrationen.claude().einrichten();
        if (!einstellungen_.agentModusAktiv())
            co_return;
    }
    co_await integrationen.codex().startAbgleich();
    if (!einstellungen_.agentModusAktiv())
        co_return;
    if (!istInstalliert(integrationen.codex().status())) {
        co_await integrationen.codex().einrichten();
        if (!einstellungen_.agentModusAktiv())
            co_return;
    }
    co_await integrationen.grok().startAbgleich();
    if (!einstellungen_.agentModusAktiv())
        co_return;
    if (!istInstalliert(integrationen.grok().status())) {
        co_await integrationen.grok().aktivieren();
        if (!einstellungen_.agentModusAktiv())
            co_return;
    }
    integrationsBefundMelden();
    if (!einInstallerInstalliert()) {
        // Nothing to receive from: the page says so beside the rows that say what was found.
        qCInfo(lcAgentLoop) << "Agent-Empfang nicht gestartet: keine Integration eingerichtet.";
        setEmpfaengerFehler(tr("Kein Empfang für Agent-Meldungen: Claude Code, Codex und Grok Build sind "
                               "nicht eingerichtet. Richte eines davon ein und schalte den Agent-Modus "
                               "erneut ein."));
        co_return;
    }
    Q_EMIT benachrichtigungenGebraucht();
    store_->setCodexNachrichtMoeglich(istInstalliert(integrationen.codex().status()));
    if (istInstalliert(integrationen.codex().status()))
        scope_.start(codexNachrichtPruefen());
    empfaengerStarten();
    // Items remembered before the last stop are read again, without announcement.
    if (!store_->pausiert() && store_->nachholUebersicht().sessions > 0)
        nachholenStarten(false, false);
}

Task<void> AgentLoopManager::codexNachrichtPruefen() {
    const bool verfuegbar = co_await integrations_->codex().queueThreadVerfuegbar();
    if (!verfuegbar)
        store_->setCodexNachrichtMoeglich(false);
}

Task<void> AgentLoopManager::agentModusAus(bool bereinigen) {
    empfangBeenden();
    if (!bereinigen)
        co_return;
    AgentIntegrations& integrationen = *integrations_;
    co_await integrationen.claude().deaktivieren();
    co_await integrationen.codex().deaktivieren();
    co_await integrationen.grok().deaktivieren();
}

void AgentLoopManager::integrationsBefundMelden() {
    using detail_AgentLoopManager::fehltCli;
    using Tool = TelemetryEvent::AgentTool;
    const auto befund = [this](Tool tool, const AgentIntegrationStatus& status,
                               std::optional<AgentSetupFailure> grund) {
        if (status.kind == AgentIntegrationStatus::Kind::fehler && grund &&
            *grund != AgentSetupFailure::cliMissing)
            record(TelemetryEvent::AgentSetupFailed{tool, agentSetupReason(*grund)});
    };
    AgentIntegrations& m = *integrations_;
    befund(Tool::claude, m.claude().status(), m.claude().fehlergrund());
    befund(Tool::codex, m.codex().status(), m.codex().fehlergrund());
    befund(Tool::grok, m.grok().status(), m.grok().fehlergrund());
    if (fehltCli(m.claude().status(), m.claude().fehlergrund()) &&
        fehltCli(m.codex().status(), m.codex().fehlergrund()) &&
        fehltCli(m.grok().status(), m.grok().fehlergrund()))
        record(TelemetryEvent::AgentSetupFailed{std::nullopt, TelemetryEvent::AgentSetupReason::cliMissing});
    if (detail_AgentLoopManager::istInstalliert(m.codex().status()) && !m.codex().frageToolBereit())
        record(TelemetryEvent::AgentSetupFailed{Tool::codex,
                                                TelemetryEvent::AgentSetupReason::questionToolFailed});
}

void AgentLoopManager::inboxLaden() {
    if (persistenzGeladen_)
        return;
    persistenzGeladen_ = true;
    store_->persistenzLaden();
    for (const AgentInboxItem& item : store_->items())
        gemeldeteElemente_.insert(item.id);
    bool geaendert = false;
    for (const QUuid& id : store_->offeneEntwuerfe()) {
        if (entwurfUebergaben_.contains(id))
            continue;
        entwurfUebergaben_.append(id);
        geaendert = true;
    }
    if (geaendert)
        Q_EMIT entwurfUebergabenChanged();
    if (const std::optional<QUuid> fokus = std::exchange(wartenderPanelFokus_, std::nullopt))
        presenter_.oeffnen(fokus);
}

void AgentLoopManager::integrationEntfernen() {
    entfernenLaeuft_ = true;
    empfangBeenden();
    const QList<QUuid> geloescht = store_->loeschen(AgentWipeReason::integrationRemoved);
    if (defaults_)
        for (const char* adapter : {"claude_code", "codex", "grok"})
            defaults_->remove(QStringLiteral("agent.letzteMeldung.") + QLatin1String(adapter));
    Q_EMIT benachrichtigungenZurueckziehen(geloescht);
    persistenzGeladen_ = false;
    gemeldeteElemente_.clear();
    store_->drainPersistence([self = QPointer<AgentLoopManager>(this)] {
        if (self)
            self->scope_.start(self->integrationenAbmelden());
    });
}

void AgentLoopManager::integrationEntfernenNachAbschalten() {
    letzterZustand_ = false;
    if (transitionRunning_)
        ++entfernenNachUmschaltung_;
    else
        integrationEntfernen();
}

Task<void> AgentLoopManager::integrationenAbmelden() {
    AgentIntegrations& m = *integrations_;
    co_await m.codex().entfernen();
    co_await m.grok().entfernen();
    co_await m.claude().entfernen();
    integrationsFehlerMelden();
    const auto fort = [](const AgentIntegrationStatus& status) {
        return status.kind == AgentIntegrationStatus::Kind::nichtInstalliert;
    };
    if (fort(m.claude().status()) && fort(m.codex().status()) && fort(m.grok().status()) && verzeichnis_ &&
        !agentSupportVerzeichnisRaeumen(*verzeichnis_))
        qCWarning(lcAgentLoop) << "Agent-Integration: Support-Pfad konnte nicht geräumt werden.";
    entfernenLaeuft_ = false;
    Q_EMIT integrationEntfernt();
}

void AgentLoopManager::integrationsFehlerMelden() {
    using Tool = TelemetryEvent::AgentTool;
    AgentIntegrations& m = *integrations_;
    const auto melden = [this](Tool tool, const AgentIntegrationStatus& status,
                               std::optional<AgentSetupFailure> grund) {
        if (status.kind == AgentIntegrationStatus::Kind::fehler && grund)
            record(TelemetryEvent::AgentSetupFailed{tool, agentSetupReason(*grund)});
    };
    melden(Tool::claude, m.claude().status(), m.claude().fehlergrund());
    melden(Tool::codex, m.codex().status(), m.codex().fehlergrund());
    melden(Tool::grok, m.grok().status(), m.grok().fehlergrund());
}

void AgentLoopManager::empfangBeenden() {
    hoerrundeAbbrechen(false, true);
    agentAufnahmeBeenden();
    held_->alleFragenSchliessen();
    ++eingangsGeneration_;
    if (auto server = std::move(server_))
        server->stoppen();
    setEmpfaengerFehler(std::nullopt);
    eingangAktivAktualisieren();
}

void AgentLoopManager::herunterfahren() {
    hoerrundeLauf()->beenden(false);
    held_->alleHalteFreigeben();
    empfangBeenden();
    store_->offeneAnfragenSchliessen(AgentRequestState::cancelled);
    Q_EMIT rundenStilleBeendet();
    if (!store_->persistence())
        return;
    // Termination follows this call: the cancelled states must be in inbox.json before it.
    auto geschrieben = std::make_shared<Latch>();
    store_->persistierenZumEnde(geschrieben);
    if (!Scheduler::current().wait(*geschrieben, detail_AgentLoopManager::kSchreibBudget))
        qCWarning(lcAgentLoop) << "inbox.json wurde beim Beenden nicht rechtzeitig geschrieben.";
}

void AgentLoopManager::nachrichtSenden(const QUuid& itemId, const QString& text, bool gesprochen,
                                       bool zaehlen, std::function<void(bool)> fertig) {
    const auto ablehnen = [&fertig] {
        if (fertig)
            fertig(false);
    };
    const std::optional<AgentInboxItem> item = store_->element(itemId);
    // Codex takes messages only through its own queue, never through a messaging socket.
    if (item && item->adapter == QLatin1String("codex"))
        return codexNachrichtSenden(itemId, text, gesprochen, zaehlen, std::move(fertig));
    if (text.isEmpty() || !item || item->replyCapability != AgentReplyCapability::sessionMessage ||
        item->requestState || sendungenLaufend_.contains(itemId))
        return ablehnen();
    const auto session = store_->sessions().constFind(item->sessionId);
    if (session == store_->sessions().cend() || !session->messagingToken ||
        session->messagingToken->isEmpty())
        return ablehnen();
    const QByteArray bytes =
        agentSitzungsnachricht(text, session->messagingToken, antwortSprache(*item, text));
    const Zustellung zustellung{itemId, text, zustellungBeginnen(*item, zaehlen),
                                TelemetryEvent::AgentReplyPath::socket};
    zustellQueue().async([pfad = session->messagingSocketPath, bytes, sessionId = item->sessionId,
                          home = home_, self = QPointer<AgentLoopManager>(this), zustellung,
                          fertig = std::move(fertig)] {
        const bool ok = AgentLoopManager::sessionSocketSenden(pfad, bytes, sessionId, home);
        MainQueue::instance().async([self, zustellung, fertig, ok] {
            if (!self)
                return;
            self->zustellungErgebnis(zustellung, ok);
            if (fertig)
                fertig(ok);
        });
    });
}

bool AgentLoopManager::sessionSocketSenden(const std::optional<QString>& pfad, const QByteArray& bytes,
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

std::optional<QString> AgentLoopManager::spracheVon(const QString& text) const {
    if (!vorleser_)
        return std::nullopt;
    const std::optional<QString> erkannt = vorleser_->spracheErkennen(text, vorleser_->systemStimmSprache());
    if (!erkannt)
        return std::nullopt;
    return erkannt->left(2).toLower();
}

QString AgentLoopManager::elementSprache(const AgentInboxItem& item) const {
    const std::optional<QString> roh = agentVorleseRohtext(item);
    const std::optional<QString> erkannt = roh ? spracheVon(*roh) : std::nullopt;
    return erkannt.value_or(agentAppSprache());
}

QString AgentLoopManager::antwortSprache(const AgentInboxItem& item, const QString& antwort) const {
    if (const std::optional<QString> erkannt = spracheVon(antwort))
        return *erkannt;
    return elementSprache(item);
}

std::optional<QString> AgentLoopManager::zustellungBeginnen(const AgentInboxItem& item, bool zaehlen) {
    std::optional<QString> adapter;
    if (zaehlen) {
        count(TelemetryCounter::agentReplyAttempt);
        adapter = item.adapter;
    }
    QSet<QUuid> fehlschlaege = sendeFehlschlaege_;
    fehlschlaege.remove(item.id);
    setSendeFehlschlaege(std::move(fehlschlaege));
    QSet<QUuid> laufend = sendungenLaufend_;
    laufend.insert(item.id);
    setSendungenLaufend(std::move(laufend));
    return adapter;
}

DispatchQueue& AgentLoopManager::zustellQueue() {
    if (!zustellQueue_)
        zustellQueue_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-reply"));
    return *zustellQueue_;
}

void AgentLoopManager::zustellungErgebnis(const Zustellung& zustellung, bool ok) {
    const QUuid& itemId = zustellung.itemId;
    const QString& text = zustellung.text;
    const std::optional<QString>& adapter = zustellung.adapter;
    QSet<QUuid> laufend = sendungenLaufend_;
    laufend.remove(itemId);
    setSendungenLaufend(std::move(laufend));
    if (ok) {
        store_->perNachrichtBeantwortet(itemId, text);
        const std::optional<AgentInboxItem> item = store_->element(itemId);
        if (!item || !item->antwortEntwurf)
            uebergabenEntfernen({itemId});
        if (adapter)
            count(TelemetryCounter::agentReplyOk);
    } else {
        QSet<QUuid> fehlschlaege = sendeFehlschlaege_;
        fehlschlaege.insert(itemId);
        setSendeFehlschlaege(std::move(fehlschlaege));
        if (adapter)
            record(TelemetryEvent::AgentReplyFailed{agentToolFromName(adapter), zustellung.weg});
    }
}

void AgentLoopManager::setSendungenLaufend(QSet<QUuid> value) {
    if (value == sendungenLaufend_)
        return;
    sendungenLaufend_ = std::move(value);
    Q_EMIT sendungenLaufendChanged();
}

void AgentLoopManager::setSendeFehlschlaege(QSet<QUuid> value) {
    if (value == sendeFehlschlaege_)
        return;
    sendeFehlschlaege_ = std::move(value);
    Q_EMIT sendeFehlschlaegeChanged();
}

// Mutes and drafts.

void AgentLoopManager::entwurfUebergeben(const QUuid& id) {
    const std::optional<AgentInboxItem> item = store_->element(id);
    if (!item || !item->antwortEntwurf || entwurfUebergaben_.contains(id))
        return;
    entwurfUebergaben_.append(id);
    Q_EMIT entwurfUebergabenChanged();
}

void AgentLoopManager::setHoerrunde(const AgentHoerrunde::Zustand& value) {
    if (value == hoerrunde_)
        return;
    hoerrunde_ = value;
    Q_EMIT hoerrundeChanged();
}

void AgentLoopManager::uebergabeBereinigen(const QUuid& id) {
    const std::optional<AgentInboxItem> item = store_->element(id);
    if (item && item->antwortEntwurf)
        return;
    uebergabenEntfernen({id});
}

// The voice round: made on first use, what it reports and its end; the microphone watch and the
// agent's own captures.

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
    connect(r, &AgentHoerrunde::abschlussGemeldet, this,
            [this](const QUuid& id) { held_->stopsFreigeben({id}); });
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

void AgentLoopManager::hoerrundeAbbrechen(bool still, bool abschliessen) {
    AgentHoerrunde* runde = hoerrundeLauf();
    if (abschliessen)
        for (const QUuid& id : store_->nachholenAbschliessen(runde->offeneIDs()))
            entwurfUebergeben(id);
    runde->beenden(still);
    held_->alleHalteFreigeben();
}

void AgentLoopManager::rundeZustand(const AgentHoerrunde::Zustand& zustand) {
    using Art = AgentHoerrunde::Zustand::Art;
    setHoerrunde(zustand);
    switch (zustand.art) {
    case Art::liestVor:
        qCInfo(lcAgentLoop) << "Hörrunde: liest vor";
        held_->stopZeitAnpassen(zustand.itemId, false);
        break;
    case Art::hoert:
        qCInfo(lcAgentLoop) << "Hörrunde: hört zu";
        held_->stopZeitAnpassen(zustand.itemId, true);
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
    held_->stopBedenkzeit(itemId, *bedenkzeit);
}

void AgentLoopManager::setHoerrundeEntwurf(const QString& value) {
    if (value == hoerrundeEntwurf_)
        return;
    hoerrundeEntwurf_ = value;
    Q_EMIT hoerrundeEntwurfChanged();
}

void AgentLoopManager::handEntwurfSetzen(const QUuid& id, const QString& text) {
    store_->entwurfErsetzen(id, text);
    if (text.trimmed().isEmpty())
        uebergabenEntfernen({id});
}

void AgentLoopManager::mikrofonWacheAktualisieren() {
    const bool soll = agentModusBereit() && einstellungen_.freisprechen() &&
                      einstellungen_.automatischePause() && mikrofonBelegung_;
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
            if (einstellungen_.freisprechen() && agentModusBereit())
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

void AgentLoopManager::agentAufnahmeBeenden() {
    // The first stop ends a waiting capture or moves a recording one to its tail; the second ends
    // that tail at once.
    diktat_.aufnahmeStoppen();
    diktat_.aufnahmeStoppen();
}

} // namespace zv
