// The ready, end and refusal tones, the return of the other programs' audio, and the warm-up.

#include "controller/DictationSounds.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"

#include <QPointer>

#include <utility>

namespace zv {

namespace detail_DictationSounds {

// The end tone follows the closed capture after this moment.
constexpr auto kEndToneDelay = std::chrono::milliseconds(300);

void cancel(std::optional<Cancellable>& work) {
    if (work)
        work->cancel();
    work.reset();
}

} // namespace detail_DictationSounds

DictationSounds::DictationSounds(const ControllerContext& context, DictationRuns& runs)
    : ControllerPart(context, runs) {}

DictationSounds::~DictationSounds() {
    detail_DictationSounds::cancel(state_.endTone);
    detail_DictationSounds::cancel(state_.resumeOtherAudio);
}

void DictationSounds::playReadyTone() {
    if (!state_.readyToneArmed)
        return;
    state_.readyToneArmed = false;
    if (!settings().dictationStartSound())
        return;
    const bool played = seams().audio.playStartTone().has_value();
    ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("ready_tone"),
                         {{QStringLiteral("played"), played ? QStringLiteral("1") : QStringLiteral("0")},
                          {QStringLiteral("out"), seams().audio.outputRouteLabel()}});
}

void DictationSounds::captureClosed() {
    using namespace detail_DictationSounds;
    if (seams().audio.outputMutedForDictation() && !state_.resumeOtherAudio)
        scheduleOtherAudioResume();
    if (!settings().dictationStartSound() || (current().agentCapture() && state_.listeningRound))
        return;
    cancel(state_.endTone);
    QPointer<DictationSounds> self(this);
    state_.endTone = Scheduler::current().after(MainQueue::instance(), kEndToneDelay, [self] {
        if (self)
            self->playEndTone();
    });
}

void DictationSounds::playEndTone() {
    state_.endTone.reset();
    if (seams().audio.outputMutedForDictation()) {
        cancelOtherAudioResume();
        seams().audio.resumeOtherAudio();
    }
    if (std::exchange(state_.endToneReplacedByNotice, false)) {
        seams().audio.playRefusalSoundFromStart();
        return;
    }
    seams().audio.playEndTone();
}

void DictationSounds::playRefusalTone() {
    if (!settings().dictationStartSound())
        return;
    if (seams().audio.isDefaultOutputWireless())
        return;
    if (state_.endTone) {
        state_.endToneReplacedByNotice = true;
        return;
    }
    seams().audio.playRefusalSound();
}

void DictationSounds::cancelEndTone() {
    detail_DictationSounds::cancel(state_.endTone);
    state_.endToneReplacedByNotice = false;
}

void DictationSounds::scheduleOtherAudioResume() {
    detail_DictationSounds::cancel(state_.resumeOtherAudio);
    QPointer<DictationSounds> self(this);
    state_.resumeOtherAudio =
        Scheduler::current().after(MainQueue::instance(), state_.otherAudioResumeDelay, [self] {
            if (!self)
                return;
            self->state_.resumeOtherAudio.reset();
            self->seams().audio.restoreOtherAudio();
        });
}

void DictationSounds::cancelOtherAudioResume() {
    detail_DictationSounds::cancel(state_.resumeOtherAudio);
}

void DictationSounds::warmUpAudio() {
    if (!seams().audio.isDefaultOutputWireless())
        seams().audio.warmUp();
}

void DictationSounds::warmUpAudioOnce() {
    if (state_.didWarmAudio)
        return;
    state_.didWarmAudio = true;
    warmUpAudio();
}

} // namespace zv
