#include "audio/OtherProcessOutput.h"

namespace zv {

OtherProcessOutput otherProcessOutputState(const SoundResult<std::vector<SoundStream>>& streams,
                                           std::uint32_t outputDevice, qint64 ownPid) {
    if (!streams)
        return OtherProcessOutput::unknown;
    for (const SoundStream& s : *streams)
        if (s.device == outputDevice && !s.corked && (!s.pid || *s.pid != ownPid))
            return OtherProcessOutput::yes;
    return OtherProcessOutput::no;
}

void otherProcessOutputState(SoundServer& server, std::uint32_t outputDevice, Executor& on,
                             std::function<void(OtherProcessOutput)> done) {
    server.playingStreams(on, [outputDevice, ownPid = server.ownProcessId(),
                               done = std::move(done)](SoundResult<std::vector<SoundStream>> streams) {
        done(otherProcessOutputState(streams, outputDevice, ownPid));
    });
}

} // namespace zv
