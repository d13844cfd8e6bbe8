#pragma once
// A machine without a sound server: every request answers "unavailable" on the caller's
// executor, and nothing can be watched.

#include "platform/audio/SoundServer.h"

#include "foundation/Executor.h"

namespace zv {

class UnavailableSoundServer final : public SoundServer {
public:
    qint64 ownProcessId() const override { return 0; }
    void sinks(Executor& on, Answer<SoundSinks> done) override { refuse(on, std::move(done)); }
    void setSinkMute(std::uint32_t, bool, Executor& on, Done done) override { refuse(on, std::move(done)); }
    void setSinkVolume(std::uint32_t, double, Executor& on, Done done) override {
        refuse(on, std::move(done));
    }
    void sources(Executor& on, Answer<std::vector<SoundSource>> done) override {
        refuse(on, std::move(done));
    }
    void playingStreams(Executor& on, Answer<std::vector<SoundStream>> done) override {
        refuse(on, std::move(done));
    }
    void setStreamMute(std::uint32_t, bool, Executor& on, Done done) override { refuse(on, std::move(done)); }
    void recordingStreams(Executor& on, Answer<std::vector<SoundStream>> done) override {
        refuse(on, std::move(done));
    }
    std::uint64_t watch(Watch) override { return 0; }
    void unwatch(std::uint64_t) override {}

private:
    template <class F> static void refuse(Executor& on, F done) {
        if (!done)
            return;
        on.post([done = std::move(done)] { done(std::unexpected(SoundServerError::Unavailable)); });
    }
};

} // namespace zv
