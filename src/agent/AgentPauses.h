#pragma once
// Pausing agent mode: by hand (the panel's and the menu's toggle, or closing the panel) or while
// another program holds the microphone, which the microphone watch tells. A pause stops what
// talks to the user, lets held stops go and keeps waiting permission requests alive (or, with the
// panel closed, sends them back); its end reads what came meanwhile (the catch-up). Main thread
// only.

#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopParts.h"
#include "audio/OwnMicrophoneUse.h"
#include "foundation/StateOf.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

namespace zv {

class AgentDiktat;
class AgentDraftHandovers;
class AgentHeldRequests;
class AgentModeSettings;

// It tells the microphone watch whether an agent capture holds the microphone.
class AgentPauses : public QObject, public OwnMicrophoneUse {
    Q_OBJECT
    Q_PROPERTY(
        std::optional<QString> mikrofonBelegtVon READ mikrofonBelegtVon NOTIFY mikrofonBelegtVonChanged)

public:
    struct Peers {
        AgentInboxStore& store;
        const AgentModeSettings& settings;
        AgentDiktat& diktat;
        AgentHeldRequests& held;
        AgentDraftHandovers& drafts;
        AgentRoundPeer& round;
        const AgentLaterPeers& later;
    };
    // The peers outlive the pauses.
    explicit AgentPauses(Peers peers, QObject* parent = nullptr);
    ~AgentPauses() override;

    // Begins a pause (`ausgeblendet`: the panel was closed); `ids` are kept for the catch-up.
    void pauseBeginnen(AgentPauseGrund grund, bool ausgeblendet, QList<QUuid> ids = {});
    // Ends the pause for `grund` (none: every reason); the catch-up follows unless it was hidden.
    void pauseBeenden(std::optional<AgentPauseGrund> grund = std::nullopt);
    // The menu's and the panel's toggle.
    void pauseUmschaltenManuell();
    // Reads what the catch-up remembered, announced unless `mitAnsage` is off (and, without
    // `ansageAuchOhneNeues`, only when something new came).
    void nachholenStarten(bool ansageAuchOhneNeues = true, bool mitAnsage = true);
    // Whether an item remembered for the catch-up is still worth reading.
    bool nachholGueltigPruefen(const AgentInboxItem& item) const;

    // The application whose use of the microphone pauses agent mode, while the watch runs.
    const std::optional<QString>& mikrofonBelegtVon() const { return mikrofonBelegtVon_; }
    // The watch runs while agent mode is ready in hands-free mode with "agent.autoPause" on.
    void mikrofonWacheAktualisieren();
    // The watch of other programs' microphone use, connected once it exists (none: no watch).
    void mikrofonBelegungVerbinden(MicrophoneOccupancy* belegung);

    // The agent's own capture: whether one runs or waits, and ending it at once.
    bool agentAufnahmeLaeuft() const;
    void agentAufnahmeBeenden();

Q_SIGNALS:
    void mikrofonBelegtVonChanged();

private:
    bool recordsNow() const override;
    void mikrofonBelegungGemeldet(std::optional<QString> appName, bool belegt);
    void setMikrofonBelegtVon(std::optional<QString> value);
    void stopWatch();

    struct State {
        bool mikrofonWacheLaeuft = false;
    };

    Peers p_;
    QPointer<MicrophoneOccupancy> occupancy_;
    std::optional<QString> mikrofonBelegtVon_;
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
