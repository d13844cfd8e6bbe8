#pragma once
// Whether a program other than this one is playing to an output device. The other-audio control
// asks before it mutes the output: muting a device only this program plays to would silence
// nothing but our own tones.

#include "platform/audio/SoundServer.h"

#include <cstdint>
#include <functional>

namespace zv {

enum class OtherProcessOutput { no, yes, unknown };

// From the server's playing streams: yes when a stream of another process (a stream without a
// pid counts as another's) plays to `outputDevice` and is not paused; unknown when the streams
// could not be read; else no.
OtherProcessOutput otherProcessOutputState(const SoundResult<std::vector<SoundStream>>& streams,
                                           std::uint32_t outputDevice, qint64 ownPid);

// Asks the server; `done` runs once on `on`. Any thread.
void otherProcessOutputState(SoundServer& server, std::uint32_t outputDevice, Executor& on,
                             std::function<void(OtherProcessOutput)> done);

} // namespace zv
