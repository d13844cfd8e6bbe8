#include "views/agentpanel/AgentPanelLoopAnschluss.h"

#include "views/agentpanel/AgentPanelPresenter.h"

namespace zv {

void AgentPanelLoopAnschluss::verbinden(AgentPanelPresenter* presenter) {
    presenter_ = presenter;
}

void AgentPanelLoopAnschluss::oeffnen(const std::optional<QUuid>& itemId) {
    if (presenter_)
        presenter_->oeffnen(itemId);
}

void AgentPanelLoopAnschluss::fuerRundeZeigen(const QUuid& itemId) {
    if (presenter_)
        presenter_->zeigenFuerHoerrunde(itemId);
}

void AgentPanelLoopAnschluss::rundeBeendet() {
    if (presenter_)
        presenter_->hoerrundeBeendet();
}

bool AgentPanelLoopAnschluss::nurFuerHoerrunde() const {
    return presenter_ && presenter_->nurFuerHoerrunde();
}

void AgentPanelLoopAnschluss::nurFuerHoerrundeLoesen() {
    if (presenter_)
        presenter_->nurFuerHoerrundeLoesen();
}

bool AgentPanelLoopAnschluss::sprechtasteUebernehmen() {
    if (!presenter_ || !presenter_->panelSichtbar() || !presenter_->sprachTasteBereit)
        return false;
    presenter_->sprachTasteDruecken();
    return true;
}

} // namespace zv
