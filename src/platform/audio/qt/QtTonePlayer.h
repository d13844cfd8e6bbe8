#pragma once
// Tones through one Qt Multimedia output that they share: each WAV is decoded once into mono
// samples at the output's rate, and a play mixes it in from its start. The output pulls its
// samples and never comes to an end (silence follows the tones); it is suspended once nothing has
// sounded for a while and resumed by the next play. Qt's own sound effect ends its output at the
// end of every sound, and on PulseAudio a late end of that output's stream can leave the output
// reading a stream that is gone, which aborts the program.

#include "platform/audio/TonePlayer.h"

#include <memory>
#include <vector>

namespace zv {

namespace detail_QtTonePlayer {
class Mixer;
// The samples of a PCM or float WAV as mono floats at `rate` (channels averaged, resampled
// linearly); empty when the bytes are no such file.
std::vector<float> decodeMono(const QByteArray& wav, int rate);
} // namespace detail_QtTonePlayer

class QtTonePlayback final : public TonePlayback {
public:
    QtTonePlayback();
    ~QtTonePlayback() override;
    std::unique_ptr<TonePlayer> load(const QString& path, float volume) override;

private:
    std::shared_ptr<detail_QtTonePlayer::Mixer> mixer_;
};

} // namespace zv
