#pragma once
// In-process sound server for tests and demos. Devices and streams are plain lists a test edits;
// a call answers from the lists (posted, never inline), fails with a set error, or never answers
// while the server is hung, so its caller meets the call's time-out. Safe from any thread.

#include "platform/audio/SoundServer.h"

#include <map>
#include <set>

namespace zv::sim {

class SimSoundServer final : public SoundServer {
public:
    enum class Op {
        Sinks,
        SetSinkMute,
        SetSinkVolume,
        Sources,
        PlayingStreams,
        SetStreamMute,
        RecordingStreams
    };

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

    // --- the simulated world ---
    void setOwnProcessId(qint64 pid);
    // Adds or replaces (by index) a sink; notifies sink watchers.
    void putSink(const SoundSink& sink);
    void removeSink(std::uint32_t index);
    void setDefaultSink(std::optional<std::uint32_t> index);
    // The sink as the server has it now (a device re-muting itself edits it).
    std::optional<SoundSink> sink(std::uint32_t index) const;
    void setSinkMuted(std::uint32_t index, bool muted);
    std::optional<double> sinkVolume(std::uint32_t index) const;

    void putSource(const SoundSource& source);
    // Adds or replaces (by index) a playing stream; notifies stream watchers.
    void putPlayingStream(const SoundStream& stream);
    void removePlayingStream(std::uint32_t index);
    std::optional<SoundStream> playingStream(std::uint32_t index) const;
    void putRecordingStream(const SoundStream& stream);
    void removeRecordingStream(std::uint32_t index);

    // Every call of `op` fails with `error` until cleared (nullopt).
    void setFailure(Op op, std::optional<SoundServerError> error);
    // Mute writes to this sink (or stream) fail with `error` until cleared.
    void setSinkMuteFailure(std::uint32_t sink, std::optional<SoundServerError> error);
    void setStreamMuteFailure(std::uint32_t stream, std::optional<SoundServerError> error);
    // While hung, no call answers; calls made meanwhile time out.
    void setHung(bool hung);
    void setWatchRefused(bool refused);
    std::size_t watcherCount() const;
    int callCount(Op op) const;

private:
    template <class T> bool begin(Op op, Executor& on, Answer<T>& done, std::shared_ptr<SoundCall<T>>& call);
    void notify(Watch what);
    // Caller holds the mutex.
    bool isWatched(Watch what) const;

    mutable std::recursive_mutex mutex_;
    qint64 ownPid_ = 4242;
    SoundSinks sinks_;
    std::map<std::uint32_t, double> volumes_;
    std::vector<SoundSource> sources_;
    std::vector<SoundStream> playing_;
    std::vector<SoundStream> recording_;
    std::map<Op, SoundServerError> failures_;
    std::map<std::uint32_t, SoundServerError> sinkMuteFailures_;
    std::map<std::uint32_t, SoundServerError> streamMuteFailures_;
    std::map<Op, int> calls_;
    bool hung_ = false;
    bool watchRefused_ = false;
    std::uint64_t nextWatch_ = 1;
    std::map<std::uint64_t, Watch> watchers_;
};

} // namespace zv::sim
