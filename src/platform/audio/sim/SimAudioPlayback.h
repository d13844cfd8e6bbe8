#pragma once
// Playback on virtual time: a running, playing graph renders its queued segments at the
// recording's sample rate as the scheduler's uptime moves. Tests make a start fail, change the
// output configuration, and read what the graphs were given.

#include "platform/audio/AudioPlayback.h"

#include <mutex>
#include <vector>

namespace zv::sim {

class SimAudioPlaybackGraph;

class SimAudioPlayback final : public AudioPlayback, public std::enable_shared_from_this<SimAudioPlayback> {
public:
    std::unique_ptr<AudioPlaybackGraph> makeGraph(std::unique_ptr<AudioFileReader> source,
                                                  float gainDb) override;

    // Starts fail with `error` until cleared.
    void setStartFailure(std::optional<QString> error);
    // The outputs changed: every live graph is told.
    void changeConfiguration();

    struct GraphInfo {
        float gainDb = 0;
        bool running = false;
        bool playing = false;
        std::vector<std::pair<std::int64_t, std::uint32_t>> segments;
    };
    int liveGraphs() const;
    int graphsMade() const;
    // The newest live graph, if any.
    std::optional<GraphInfo> lastGraph() const;

private:
    friend class SimAudioPlaybackGraph;
    mutable std::mutex mutex_;
    std::optional<QString> startFailure_;
    std::vector<SimAudioPlaybackGraph*> live_;
    int made_ = 0;
};

} // namespace zv::sim
