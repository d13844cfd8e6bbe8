#pragma once
// The sounds around a dictation: the ready tone once the microphone is live, the end tone a moment
// after the capture closed (or the refusal sound that replaces it), the refusal tone, the return of
// the other programs' audio after a dictation, and the audio warm-up before the first dictation.
// Owns the armed ready tone, the pending end tone, the scheduled audio return and whether the
// agent's capture is a listening round. Calls the audio seam.

#include "base/Clock.h"
#include "controller/ControllerPart.h"
#include "foundation/Cancellable.h"

#include <chrono>
#include <optional>

namespace zv {

class DictationSounds : public ControllerPart {
public:
    DictationSounds(const ControllerContext& context, DictationRuns& runs);
    ~DictationSounds() override;

    // The start arms the ready tone; it plays once, when the microphone is live.
    void armReadyTone(bool armed) { state_.readyToneArmed = armed; }
    void playReadyTone();
    // The capture closed: the other audio returns after a moment, the end tone follows.
    void captureClosed();
    // A refusal tone while an end tone is pending replaces that end tone.
    void playRefusalTone();
    // A new start drops an end tone still pending.
    void cancelEndTone();

    // The other programs' audio comes back after a moment; a new recording cancels that.
    void scheduleOtherAudioResume();
    void cancelOtherAudioResume();
    bool otherAudioResumePending() const { return state_.resumeOtherAudio.has_value(); }

    // Plays the dictation tones silently, so the first real dictation starts without delay;
    // nothing on a wireless output. The second form does it once per run, whoever asks first.
    void warmUpAudio();
    void warmUpAudioOnce();
    bool audioWarmed() const { return state_.didWarmAudio; }

    // The agent's capture is a listening round, which ends without the end tone.
    void setListeningRound(bool on) { state_.listeningRound = on; }

private:
    void playEndTone();

    struct State {
        bool readyToneArmed = false;
        bool endToneReplacedByNotice = false;
        bool didWarmAudio = false;
        bool listeningRound = false;
        std::optional<Cancellable> endTone;
        std::optional<Cancellable> resumeOtherAudio;
        Duration otherAudioResumeDelay = std::chrono::seconds(1);
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
