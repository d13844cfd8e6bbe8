#pragma once
// The sound server's own controls: output devices and their mute, the streams other programs
// play, and who records from a microphone. Every call is asynchronous: its completion runs once
// on the executor the caller names, with the server's answer or with `TimedOut` when the server
// did not answer within the call's bound (a scheduler timer). Nothing here blocks.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/Executor.h"
#include "platform/PlatformChoice.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

enum class SoundServerError {
    Unavailable,  // no connection to a sound server
    Failed,       // the server refused the request
    NoSuchEntity, // the device or stream is gone
    TimedOut,     // no answer within the call's bound
};
QString toText(SoundServerError error);

template <class T> using SoundResult = std::expected<T, SoundServerError>;

// How a device is attached, as far as the server tells.
enum class SoundTransport { Wireless, Wired, Unknown };

struct SoundSink {
    std::uint32_t index = 0;
    QString name; // the device's stable identifier; may be empty
    bool muted = false;
    bool running = false; // some client is playing to it now
    SoundTransport transport = SoundTransport::Unknown;
    bool operator==(const SoundSink&) const = default;
};

struct SoundSinks {
    std::optional<std::uint32_t> defaultSink; // index of the default output
    std::vector<SoundSink> sinks;
    // By name; an empty name finds nothing (a device without a name has no identity to look up).
    const SoundSink* find(const QString& name) const;
    const SoundSink* find(std::uint32_t index) const;
    const SoundSink* defaultDevice() const { return defaultSink ? find(*defaultSink) : nullptr; }
};

// A microphone (never the monitor of an output).
struct SoundSource {
    std::uint32_t index = 0;
    QString name;
    bool running = false;
    bool operator==(const SoundSource&) const = default;
};

// A stream of some program: one it plays (to a sink) or one it records (from a source).
struct SoundStream {
    std::uint32_t index = 0;
    std::uint32_t device = 0; // index of the sink or source
    std::optional<qint64> pid;
    QString appName; // as the program calls itself; may be empty
    QString binary;  // the program's executable name; may be empty
    bool muted = false;
    bool corked = false; // paused by its program
    bool operator==(const SoundStream&) const = default;
};

class SoundServer : public QObject, public std::enable_shared_from_this<SoundServer> {
    Q_OBJECT
public:
    using Done = std::function<void(SoundResult<void>)>;
    template <class T> using Answer = std::function<void(SoundResult<T>)>;

    // How long a call may take before it completes with TimedOut.
    static constexpr Duration kCallBound = std::chrono::seconds(3);

    ~SoundServer() override = default;

    // This process as the server would name it in a stream's pid.
    virtual qint64 ownProcessId() const = 0;

    virtual void sinks(Executor& on, Answer<SoundSinks> done) = 0;
    // Sinks are addressed by index: a device need not have a name to be muted.
    virtual void setSinkMute(std::uint32_t sink, bool muted, Executor& on, Done done) = 0;
    // `volume` is the linear scalar 0…1 of every channel.
    virtual void setSinkVolume(std::uint32_t sink, double volume, Executor& on, Done done) = 0;
    virtual void sources(Executor& on, Answer<std::vector<SoundSource>> done) = 0;
    virtual void playingStreams(Executor& on, Answer<std::vector<SoundStream>> done) = 0;
    virtual void setStreamMute(std::uint32_t stream, bool muted, Executor& on, Done done) = 0;
    // Streams recording from a microphone (monitors of outputs left out).
    virtual void recordingStreams(Executor& on, Answer<std::vector<SoundStream>> done) = 0;

    enum class Watch { Sinks, PlayingStreams };
    // Starts watching devices (or playing streams): while any watch of that kind stands, `changed`
    // is emitted on the main thread whenever they come, go or change. Answers a non-zero watch id,
    // or 0 when the server cannot be watched.
    virtual std::uint64_t watch(Watch what) = 0;
    virtual void unwatch(std::uint64_t id) = 0;

Q_SIGNALS:
    void changed(zv::SoundServer::Watch what);
};

std::shared_ptr<SoundServer> makeSoundServer(PlatformChoice choice);

// One call's completion: runs at most once, on its executor, with the first of the answer and
// the time-out. Backends create it when the call starts and finish it from any thread.
template <class T> class SoundCall : public std::enable_shared_from_this<SoundCall<T>> {
public:
    static std::shared_ptr<SoundCall> start(Executor& on, SoundServer::Answer<T> done,
                                            Duration bound = SoundServer::kCallBound);
    void finish(SoundResult<T> result);

private:
    SoundCall(Executor& on, SoundServer::Answer<T> done)
        : executor_(on.weak_from_this()), done_(std::move(done)) {}
    std::weak_ptr<Executor> executor_;
    std::mutex mutex_;
    SoundServer::Answer<T> done_;
    Cancellable timer_;
};

Cancellable startSoundCallTimer(Executor& on, Duration bound, Job expire);

template <class T>
std::shared_ptr<SoundCall<T>> SoundCall<T>::start(Executor& on, SoundServer::Answer<T> done, Duration bound) {
    std::shared_ptr<SoundCall> call(new SoundCall(on, std::move(done)));
    // The timer keeps the call alive: a backend that loses its request still completes it.
    Cancellable timer =
        startSoundCallTimer(on, bound, [call] { call->finish(std::unexpected(SoundServerError::TimedOut)); });
    std::lock_guard lock(call->mutex_);
    call->timer_ = timer;
    return call;
}

template <class T> void SoundCall<T>::finish(SoundResult<T> result) {
    SoundServer::Answer<T> fn;
    {
        std::lock_guard lock(mutex_);
        fn = std::exchange(done_, nullptr);
        timer_.cancel();
    }
    if (!fn)
        return;
    auto executor = executor_.lock();
    if (!executor)
        return;
    // Always posted, never inline: a caller's state is settled before its completion runs.
    executor->post([fn = std::move(fn), result = std::move(result)]() mutable { fn(std::move(result)); });
}

} // namespace zv
