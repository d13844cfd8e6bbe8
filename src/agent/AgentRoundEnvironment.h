#pragma once
// What the voice round asks of the world, answered from agent mode's parts: the dictation it hears
// through, the reader-aloud it speaks with, the settings, the held requests, the deliveries of
// its replies, the drafts and the panel; and where what the round reports goes. Main thread only.

#include "agent/AgentHoerrunde.h"
#include "agent/AgentLoopParts.h"

namespace zv {

class AgentDraftHandovers;
class AgentHeldRequests;
class AgentInboxStore;
class AgentModeSettings;
class AgentPanelAnschluss;
class AgentPauses;
class AgentReplyDelivery;
class AgentSessionNames;
class AgentSprechfassungsAbruf;

class AgentRoundEnvironment final : public AgentHoerrunde::Umgebung {
public:
    struct Peers {
        AgentInboxStore& store;
        const AgentModeSettings& settings;
        AgentSessionNames& names;
        AgentHeldRequests& held;
        AgentReplyDelivery& delivery;
        AgentDraftHandovers& drafts;
        AgentPauses& pauses;
        AgentSprechfassungsAbruf& sprechfassungen;
        AgentDiktat& diktat;
        AgentPanelAnschluss& presenter;
        const AgentLaterPeers& later;
    };
    // The peers outlive the environment.
    explicit AgentRoundEnvironment(Peers peers) : p_(peers) {}

    // Takes what the round reports to the parts: held stops follow its reading, listening and
    // think time and are let go with the item; drafts are kept and handed over; a pause asked for
    // by voice begins; what was read is remembered for the catch-up; the panel it showed goes.
    // The environment outlives the round.
    void verbinden(AgentHoerrunde& runde);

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
    Peers p_;
    // What the round reported last.
    AgentHoerrunde::Zustand::Art lastKind_ = AgentHoerrunde::Zustand::Art::ruhe;
};

} // namespace zv
