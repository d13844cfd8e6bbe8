#pragma once
// The sound server through libpulse. One threaded main loop and one context, connected on the
// first call (and again after the server went away); answers leave the loop thread through the
// caller's executor, so no caller ever waits on the server.

#include "platform/audio/SoundServer.h"

#include <map>
#include <set>

struct pa_threaded_mainloop;
struct pa_context;

namespace zv {

namespace detail_PulseSoundServer {
struct Pending;
}

class PulseSoundServer final : public SoundServer {
public:
    static std::shared_ptr<PulseSoundServer> create();
    ~PulseSoundServer() override;

    qint64 ownProcessId() const override;
    void sinks(Executor& on, Answer<SoundSinks> done) override;
    void setSinkMute(std::uint32_t sink, bool muted, Executor& on, Done done) override;
    void setSinkVolume(std::uint32_t sink, double volume, Executor& on, Done done) override;
    void sources(Executor& on, Answer<std::vector<SoundSource>> done) override;
    void playingStreams(Executor& on, Answer<std::vector<SoundStream>> done) override;
    void setStreamMute(std::uint32_t stream, bool muted, Executor& on, Done done) override;
    void recordingStreams(Executor& on, Answer<std::vector<SoundStream>> done) override;
    std::uint64_t watch(Watch what) override;
    void unwatch(std::uint64_t id) override;

    // Loop-thread plumbing, public for the C callbacks.
    using ContextJob = std::function<void(pa_context*)>; // nullptr: no connection
    void onContextState();
    void onServerEvent(int facility);
    bool isWatched(Watch what) const;

private:
    PulseSoundServer();
    // Runs `job` on the loop thread with a ready context (connecting first when needed).
    void run(ContextJob job);
    void connectLocked();
    void dropContextLocked();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;                    // loop lock
    std::vector<ContextJob> pending_;                  // loop lock
    std::set<detail_PulseSoundServer::Pending*> live_; // loop lock: requests the server has not answered

    mutable std::mutex watchMutex_;
    std::uint64_t nextWatch_ = 1;
    std::map<std::uint64_t, Watch> watchers_;
};

} // namespace zv
