#pragma once
// A machine without sound output: no tone can be loaded, so dictations run without tones.

#include "platform/audio/TonePlayer.h"

namespace zv {

class UnavailableTonePlayback final : public TonePlayback {
public:
    std::unique_ptr<TonePlayer> load(const QString&, float) override { return nullptr; }
};

} // namespace zv
