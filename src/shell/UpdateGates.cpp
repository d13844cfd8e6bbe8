#include "shell/UpdateGates.h"

namespace zv {

namespace detail_UpdateGates {
// A busy answer that was not given counts as busy.
bool busy(std::optional<bool> answer) {
    return !answer || *answer;
}
} // namespace detail_UpdateGates

bool UpdateGates::isSafeToInstall(const UpdateGateInputs& in) {
    using namespace detail_UpdateGates;
    const auto phase = in.dictationPhase();
    if (phase && *phase != DictationSession::Phase::idle)
        return false;
    if (!in.controllerAlive())
        return true;
    return !busy(in.hasPendingHistoryOrDelivery());
}

bool UpdateGates::isDictationDeliveryComplete(const UpdateGateInputs& in) {
    using namespace detail_UpdateGates;
    if (!in.controllerAlive())
        return true;
    return !busy(in.hasUnfinishedWork());
}

bool UpdateGates::isSafeToAutomaticallyInstall(const UpdateGateInputs& in) {
    using namespace detail_UpdateGates;
    const auto phase = in.dictationPhase();
    const auto closures = in.pendingRecordingClosures();
    const auto redeeming = in.isRedeeming();
    const auto historyBusy = in.historyHasPendingWork();
    if (!phase || !closures || !in.controllerAlive() || !redeeming || !historyBusy)
        return false;
    return *phase == DictationSession::Phase::idle && *closures == 0 && !busy(in.blocksAutomaticInstall()) &&
           !*historyBusy && !*redeeming && !in.hasOpenAgentWork() && !in.readAloudActive();
}

bool UpdateGateAnswers::isSafeToAutomaticallyInstall() const {
    return UpdateGates::isSafeToAutomaticallyInstall(inputs_);
}

bool UpdateGateAnswers::isSafeToInstall() const {
    return UpdateGates::isSafeToInstall(inputs_);
}

bool UpdateGateAnswers::isDictationDeliveryComplete() const {
    return UpdateGates::isDictationDeliveryComplete(inputs_);
}

} // namespace zv
