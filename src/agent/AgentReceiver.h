#pragma once
// The app's end of the agent socket while agent mode receives: starts the socket server in the
// agent support folder and stops it, hands its traffic on while it is the current server and
// agent mode is ready (hook events to the announcer, requests and cancellations to the held
// requests, refused frames to telemetry), each on the main queue after the server's read, and
// says why a start failed. Main thread only.

#include "agent/AgentLoopParts.h"
#include "agent/AgentSocketServer.h"
#include "foundation/StateOf.h"

#include <QObject>
#include <memory>
#include <optional>

namespace zv {

class AgentAnnouncer;
class AgentHeldRequests;
class AgentIntake;
class TelemetrySink;

class AgentReceiver : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> empfaengerFehler READ empfaengerFehler NOTIFY empfaengerFehlerChanged)

public:
    struct Peers {
        AgentIntake& intake;
        AgentHeldRequests& held;
        AgentAnnouncer& announcer;
        TelemetrySink& telemetry;
        AgentRoundPeer& loop;
    };
    // `verzeichnis`: the agent support folder (none: it could not be determined). The peers
    // outlive the receiver.
    AgentReceiver(Peers peers, std::optional<QString> verzeichnis, QObject* parent = nullptr);
    ~AgentReceiver() override;

    // Starts the server when none runs; a failure is logged, reported and shown.
    void empfaengerStarten();
    // Stops the server; what it still hands on is dropped.
    void stoppen();
    bool laeuft() const { return state_.server != nullptr; }
    // The German user text of the last failed start; none after a successful one.
    const std::optional<QString>& empfaengerFehler() const { return empfaengerFehler_; }
    void setEmpfaengerFehler(std::optional<QString> value);

Q_SIGNALS:
    void empfaengerFehlerChanged();

private:
    struct State {
        std::unique_ptr<AgentSocketServer> server;
        // The generation of the current server; traffic of a stopped one finds a newer one.
        int eingangsGeneration = 0;
    };

    Peers p_;
    std::optional<QString> verzeichnis_;
    std::optional<QString> empfaengerFehler_;
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
