#pragma once
// The update controller's three install questions, answered from the live objects at the moment
// of the question; an object that is gone answers as its probe below says.

#include "session/DictationSession.h"
#include "shell/UpdaterController.h"

#include <optional>

namespace zv {

// What the gates read of the live objects.
class UpdateGateInputs {
public:
    virtual ~UpdateGateInputs() = default;
    // The dictation session's phase and its recordings still being closed; none once it is gone.
    virtual std::optional<DictationSession::Phase> dictationPhase() const = 0;
    virtual std::optional<int> pendingRecordingClosures() const = 0;
    // Whether the dictation pipeline still exists, and its own busy answers. None: the
    // controller gave no answer, which counts as busy: nothing installs on a guess.
    virtual bool controllerAlive() const = 0;
    virtual std::optional<bool> hasPendingHistoryOrDelivery() const = 0;
    virtual std::optional<bool> hasUnfinishedWork() const = 0;
    virtual std::optional<bool> blocksAutomaticInstall() const = 0;
    // The session store's redemption of a sign-in and the history's pending writes; none once gone.
    virtual std::optional<bool> isRedeeming() const = 0;
    virtual std::optional<bool> historyHasPendingWork() const = 0;
    // Agent mode: open work of the loop, a voice stream or a spoken utterance of the read-aloud.
    virtual bool hasOpenAgentWork() const = 0;
    virtual bool readAloudActive() const = 0;
};

namespace UpdateGates {
bool isSafeToInstall(const UpdateGateInputs& in);
bool isDictationDeliveryComplete(const UpdateGateInputs& in);
bool isSafeToAutomaticallyInstall(const UpdateGateInputs& in);
} // namespace UpdateGates

// The three answers above on `inputs`, which outlive this object.
class UpdateGateAnswers final : public UpdateSafetyGates {
public:
    explicit UpdateGateAnswers(const UpdateGateInputs& inputs) : inputs_(inputs) {}

    bool isSafeToAutomaticallyInstall() const override;
    bool isSafeToInstall() const override;
    bool isDictationDeliveryComplete() const override;

private:
    const UpdateGateInputs& inputs_;
};

} // namespace zv
