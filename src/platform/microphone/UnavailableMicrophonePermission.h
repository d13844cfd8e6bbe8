#pragma once

#include "foundation/MainQueue.h"
#include "platform/microphone/MicrophonePermission.h"

namespace zv {

// No microphone can be granted: access is restricted and every request is refused.
class UnavailableMicrophonePermission final : public MicrophonePermission {
public:
    MicrophoneAuthorization status() const override { return MicrophoneAuthorization::restricted; }
    void requestAccess(Answer answer) override {
        MainQueue::instance().post([answer = std::move(answer)] {
            if (answer)
                answer(false);
        });
    }
};

} // namespace zv
