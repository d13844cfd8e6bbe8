#include "platform/audio/sim/SimSoundServer.h"

#include "foundation/MainQueue.h"

#include <algorithm>

namespace zv::sim {

template <class T>
bool SimSoundServer::begin(Op op, Executor& on, Answer<T>& done, std::shared_ptr<SoundCall<T>>& call) {
    call = SoundCall<T>::start(on, std::move(done));
    ++calls_[op];
    if (hung_)
        return false; // the timer alone completes it
    if (auto it = failures_.find(op); it != failures_.end()) {
        call->finish(std::unexpected(it->second));
        return false;
    }
    return true;
}

qint64 SimSoundServer::ownProcessId() const {
    std::lock_guard lock(mutex_);
    return ownPid_;
}

void SimSoundServer::sinks(Executor& on, Answer<SoundSinks> done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<SoundSinks>> call;
    if (begin(Op::Sinks, on, done, call))
        call->finish(sinks_);
}

void SimSoundServer::setSinkMute(std::uint32_t index, bool muted, Executor& on, Done done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<void>> call;
    if (!begin(Op::SetSinkMute, on, done, call))
        return;
    if (auto it = sinkMuteFailures_.find(index); it != sinkMuteFailures_.end())
        return call->finish(std::unexpected(it->second));
    for (SoundSink& sink : sinks_.sinks) {
        if (sink.index == index) {
            const bool changed = sink.muted != muted;
            sink.muted = muted;
            call->finish({});
            if (changed)
                notify(Watch::Sinks);
            return;
        }
    }
    call->finish(std::unexpected(SoundServerError::NoSuchEntity));
}

void SimSoundServer::setSinkVolume(std::uint32_t index, double volume, Executor& on, Done done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<void>> call;
    if (!begin(Op::SetSinkVolume, on, done, call))
        return;
    if (!sinks_.find(index))
        return call->finish(std::unexpected(SoundServerError::NoSuchEntity));
    volumes_[index] = volume;
    call->finish({});
}

void SimSoundServer::sources(Executor& on, Answer<std::vector<SoundSource>> done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<std::vector<SoundSource>>> call;
    if (begin(Op::Sources, on, done, call))
        call->finish(sources_);
}

void SimSoundServer::playingStreams(Executor& on, Answer<std::vector<SoundStream>> done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<std::vector<SoundStream>>> call;
    if (begin(Op::PlayingStreams, on, done, call))
        call->finish(playing_);
}

void SimSoundServer::setStreamMute(std::uint32_t index, bool muted, Executor& on, Done done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<void>> call;
    if (!begin(Op::SetStreamMute, on, done, call))
        return;
    if (auto it = streamMuteFailures_.find(index); it != streamMuteFailures_.end())
        return call->finish(std::unexpected(it->second));
    for (SoundStream& s : playing_) {
        if (s.index == index) {
            s.muted = muted;
            return call->finish({});
        }
    }
    call->finish(std::unexpected(SoundServerError::NoSuchEntity));
}

void SimSoundServer::recordingStreams(Executor& on, Answer<std::vector<SoundStream>> done) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<SoundCall<std::vector<SoundStream>>> call;
    if (begin(Op::RecordingStreams, on, done, call))
        call->finish(recording_);
}

std::uint64_t SimSoundServer::watch(Watch what) {
    std::lock_guard lock(mutex_);
    if (watchRefused_)
        return 0;
    const std::uint64_t id = nextWatch_++;
    watchers_[id] = what;
    return id;
}

void SimSoundServer::unwatch(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    watchers_.erase(id);
}

bool SimSoundServer::isWatched(Watch what) const {
    return std::ranges::any_of(watchers_, [what](const auto& entry) { return entry.second == what; });
}

void SimSoundServer::notify(Watch what) {
    if (!isWatched(what))
        return;
    // Delivered like the server's events: later, on the main thread, unless unwatched by then.
    MainQueue::instance().post([self = std::weak_ptr<SoundServer>(weak_from_this()), what] {
        auto server = std::static_pointer_cast<SimSoundServer>(self.lock());
        if (!server)
            return;
        {
            std::lock_guard lock(server->mutex_);
            if (!server->isWatched(what))
                return;
        }
        Q_EMIT server->changed(what);
    });
}

void SimSoundServer::setOwnProcessId(qint64 pid) {
    std::lock_guard lock(mutex_);
    ownPid_ = pid;
}

