// The agent loop's voice capture through an ordinary dictation.

#include "controller/AgentVoiceCapture.h"

#include "controller/DictationSounds.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"

#include <QPointer>

#include <utility>

namespace zv {

namespace detail_AgentVoiceCapture {

using Phase = DictationSession::Phase;
constexpr Duration kShowAfterPrompt = std::chrono::milliseconds(250);

// `arrived` runs once at the next frame `s` hands on, unless a newer wait (which replaces `wait`)
// or a reset comes first.
template <class Arrived>
void awaitNextFrame(QMetaObject::Connection& wait, DictationSession& s, QObject* context, Arrived arrived) {
    QObject::disconnect(wait);
    wait = QObject::connect(&s, &DictationSession::nextFrameArrived, context, std::move(arrived),
                            Qt::SingleShotConnection);
    s.askForNextFrame(true);
}

} // namespace detail_AgentVoiceCapture

AgentVoiceCapture::AgentVoiceCapture(const ControllerContext& context, DictationRuns& runs,
                                     DictationSounds& sounds)
    : ControllerPart(context, runs), sounds_(sounds), writes_(runs) {}

AgentVoiceCapture::~AgentVoiceCapture() = default;

bool AgentVoiceCapture::canStart() const {
    return context().published().phase() == DictationSession::Phase::idle && !current().agentCapture() &&
           !state_.pending;
}

void AgentVoiceCapture::endPending() {
    if (auto request = std::exchange(state_.pending, std::nullopt)) {
        reset();
        if (request->listener)
            request->listener->ende();
    }
}

void AgentVoiceCapture::stop() {
    using namespace detail_AgentVoiceCapture;
    endPending();
    DictationSession& s = session();
    if (!current().agentCapture())
        return;
    switch (context().published().phase()) {
    case Phase::connecting:
        if (s.isStopDuringStart())
            s.stop();
        else
            context().published().cancel(TelemetryEvent::AbortSource::agent, false);
        return;
    case Phase::recording:
        s.stop();
        return;
    case Phase::finalizing:
        s.cutTailShort();
        return;
    default:
        return;
    }
}

void AgentVoiceCapture::end() {
    endPending();
    if (!current().agentCapture() && !state_.listener)
        return;
    if (current().agentCapture() && seams().audio.outputMuteInForce()) {
        sounds_.cancelOtherAudioResume();
        seams().audio.restoreOutput();
    }
    reset();
    const std::shared_ptr<AgentAufnahmeHoerer> listener = std::exchange(state_.listener, nullptr);
    writes_.setAgentCapture(false);
    if (listener)
        listener->ende();
}

void AgentVoiceCapture::displace() {
    if (!current().agentCapture())
        return;
    if (context().published().phase() != DictationSession::Phase::recording &&
        context().published().phase() != DictationSession::Phase::connecting)
        return;
    state_.wasDisplaced = true;
    context().published().cancel(TelemetryEvent::AbortSource::agent, false);
    end();
}

void AgentVoiceCapture::dropPending() {
    endPending();
}

bool AgentVoiceCapture::adoptPending() {
    auto request = std::exchange(state_.pending, std::nullopt);
    if (!request)
        return false;
    state_.listener = std::move(request->listener);
    return true;
}

bool AgentVoiceCapture::hideForPrompt() {
    DictationSession& s = session();
    if (!current().agentCapture() || context().published().phase() != DictationSession::Phase::recording)
        return false;
    s.setErkennungAusgeblendet(true);
    state_.promptLiftedMute = seams().audio.outputMuteInForce();
    if (state_.promptLiftedMute)
        seams().audio.restoreOutput();
    return true;
}

void AgentVoiceCapture::resumeAfterPrompt(std::function<void()> done) {
    using namespace detail_AgentVoiceCapture;
    DictationSession& s = session();
    if (!current().agentCapture() || context().published().phase() != Phase::recording)
        return;
    if (std::exchange(state_.promptLiftedMute, false)) {
        const bool wanted = settings().pauseOtherAudioWhileDictating() || current().agentCapture();
        if (wanted && !seams().audio.outputMuteInForce())
            seams().audio.muteOutput();
    }
    QPointer<AgentVoiceCapture> self(this);
    const std::int64_t generation = state_.generation;
    awaitNextFrame(state_.frameWait, s, this, [self, generation, done] {
        Scheduler::current().after(MainQueue::instance(), kShowAfterPrompt, [self, generation, done] {
            if (!self || !self->current().agentCapture() || self->state_.generation != generation ||
                self->session().phase() != Phase::recording)
                return;
            self->session().setErkennungAusgeblendet(false);
            if (done)
                done();
        });
    });
}

void AgentVoiceCapture::onFirstFrame(std::function<void()> callback) {
    DictationSession& s = session();
    if (!current().agentCapture() && !state_.pending)
        return;
    const std::int64_t generation = state_.generation;
    detail_AgentVoiceCapture::awaitNextFrame(state_.frameWait, s, this, [this, generation, callback] {
        if (current().agentCapture() && state_.generation == generation && callback)
            callback();
    });
}

void AgentVoiceCapture::onFailure(std::function<void()> callback) {
    DictationSession& s = session();
    if (!current().agentCapture() && !state_.pending)
        return;
    const std::int64_t generation = state_.generation;
    // One failure at a time: a newer wait replaces the older, and the wait ends with its failure.
    QObject::disconnect(state_.failureWait);
    state_.failureWait = QObject::connect(
        &s, &DictationSession::recordingCaptureFailed, this,
        [this, generation, callback] {
            if (current().agentCapture() && state_.generation == generation && callback)
                callback();
        },
        Qt::SingleShotConnection);
}

void AgentVoiceCapture::reset() {
    ++state_.generation;
    QObject::disconnect(state_.frameWait);
    QObject::disconnect(state_.failureWait);
    DictationSession& s = session();
    s.setErkennungAusgeblendet(false);
    // Drops the next-frame request and moves its generation on, so a frame already in flight for
    // the old request is not taken as an answer.
    s.askForNextFrame(false);
    s.setAufnahmeFehlerLeise(false);
    state_.promptLiftedMute = false;
}

void AgentVoiceCapture::deliverText(const QString& text) const {
    if (state_.listener)
        state_.listener->text(text);
}

void AgentVoiceCapture::noteActivity() const {
    if (state_.listener)
        state_.listener->aktivitaet();
}

} // namespace zv
