#pragma once
// Playback through Qt Multimedia: the sink host pulls float samples from the queued segments of
// the recording, with the gain applied.

#include "platform/audio/AudioPlayback.h"
#include "platform/audio/qt/QtSinkHost.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace zv {

// What the graph's queue and the sink's thread share: the queued segments, the player's state and
// the counts from which the player's time follows.
class PlaybackPullSource final : public QtSinkSource {
public:
    PlaybackPullSource(std::unique_ptr<AudioFileReader> reader, float gainDb);

    AudioFileFormat format() const { return format_; }
    float linearGain() const { return gain_; }

    void schedule(std::int64_t startFrame, std::uint32_t frameCount);
    void setPlaying(bool playing);
    void clear();
    // Fills `frames` interleaved frames: queued audio times the gain while playing, else silence.
    void pull(float* out, std::int64_t frames);
    // Frames the output still holds, as last seen on the sink's thread.
    void setBufferedFrames(std::int64_t frames) { buffered_.store(frames); }
    std::optional<std::int64_t> sampleTime() const;
    void pullFrames(float* out, std::int64_t frames, std::int64_t bufferedFrames) override {
        setBufferedFrames(bufferedFrames);
        pull(out, frames);
    }

private:
    std::unique_ptr<AudioFileReader> reader_;
    AudioFileFormat format_;
    float gain_;
    mutable std::mutex mutex_;
    std::deque<std::pair<std::int64_t, std::int64_t>> segments_; // (next frame, frames left)
    bool playing_ = false;
    std::int64_t fed_ = 0;     // frames handed to the output since play, silence included
    std::int64_t realFed_ = 0; // of them, frames of the recording
    std::atomic<std::int64_t> buffered_{0};
};

class EventLoopQueue;

class QtAudioPlayback final : public AudioPlayback {
public:
    // The sinks live on a thread of their own with a Qt event loop, out of the main thread's way.
    QtAudioPlayback();
    ~QtAudioPlayback() override;

    std::unique_ptr<AudioPlaybackGraph> makeGraph(std::unique_ptr<AudioFileReader> source,
                                                  float gainDb) override;

private:
    std::shared_ptr<EventLoopQueue> sinkQueue_;
};

} // namespace zv
