#include "audio/PlaybackEngines.h"

namespace zv {

void NormalisedPlaybackEngines::start(std::shared_ptr<AudioFiles> files,
                                      std::shared_ptr<AudioPlayback> output) {
    files_ = std::move(files);
    output_ = std::move(output);
    open_ = true;
}

void NormalisedPlaybackEngines::stop() {
    open_ = false;
}

std::shared_ptr<NormalisedPlayback> NormalisedPlaybackEngines::open(const QString& path) {
    if (!open_)
        return nullptr;
    return NormalisedPlayback::create(path, files_, output_);
}

} // namespace zv
