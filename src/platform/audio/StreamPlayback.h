#pragma once
// Output of audio that arrives while it plays: mono float buffers at a fixed rate queued on a
// player behind each other, each reported once it has been heard. An optional tap is told the
// player's output (silence between buffers included); `configurationChanged` tells that the
// outputs changed (a device plugged in or removed) and the output is no longer where it was.

#include "platform/PlatformChoice.h"

#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace zv {

// Told the player's output in blocks of at most 1024 samples, on the audio thread.
class StreamTap {
public:
    virtual ~StreamTap() = default;
    virtual void tapped(const float* samples, int count) = 0;
};

class StreamOutput : public QObject {
    Q_OBJECT
public:
    ~StreamOutput() override = default;

    // Starts the output device; may fail (no device, no sound server).
    virtual std::expected<void, QString> start() = 0;
    virtual bool isRunning() const = 0;
    // Queues `samples` behind what is queued; bufferHeard tells when they have been heard.
    // Buffers dropped by stopPlayer() or stop() are never reported.
    virtual void schedule(std::vector<float> samples) = 0;
    // Starts the player on what is queued and what comes.
    virtual void play() = 0;
    // Drops the queued buffers; the device keeps running.
    virtual void stopPlayer() = 0;
    // Stops the device.
    virtual void stop() = 0;

Q_SIGNALS:
    // The outputs changed; emitted on any thread: connect directly.
    void configurationChanged();
    // One scheduled buffer has been heard, in the order they were scheduled; emitted on any
    // thread (the audio thread): connect directly.
    void bufferHeard();
};

class StreamPlayback {
public:
    virtual ~StreamPlayback() = default;
    // A mono output at `sampleRate`, told to `tap` when one is given (the output shares it with
    // its audio thread).
    virtual std::unique_ptr<StreamOutput> makeOutput(int sampleRate, std::shared_ptr<StreamTap> tap) = 0;
};

// Real: a Qt Multimedia sink on the default output.
std::shared_ptr<StreamPlayback> makeStreamPlayback(PlatformChoice choice);

} // namespace zv
