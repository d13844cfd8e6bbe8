#pragma once

#include "foundation/MainQueue.h"
#include "platform/microphone/MicrophonePermission.h"

namespace zv {

// The desktop grants every program of the user the microphone (the sound server decides which
// sources exist, not who may open them), so access is always authorised and nobody is asked.
class LinuxMicrophonePermission final : public MicrophonePermission {
public:
    MicrophoneAuthorization status() const override { return MicrophoneAuthorization::authorized; }
    void requestAccess(Answer answer) override {
        MainQueue::instance().post([answer = std::move(answer)] {
            if (answer)
                answer(true);
        });
    }
};

} // namespace zv
