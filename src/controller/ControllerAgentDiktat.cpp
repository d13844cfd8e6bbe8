#include "controller/ControllerAgentDiktat.h"

#include "controller/DictationPipeline.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"

namespace zv {

ControllerAgentDiktat::ControllerAgentDiktat(DictationPipeline* controller) : controller_(controller) {}

void ControllerAgentDiktat::verbinden(DictationPipeline* controller) {
    controller_ = controller;
}

bool ControllerAgentDiktat::vorhanden() const {
    return !controller_.isNull();
}

bool ControllerAgentDiktat::kannAufnahmeStarten() const {
    return controller_ && controller_->agentCaptureCanStart();
}

bool ControllerAgentDiktat::rundenAufnahmeStarten(std::shared_ptr<AgentAufnahmeHoerer> hoerer,
                                                  bool funkAusgabeOffen) {
    DictationPipeline* c = controller_.data();
    if (!c || !c->isEnabled())
        return false;
    DictationSession& s = c->collaborators().session;
    if (!c->collaborators().store.isSignedIn())
        return false;
    if (c->phase() != DictationSession::Phase::idle || c->agentCaptureRunning() || c->agentCapturePending() ||
        c->isOwnInputPanelVisible())
        return false;
    s.setAufnahmeFehlerLeise(true);
    c->beginAgentCapture({std::move(hoerer)}, funkAusgabeOffen, true);
    return controller_ && (controller_->agentCaptureRunning() || controller_->agentCapturePending());
}

void ControllerAgentDiktat::aufnahmeStoppen() {
    if (controller_)
        controller_->stopAgentCapture();
}

bool ControllerAgentDiktat::aufnahmeLaeuft() const {
    return controller_ && (controller_->agentCaptureRunning() || controller_->agentCapturePending());
}

bool ControllerAgentDiktat::ansageBeginnt() {
    return controller_ && controller_->hideAgentCaptureForPrompt();
}

void ControllerAgentDiktat::ansageEndet(Schritt aktion) {
    if (controller_)
        controller_->resumeAgentCaptureAfterPrompt(std::move(aktion));
}

void ControllerAgentDiktat::wennAufnahmeBereit(Schritt aktion) {
    if (controller_)
        controller_->onAgentCaptureFirstFrame(std::move(aktion));
}

bool ControllerAgentDiktat::aufnahmeVerdraengt() const {
    return controller_ && controller_->agentCaptureDisplaced();
}

void ControllerAgentDiktat::wennAufnahmeAusfaellt(Schritt aktion) {
    if (controller_)
        controller_->onAgentCaptureFailure(std::move(aktion));
}

bool ControllerAgentDiktat::mikrofonLebt() const {
    if (!controller_ || !controller_->agentCaptureRunning())
        return false;
    const DictationSession& s = controller_->collaborators().session;
    return s.phase() == DictationSession::Phase::recording && s.hadLiveAudioWithin(0.6);
}

} // namespace zv
