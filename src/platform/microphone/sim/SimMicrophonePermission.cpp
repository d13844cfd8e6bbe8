#include "platform/microphone/sim/SimMicrophonePermission.h"

#include "foundation/MainQueue.h"

namespace zv::sim {

void SimMicrophonePermission::requestAccess(Answer answer) {
    if (status_ != MicrophoneAuthorization::notDetermined) {
        const bool granted = status_ == MicrophoneAuthorization::authorized;
        MainQueue::instance().post([answer = std::move(answer), granted] {
            if (answer)
                answer(granted);
        });
        return;
    }
    if (!promptOpen_)
        ++promptsShown_;
    promptOpen_ = true;
    connect(
        this, &SimMicrophonePermission::promptAnswered, this,
        [answer = std::move(answer)](bool granted) {
            MainQueue::instance().post([answer, granted] {
                if (answer)
                    answer(granted);
            });
        },
        Qt::SingleShotConnection);
}

void SimMicrophonePermission::answerPrompt(bool granted) {
    if (!promptOpen_)
        return;
    status_ = granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
    promptOpen_ = false;
    Q_EMIT promptAnswered(granted);
}

} // namespace zv::sim
