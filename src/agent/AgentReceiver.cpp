#include "agent/AgentReceiver.h"

#include "agent/AgentAnnouncer.h"
#include "agent/AgentHeldRequests.h"
#include "agent/AgentIntake.h"
#include "agent/AgentLog.h"
#include "diagnostics/TelemetrySink.h"
#include "foundation/MainQueue.h"

#include <QPointer>

namespace zv {

AgentReceiver::AgentReceiver(Peers peers, std::optional<QString> verzeichnis, QObject* parent)
    : QObject(parent), p_(peers), verzeichnis_(std::move(verzeichnis)) {}

AgentReceiver::~AgentReceiver() {
    if (state_.server)
        state_.server->stoppen();
}

void AgentReceiver::empfaengerStarten() {
    if (state_.server)
        return;
    const int generation = state_.eingangsGeneration;
    const QPointer<AgentReceiver> self(this);
    // The server reports on the main thread; each hop keeps what follows out of its read.
    const auto aktuell = [self, generation] { return self && self->state_.eingangsGeneration == generation; };
    const auto bereit = [self, aktuell] { return aktuell() && self->p_.loop.agentModusBereit(); };
    auto server = std::make_unique<AgentSocketServer>(verzeichnis_);
    connect(server.get(), &AgentSocketServer::hookPayload, this,
            [self, bereit](const std::optional<wire::AgentHookEvent>& event, const QString& adapter) {
                MainQueue::instance().async([self, bereit, event, adapter] {
                    if (bereit())
                        self->p_.announcer.takeEvent(event, adapter, {});
                });
            });
    connect(server.get(), &AgentSocketServer::mcpRequest, this,
            [self, bereit](const std::optional<wire::AgentRequest>& anfrage,
                           std::shared_ptr<AgentMcpVerbindung> verbindung) {
                MainQueue::instance().async([self, bereit, anfrage, verbindung] {
                    if (bereit())
                        self->p_.held.anfrageEmpfangen(anfrage, verbindung);
                    else if (verbindung && verbindung->server())
                        verbindung->schliessen();
                });
            });
    connect(server.get(), &AgentSocketServer::mcpCancel, this,
            [self, aktuell](const std::optional<wire::AgentCancel>& abbruch) {
                MainQueue::instance().async([self, aktuell, abbruch] {
                    if (aktuell())
                        self->p_.held.abbruchEmpfangen(abbruch);
                });
            });
    connect(server.get(), &AgentSocketServer::frameRejected, this,
            [this](AgentFrameRejection rejection, const std::optional<QString>& adapter) {
                p_.intake.ablehnungMelden(adapter.value_or(QString()),
                                          rejection == AgentFrameRejection::token
                                              ? TelemetryEvent::AgentEventRejection::token
                                              : TelemetryEvent::AgentEventRejection::malformed);
            });
    p_.telemetry.count(TelemetryCounter::agentListenerStart);
    if (auto started = server->start(); !started) {
        qCWarning(lcAgentLoop) << "Agent-Socket konnte nicht gestartet werden.";
        p_.telemetry.record(TelemetryEvent::AgentListenerFailed{agentListenerFailure(started.error().kind)});
        setEmpfaengerFehler(empfaengerFehlerText(started.error()));
        return;
    }
    state_.server = std::move(server);
    setEmpfaengerFehler(std::nullopt);
}

void AgentReceiver::stoppen() {
    ++state_.eingangsGeneration;
    if (auto server = std::move(state_.server))
        server->stoppen();
    setEmpfaengerFehler(std::nullopt);
}

void AgentReceiver::setEmpfaengerFehler(std::optional<QString> value) {
    if (value == empfaengerFehler_)
        return;
    empfaengerFehler_ = std::move(value);
    Q_EMIT empfaengerFehlerChanged();
}

} // namespace zv
