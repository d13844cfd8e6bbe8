#pragma once
// Stream output through Qt Multimedia: the sink host pulls float samples from the queued buffers
// (silence when none is queued or the player is stopped). A buffer counts as heard once the sink has played
// past its last sample.

#include "platform/audio/StreamPlayback.h"
#include "platform/audio/qt/QtSinkHost.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <mutex>

namespace zv {

class EventLoopQueue;

// What the output's owner and the sink's thread share.
class StreamPullSource : public QObject, public QtSinkSource {
    Q_OBJECT
public:
    explicit StreamPullSource(std::shared_ptr<StreamTap> tap) : tap_(std::move(tap)) {}

    void schedule(std::vector<float> samples);
    void setPlaying(bool playing);
    void clear();
    // Fills `frames` samples; runs the tap on them while playing and reports the buffers heard.
    void pull(float* out, std::int64_t frames);
    void setBufferedFrames(std::int64_t frames) { buffered_.store(frames); }
    void pullFrames(float* out, std::int64_t frames, std::int64_t bufferedFrames) override {
        setBufferedFrames(bufferedFrames);
        pull(out, frames);
    }

private:
    struct Buffer {
        std::vector<float> samples;
        std::size_t next = 0;
    };
    std::shared_ptr<StreamTap> tap_;
    std::mutex mutex_;
    std::deque<Buffer> queued_;
    // The output positions at which the last sample of each buffer fed whole was fed.
    std::deque<std::int64_t> fed_;
    bool playing_ = false;
    std::int64_t position_ = 0;
    std::atomic<std::int64_t> buffered_{0};

Q_SIGNALS:
    // One buffer has been heard (the sink's thread).
    void heard();
};

class QtStreamPlayback final : public StreamPlayback {
public:
    QtStreamPlayback();
    ~QtStreamPlayback() override;

    std::unique_ptr<StreamOutput> makeOutput(int sampleRate, std::shared_ptr<StreamTap> tap) override;

private:
    std::shared_ptr<EventLoopQueue> sinkQueue_;
};

} // namespace zv
