#pragma once
// Opens the loudness-normalised player of a recording file.

#include "audio/NormalisedPlayback.h"

#include <QString>

#include <memory>

namespace zv {

class AudioFiles;
class AudioPlayback;

class PlaybackEngines {
public:
    virtual ~PlaybackEngines() = default;
    // The player of `path` (it reports its position on the main thread); none when nothing can be
    // played.
    virtual std::shared_ptr<NormalisedPlayback> open(const QString& path) = 0;
};

// Players on the platform's audio files and output, while the output is up: none before it comes
// up and none after it went.
class NormalisedPlaybackEngines final : public PlaybackEngines {
public:
    void start(std::shared_ptr<AudioFiles> files, std::shared_ptr<AudioPlayback> output);
    void stop();
    std::shared_ptr<NormalisedPlayback> open(const QString& path) override;

private:
    std::shared_ptr<AudioFiles> files_;
    std::shared_ptr<AudioPlayback> output_;
    bool open_ = false;
};

// For a player that shows no recording: it never opens a file.
class NoPlaybackEngine final : public PlaybackEngines {
public:
    std::shared_ptr<NormalisedPlayback> open(const QString&) override { return nullptr; }
};

} // namespace zv