void SimSoundServer::putSink(const SoundSink& sink) {
    std::lock_guard lock(mutex_);
    for (SoundSink& s : sinks_.sinks) {
        if (s.index == sink.index) {
            s = sink;
            notify(Watch::Sinks);
            return;
        }
    }
    sinks_.sinks.push_back(sink);
    notify(Watch::Sinks);
}

void SimSoundServer::removeSink(std::uint32_t index) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_.sinks, [&](const SoundSink& s) { return s.index == index; });
    notify(Watch::Sinks);
}

void SimSoundServer::setDefaultSink(std::optional<std::uint32_t> index) {
    std::lock_guard lock(mutex_);
    sinks_.defaultSink = index;
    notify(Watch::Sinks);
}

std::optional<SoundSink> SimSoundServer::sink(std::uint32_t index) const {
    std::lock_guard lock(mutex_);
    if (const SoundSink* s = sinks_.find(index))
        return *s;
    return std::nullopt;
}

void SimSoundServer::setSinkMuted(std::uint32_t index, bool muted) {
    std::lock_guard lock(mutex_);
    for (SoundSink& s : sinks_.sinks)
        if (s.index == index)
            s.muted = muted;
    notify(Watch::Sinks);
}

std::optional<double> SimSoundServer::sinkVolume(std::uint32_t index) const {
    std::lock_guard lock(mutex_);
    if (auto it = volumes_.find(index); it != volumes_.end())
        return it->second;
    return std::nullopt;
}

void SimSoundServer::putSource(const SoundSource& source) {
    std::lock_guard lock(mutex_);
    for (SoundSource& s : sources_) {
        if (s.index == source.index) {
            s = source;
            return;
        }
    }
    sources_.push_back(source);
}

void SimSoundServer::putPlayingStream(const SoundStream& stream) {
    std::lock_guard lock(mutex_);
    bool found = false;
    for (SoundStream& s : playing_) {
        if (s.index == stream.index) {
            s = stream;
            found = true;
        }
    }
    if (!found)
        playing_.push_back(stream);
    notify(Watch::PlayingStreams);
}

void SimSoundServer::removePlayingStream(std::uint32_t index) {
    std::lock_guard lock(mutex_);
    std::erase_if(playing_, [&](const SoundStream& s) { return s.index == index; });
    notify(Watch::PlayingStreams);
}

std::optional<SoundStream> SimSoundServer::playingStream(std::uint32_t index) const {
    std::lock_guard lock(mutex_);
    for (const SoundStream& s : playing_)
        if (s.index == index)
            return s;
    return std::nullopt;
}

void SimSoundServer::putRecordingStream(const SoundStream& stream) {
    std::lock_guard lock(mutex_);
    for (SoundStream& s : recording_) {
        if (s.index == stream.index) {
            s = stream;
            return;
        }
    }
    recording_.push_back(stream);
}

void SimSoundServer::removeRecordingStream(std::uint32_t index) {
    std::lock_guard lock(mutex_);
    std::erase_if(recording_, [&](const SoundStream& s) { return s.index == index; });
}

void SimSoundServer::setFailure(Op op, std::optional<SoundServerError> error) {
    std::lock_guard lock(mutex_);
    if (error)
        failures_[op] = *error;
    else
        failures_.erase(op);
}

void SimSoundServer::setSinkMuteFailure(std::uint32_t sink, std::optional<SoundServerError> error) {
    std::lock_guard lock(mutex_);
    if (error)
        sinkMuteFailures_[sink] = *error;
    else
        sinkMuteFailures_.erase(sink);
}

void SimSoundServer::setStreamMuteFailure(std::uint32_t stream, std::optional<SoundServerError> error) {
    std::lock_guard lock(mutex_);
    if (error)
        streamMuteFailures_[stream] = *error;
    else
        streamMuteFailures_.erase(stream);
}

void SimSoundServer::setHung(bool hung) {
    std::lock_guard lock(mutex_);
    hung_ = hung;
}

void SimSoundServer::setWatchRefused(bool refused) {
    std::lock_guard lock(mutex_);
    watchRefused_ = refused;
}

std::size_t SimSoundServer::watcherCount() const {
    std::lock_guard lock(mutex_);
    return watchers_.size();
}

int SimSoundServer::callCount(Op op) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

} // namespace zv::sim
