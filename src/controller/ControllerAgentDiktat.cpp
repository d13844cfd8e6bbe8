#include "controller/ControllerAgentDiktat.h"

#include "controller/AgentVoiceCapture.h"
#include "controller/DictationController.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"

namespace zv {

ControllerAgentDiktat::ControllerAgentDiktat(DictationController* controller) : controller_(controller) {}

void ControllerAgentDiktat::verbinden(DictationController* controller) {
    controller_ = controller;
}

bool ControllerAgentDiktat::vorhanden() const {
    return !controller_.isNull();
}

bool ControllerAgentDiktat::kannAufnahmeStarten() const {
    return controller_ && controller_->agentCapture().canStart();
}

bool ControllerAgentDiktat::rundenAufnahmeStarten(Aufnahme aufnahme, bool funkAusgabeOffen) {
    DictationController* c = controller_.data();
    if (!c || !c->isEnabled())
        return false;
    const std::shared_ptr<DictationSession> s = c->links().session.lock();
    if (!s || !c->links().store || !c->links().store->isSignedIn())
        return false;
    if (s->phase() != DictationSession::Phase::idle || c->current().agentCapture ||
        c->agentCapture().hasPending() || c->isOwnInputPanelVisible())
        return false;
    AgentVoiceCapture& capture = c->agentCapture();
    capture.request(
        {std::move(aufnahme.onText), std::move(aufnahme.onActivity), std::move(aufnahme.onEnded)});
    capture.setWirelessOutputOpen(funkAusgabeOffen);
    capture.setListeningRound(true);
    s->setAufnahmeFehlerLeise(true);
    capture.begin();
    return controller_ && (controller_->current().agentCapture || controller_->agentCapture().hasPending());
}

void ControllerAgentDiktat::aufnahmeStoppen() {
    if (controller_)
        controller_->agentCapture().stop();
}

bool ControllerAgentDiktat::aufnahmeLaeuft() const {
    return controller_ && (controller_->current().agentCapture || controller_->agentCapture().hasPending());
}

bool ControllerAgentDiktat::ansageBeginnt() {
    return controller_ && controller_->agentCapture().hideForPrompt();
}

void ControllerAgentDiktat::ansageEndet(std::function<void()> aktion) {
    if (controller_)
        controller_->agentCapture().resumeAfterPrompt(std::move(aktion));
}

void ControllerAgentDiktat::wennAufnahmeBereit(std::function<void()> aktion) {
    if (controller_)
        controller_->agentCapture().onFirstFrame(std::move(aktion));
}

bool ControllerAgentDiktat::aufnahmeVerdraengt() const {
    return controller_ && controller_->agentCapture().wasDisplaced();
}

void ControllerAgentDiktat::wennAufnahmeAusfaellt(std::function<void()> aktion) {
    if (controller_)
        controller_->agentCapture().onFailure(std::move(aktion));
}

bool ControllerAgentDiktat::mikrofonLebt() const {
    if (!controller_ || !controller_->current().agentCapture)
        return false;
    const std::shared_ptr<DictationSession> s = controller_->links().session.lock();
    return s && s->phase() == DictationSession::Phase::recording && s->hadLiveAudioWithin(0.6);
}

} // namespace zv
