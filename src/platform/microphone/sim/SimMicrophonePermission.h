#pragma once

#include "platform/microphone/MicrophonePermission.h"

#include <vector>

namespace zv::sim {

// A scripted permission: any status, and a prompt that stays open until the test answers it.
// Requests while the answer is already known are answered at once (as the real prompt is shown
// only once); requests while the prompt is open wait for the same answer.
class SimMicrophonePermission final : public MicrophonePermission {
public:
    MicrophoneAuthorization status() const override { return status_; }
    void requestAccess(std::function<void(bool granted)> answer) override;

    void setStatus(MicrophoneAuthorization status) { status_ = status; }
    // How often a prompt was shown, and whether one is open now.
    int promptsShown() const { return promptsShown_; }
    bool promptOpen() const { return !waiting_.empty(); }
    // The user's answer to the open prompt: the status becomes authorised or denied and every
    // waiting request hears it on the main queue.
    void answerPrompt(bool granted);

private:
    MicrophoneAuthorization status_ = MicrophoneAuthorization::authorized;
    int promptsShown_ = 0;
    std::vector<std::function<void(bool)>> waiting_;
};

} // namespace zv::sim
