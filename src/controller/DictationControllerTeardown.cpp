// The controller's small reactions around a dictation that outlive the call that set them up:
// agent-capture resets and reveals, the return of other applications' audio, Accessibility
// polling and the event-tap health check, the translation restart, and the weak trampolines all
// of them run through. Destroying the controller only releases its members: disabling it removes
// observers and timers, and everything handed out holds the controller weakly, so nothing acts on
// it once it is gone.

#include "controller/DictationController.h"

#include "foundation/MainQueue.h"
#include "session/DictationSession.h"

namespace zv {

bool DictationController::invokeOnWeakSelf(const QPointer<DictationController>& self,
                                           void (DictationController::*method)()) {
    if (!self)
        return true;
    (self.data()->*method)();
    return false;
}

std::function<void()> DictationController::weakTimer(DictationController* self,
                                                     void (DictationController::*method)()) {
    return [weak = QPointer<DictationController>(self), method] { invokeOnWeakSelf(weak, method); };
}

void DictationController::resetAgentCapture() {
    ++agentCaptureGeneration;
    if (const auto s = links().session.lock()) {
        s->setErkennungAusgeblendet(false);
        // Drops the next-frame request and moves its generation on, so a frame already in
        // flight for the old request is not taken as an answer.
        s->onNextFrame(nullptr);
        s->beiAufnahmeAusfall = nullptr;
        s->aufnahmeFehlerLeise = false;
    }
    agentPromptLiftedMute = false;
}

std::function<void(std::int64_t, std::function<void()>)> DictationController::agentCaptureReveal() {
    QPointer<DictationController> self(this);
    return [self](std::int64_t generation, std::function<void()> onActivity) {
        if (!self || !self->current_.agentCapture || self->agentCaptureGeneration != generation)
            return;
        const auto s = self->links().session.lock();
        if (!s || s->phase() != DictationSession::Phase::recording)
            return;
        s->setErkennungAusgeblendet(false);
        if (onActivity)
            onActivity();
    };
}

void DictationController::resumeOtherAudio() {
    cancelOtherAudioResume();
    seams().audio->resumeOtherAudio();
}

void DictationController::scheduleTranslationRestart() {
    if (translationRestartWork)
        translationRestartWork->cancel();
    Cancellable work;
    translationRestartWork = work;
    QPointer<DictationController> self(this);
    MainQueue::instance().post([self, work] {
        if (!work.isCancelled() && self)
            self->seams().flow->runTranslationRestart();
    });
}

} // namespace zv
