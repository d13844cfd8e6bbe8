#pragma once
// Tones on QSoundEffect, which keeps the decoded sound ready for low-latency plays. The length
// comes from the WAV itself (the effect does not tell it).

#include "platform/audio/TonePlayer.h"

namespace zv {

class QtTonePlayback final : public TonePlayback {
public:
    std::unique_ptr<TonePlayer> load(const QString& path, float volume) override;
};

} // namespace zv
