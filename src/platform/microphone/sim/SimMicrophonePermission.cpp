#include "platform/microphone/sim/SimMicrophonePermission.h"

#include "foundation/MainQueue.h"

namespace zv::sim {

void SimMicrophonePermission::requestAccess(std::function<void(bool granted)> answer) {
    if (status_ != MicrophoneAuthorization::notDetermined) {
        const bool granted = status_ == MicrophoneAuthorization::authorized;
        MainQueue::instance().post([answer = std::move(answer), granted] {
            if (answer)
                answer(granted);
        });
        return;
    }
    if (waiting_.empty())
        ++promptsShown_;
    waiting_.push_back(std::move(answer));
}

void SimMicrophonePermission::answerPrompt(bool granted) {
    if (waiting_.empty())
        return;
    status_ = granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
    for (auto& answer : std::exchange(waiting_, {}))
        MainQueue::instance().post([answer = std::move(answer), granted] {
            if (answer)
                answer(granted);
        });
}

} // namespace zv::sim
