// Agent mode hears the user's spoken answer through an ordinary dictation whose text goes to the
// agent loop instead of a field. Every request ends with exactly one call of its onEnded, however
// it ends, and a callback of an old capture never fires for a newer one (the generation check).

#include "controller/DictationController.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_DictationControllerAgentCapture {

using Phase = DictationSession::Phase;
constexpr Duration kShowAfterPrompt = std::chrono::milliseconds(250);

} // namespace detail_DictationControllerAgentCapture

bool DictationController::canStartAgentCapture() {
    auto s = links().session.lock();
    return s && s->phase() == DictationSession::Phase::idle && !current_.agentCapture && !pendingAgentCapture;
}

void DictationController::beginAgentCapture() {
    const auto endPending = [this] {
        if (auto request = std::exchange(pendingAgentCapture, std::nullopt)) {
            resetAgentCapture();
            if (request->onEnded)
                request->onEnded();
        }
    };
    if (!starter().ensureNetworkAvailable(nullptr)) {
        // The network check refuses the trigger itself; a request it left behind ends here.
        endPending();
        return;
    }
    if (!admission().microphoneAuthorized(nullptr, endPending))
        return;
    if (!starter().ensureNetworkAvailable(nullptr)) {
        endPending();
        return;
    }
    starter().startDictation(false, false, std::nullopt, false, {}, true, false);
    endPending();
}

void DictationController::stopAgentCapture() {
    using namespace detail_DictationControllerAgentCapture;
    if (auto request = std::exchange(pendingAgentCapture, std::nullopt)) {
        resetAgentCapture();
        if (request->onEnded)
            request->onEnded();
    }
    auto s = links().session.lock();
    if (!current_.agentCapture || !s)
        return;
    switch (s->phase()) {
    case Phase::connecting:
        if (DictationAdmission::captureUnderway(s))
            s->stop();
        else
            s->cancel(TelemetryEvent::AbortSource::agent, false);
        return;
    case Phase::recording:
        s->stop();
        return;
    case Phase::finalizing:
        s->cutTailShort();
        return;
    default:
        return;
    }
}

void DictationController::endAgentCapture() {
    if (auto request = std::exchange(pendingAgentCapture, std::nullopt)) {
        resetAgentCapture();
        if (request->onEnded)
            request->onEnded();
    }
    if (!current_.agentCapture && !agentCaptureOnEnded)
        return;
    if (current_.agentCapture && seams().audio->outputMuteInForce()) {
        if (resumeOtherAudioWork)
            resumeOtherAudioWork->cancel();
        resumeOtherAudioWork.reset();
        seams().audio->restoreOutput();
    }
    resetAgentCapture();
    std::function<void()> ended = std::exchange(agentCaptureOnEnded, {});
    current_.agentCapture = false;
    agentCaptureOnText = {};
    agentCaptureOnActivity = {};
    if (ended)
        ended();
}

bool DictationController::hideAgentCaptureForPrompt() {
    auto s = links().session.lock();
    if (!current_.agentCapture || !s || s->phase() != DictationSession::Phase::recording)
        return false;
    s->setErkennungAusgeblendet(true);
    agentPromptLiftedMute = seams().audio->outputMuteInForce();
    if (agentPromptLiftedMute)
        seams().audio->restoreOutput();
    return true;
}

void DictationController::resumeAgentCaptureAfterPrompt(std::function<void()> done) {
    using namespace detail_DictationControllerAgentCapture;
    auto s = links().session.lock();
    if (!current_.agentCapture || !s || s->phase() != Phase::recording)
        return;
    if (std::exchange(agentPromptLiftedMute, false)) {
        const bool wanted =
            (links().settings && links().settings->pauseOtherAudioWhileDictating()) || current_.agentCapture;
        if (wanted && !seams().audio->outputMuteInForce())
            seams().audio->muteOutput();
    }
    QPointer<DictationController> self(this);
    const std::int64_t generation = agentCaptureGeneration;
    std::weak_ptr<DictationSession> weak = s;
    s->onNextFrame([self, generation, weak, done] {
        Scheduler::current().after(MainQueue::instance(), kShowAfterPrompt, [self, generation, weak, done] {
            auto again = weak.lock();
            if (!self || !self->current_.agentCapture || self->agentCaptureGeneration != generation ||
                !again || again->phase() != Phase::recording)
                return;
            again->setErkennungAusgeblendet(false);
            if (done)
                done();
        });
    });
}

void DictationController::onAgentCaptureFirstFrame(std::function<void()> callback) {
    auto s = links().session.lock();
    if ((!current_.agentCapture && !pendingAgentCapture) || !s)
        return;
    QPointer<DictationController> self(this);
    const std::int64_t generation = agentCaptureGeneration;
    s->onNextFrame([self, generation, callback] {
        if (self && self->current_.agentCapture && self->agentCaptureGeneration == generation && callback)
            callback();
    });
}

void DictationController::onAgentCaptureFailure(std::function<void()> callback) {
    auto s = links().session.lock();
    if ((!current_.agentCapture && !pendingAgentCapture) || !s)
        return;
    QPointer<DictationController> self(this);
    const std::int64_t generation = agentCaptureGeneration;
    s->beiAufnahmeAusfall = [self, generation, callback] {
        if (self && self->current_.agentCapture && self->agentCaptureGeneration == generation && callback)
            callback();
    };
}

void DictationController::dropPendingAgentCapture() {
    if (!pendingAgentCapture)
        return;
    const std::function<void()> onEnded = pendingAgentCapture->onEnded;
    pendingAgentCapture.reset();
    resetAgentCapture();
    if (onEnded)
        onEnded();
}

bool DictationController::StartNeeds::adoptPendingAgentCapture() {
    auto request = std::exchange(controller.pendingAgentCapture, std::nullopt);
    if (!request)
        return false;
    controller.agentCaptureOnText = std::move(request->onText);
    controller.agentCaptureOnActivity = std::move(request->onActivity);
    controller.agentCaptureOnEnded = std::move(request->onEnded);
    return true;
}

} // namespace zv
