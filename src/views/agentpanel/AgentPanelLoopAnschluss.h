#pragma once
// The agent panel's presenter as the agent loop asks for it. The loop keeps this object for its
// whole life; the presenter comes up after the loop and goes before it, and while there is none
// the panel answers as absent: nothing opens, and the speech key is not taken.

#include "agent/AgentLoopAnschluesse.h"

#include <QPointer>

namespace zv {

class AgentPanelPresenter;

class AgentPanelLoopAnschluss final : public AgentPanelAnschluss {
public:
    void verbinden(AgentPanelPresenter* presenter);

    void oeffnen(const std::optional<QUuid>& itemId) override;
    void fuerRundeZeigen(const QUuid& itemId) override;
    void rundeBeendet() override;
    bool nurFuerHoerrunde() const override;
    void nurFuerHoerrundeLoesen() override;
    // The visible panel answers the speech key with its own handler (the open answer editor's
    // recording).
    bool sprechtasteUebernehmen() override;

private:
    QPointer<AgentPanelPresenter> presenter_;
};

} // namespace zv
