#pragma once
// The dictation pipeline as the agent loop's voice round uses it for a spoken answer. The loop
// keeps this object for its whole life; the controller it forwards to may come and go, and while
// there is none every question answers as an absent controller does.

#include "agent/AgentLoopAnschluesse.h"

#include <QPointer>

namespace zv {

class DictationPipeline;

class ControllerAgentDiktat final : public AgentDiktat {
public:
    explicit ControllerAgentDiktat(DictationPipeline* controller = nullptr);
    // The controller the voice round hears through from now on; none: absent.
    void verbinden(DictationPipeline* controller);

    bool vorhanden() const override;
    bool kannAufnahmeStarten() const override;
    bool rundenAufnahmeStarten(std::shared_ptr<AgentAufnahmeHoerer> hoerer, bool funkAusgabeOffen) override;
    void aufnahmeStoppen() override;
    bool aufnahmeLaeuft() const override;
    bool ansageBeginnt() override;
    void ansageEndet(Schritt aktion) override;
    void wennAufnahmeBereit(Schritt aktion) override;
    bool aufnahmeVerdraengt() const override;
    void wennAufnahmeAusfaellt(Schritt aktion) override;
    bool mikrofonLebt() const override;

private:
    QPointer<DictationPipeline> controller_;
};

} // namespace zv
