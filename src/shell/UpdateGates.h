#pragma once
// The three questions the update controller asks before it installs: may a user-requested install
// start, has every dictation delivered its text, and may an install start that nobody asked for.
// Each answer is read from the live objects at the moment of the question; an object that is gone
// answers as its probe below says.

#include "session/DictationSession.h"

#include <functional>
#include <optional>

namespace zv {

class UpdaterController;

struct UpdateGateInputs {
    // The dictation session's phase and its recordings still being closed; none once it is gone.
    std::function<std::optional<DictationSession::Phase>()> dictationPhase;
    std::function<std::optional<int>()> pendingRecordingClosures;
    // Whether the dictation controller still exists, and its own busy answers. An answer that is
    // not bound counts as busy: nothing installs on a guess.
    std::function<bool()> controllerAlive;
    std::function<bool()> hasPendingHistoryOrDelivery;
    std::function<bool()> hasUnfinishedWork;
    std::function<bool()> blocksAutomaticInstall;
    // The session store's redemption of a sign-in and the history's pending writes; none once gone.
    std::function<std::optional<bool>()> isRedeeming;
    std::function<std::optional<bool>()> historyHasPendingWork;
    // Agent mode: open work of the loop, a voice stream or a spoken utterance of the read-aloud.
    // Unbound: there is no agent mode in this build, so nothing of it can be busy.
    std::function<bool()> hasOpenAgentWork;
    std::function<bool()> readAloudActive;
};

namespace UpdateGates {
bool isSafeToInstall(const UpdateGateInputs& in);
bool isDictationDeliveryComplete(const UpdateGateInputs& in);
bool isSafeToAutomaticallyInstall(const UpdateGateInputs& in);
// Sets the controller's three gates to the answers above.
void install(UpdaterController& updater, UpdateGateInputs inputs);
} // namespace UpdateGates

} // namespace zv
