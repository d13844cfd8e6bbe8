#pragma once
// One float output through Qt Multimedia, shared by the playback of recordings and the stream
// output: a QAudioSink on a thread with a Qt event loop pulls samples from a source, and
// the outputs changing (QMediaDevices) is announced as `outputsChanged`. The Qt objects are
// created, used and deleted on that thread; the host may go while they are still in use there.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>

namespace zv {

class EventLoopQueue;

// What the output pulls from, on the sink thread.
class QtSinkSource {
public:
    virtual ~QtSinkSource() = default;
    // Fills `frames` interleaved frames at `out`; `bufferedFrames` is what the output still holds.
    virtual void pullFrames(float* out, std::int64_t frames, std::int64_t bufferedFrames) = 0;
};

class QtSinkHost final : public QObject {
    Q_OBJECT
public:
    explicit QtSinkHost(std::shared_ptr<EventLoopQueue> queue);
    ~QtSinkHost() override;
    QtSinkHost(const QtSinkHost&) = delete;
    QtSinkHost& operator=(const QtSinkHost&) = delete;

    // Opens the default output on first use and starts it, or resumes it when suspended. Waits at
    // most two seconds for the sink thread's answer. `bufferFrames` (when above 0) is how much the
    // output holds ahead, which is also how long a sample pulled now takes to be heard; otherwise
    // the sound server's default (about two seconds).
    std::expected<void, QString> start(int sampleRate, int channels, std::shared_ptr<QtSinkSource> source,
                                       int bufferFrames = 0);
    void suspend();
    void stop();

Q_SIGNALS:
    // On the sink thread, never once the host's destruction began: connect directly.
    void outputsChanged();

private:
    struct Objects;
    struct Announcer;
    std::shared_ptr<EventLoopQueue> queue_;
    std::shared_ptr<Objects> objects_;
    std::shared_ptr<Announcer> announcer_;
};

} // namespace zv
