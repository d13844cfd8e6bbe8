#pragma once
// Keeps every other program silent while it holds, without touching the output device: each
// stream another process plays gets a server-side mute, streams that start during the hold
// too, and releasing unmutes exactly those streams. The program's own tones and read-aloud keep
// playing.
//
// A server-side stream mute outlives this process, so the streams are recorded in the user
// defaults before they are muted and dropped from the record once confirmed unmuted; the next
// launch unmutes whatever a crashed run left silenced. Streams whose unmute fails are retried in
// the background, 3 s apart, at most five times per episode.
//
// The public API belongs to the main thread; all sound-server work runs in order on the serial
// queue "at.qelto.zelvan.zodi.fremdton-sperre". Every build, failure and release leaves one
// field record in the log and the diagnostic log.

#include "audio/OutputRoute.h"
#include "base/Clock.h"
#include "diagnostics/ZVDiag.h"
#include "platform/audio/SoundServer.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zv {

class UserDefaults;

class OtherAudioSilencer : public QObject {
public:
    static constexpr const char kRecordKey[] = "otherAudio.silencedStreams";
    static constexpr Duration kRetryDelay = std::chrono::seconds(3);
    static constexpr int kMaxRetries = 5;
    static constexpr Duration kWaitingReleaseBudget = std::chrono::seconds(2);

    enum class Result { Holding, Failed, Unwanted };
    struct Work;

    // `route` tells the output route for the records; it outlives the silencer.
    OtherAudioSilencer(UserDefaults& defaults, std::shared_ptr<SoundServer> server, const OutputRoute& route);
    ~OtherAudioSilencer() override;

    // Requests the hold. Ignored (completion dropped uncalled) while a request is active.
    // Otherwise the completion runs once on the main thread: true when every other program is
    // silenced, false when that failed; never when a later request or release overtook it.
    void hold(std::function<void(bool)> done);
    // Releases without waiting; nothing when no request is active.
    void release();
    // Releases and waits for the unmutes, at most 2 s; for the end of the process. Works even
    // without an active request once a hold was ever asked for, so a build in flight is undone.
    void releaseWaiting();
    // Once at start-up: unmutes the streams an earlier run recorded and never confirmed unmuted.
    void launchRestore();

    bool isActive() const { return active_; }
    // Runs `fn` on the queue after every job enqueued so far (tests look at the queue side).
    void afterQueued(std::function<void(bool holding, std::size_t silenced)> fn);

private:
    void deliver(int generation, Result result);
    void watchNewStreams(bool on);

    std::shared_ptr<Work> work_;
    const OutputRoute& route_;
    bool used_ = false;
    bool active_ = false;
    int generation_ = 0;
    std::function<void(bool)> waiting_;
    std::uint64_t watchId_ = 0;
};

} // namespace zv
