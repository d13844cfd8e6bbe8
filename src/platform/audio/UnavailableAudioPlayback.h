#pragma once
// A machine without sound output: a playback graph can be made but never starts.

#include "platform/audio/AudioPlayback.h"

namespace zv {

class UnavailableAudioPlaybackGraph final : public AudioPlaybackGraph {
public:
    std::expected<void, QString> start() override {
        return std::unexpected(QStringLiteral("Kein Audioausgang verfügbar"));
    }
    bool isRunning() const override { return false; }
    void pause() override {}
    void stop() override {}
    void scheduleSegment(std::int64_t, std::uint32_t) override {}
    void play() override {}
    void stopPlayer() override {}
    std::optional<std::int64_t> playerSampleTime() const override { return std::nullopt; }
};

class UnavailableAudioPlayback final : public AudioPlayback {
public:
    std::unique_ptr<AudioPlaybackGraph> makeGraph(std::unique_ptr<AudioFileReader>, float) override {
        return std::make_unique<UnavailableAudioPlaybackGraph>();
    }
};

} // namespace zv
