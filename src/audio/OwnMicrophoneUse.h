#pragma once
// Whether this program records from a microphone right now: a watch that cannot tell our own
// recording from another program's asks it before each look.

namespace zv {

class OwnMicrophoneUse {
public:
    virtual ~OwnMicrophoneUse() = default;
    virtual bool recordsNow() const = 0;
};

} // namespace zv
