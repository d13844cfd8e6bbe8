#pragma once

#include "platform/microphone/MicrophonePermission.h"

#include <QObject>

namespace zv::sim {

// A scripted permission: any status, and a prompt that stays open until the test answers it.
// Requests while the answer is already known are answered at once (as the real prompt is shown
// only once); requests while the prompt is open wait for the same answer.
class SimMicrophonePermission final : public QObject, public MicrophonePermission {
    Q_OBJECT
public:
    MicrophoneAuthorization status() const override { return status_; }
    void requestAccess(Answer answer) override;

    void setStatus(MicrophoneAuthorization status) { status_ = status; }
    // How often a prompt was shown, and whether one is open now.
    int promptsShown() const { return promptsShown_; }
    bool promptOpen() const { return promptOpen_; }
    // The user's answer to the open prompt: the status becomes authorised or denied and every
    // waiting request hears it on the main queue.
    void answerPrompt(bool granted);

private:
    MicrophoneAuthorization status_ = MicrophoneAuthorization::authorized;
    int promptsShown_ = 0;
    bool promptOpen_ = false;

Q_SIGNALS:
    // The open prompt was answered; each request that waits for it hears the answer.
    void promptAnswered(bool granted);
};

} // namespace zv::sim
