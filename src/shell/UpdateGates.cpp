#include "shell/UpdateGates.h"

#include "shell/UpdaterController.h"

#include <memory>

namespace zv {

namespace detail_UpdateGates {
// An unbound busy answer counts as busy.
bool busy(const std::function<bool()>& predicate) {
    return !predicate || predicate();
}
bool controllerAlive(const UpdateGateInputs& in) {
    return in.controllerAlive && in.controllerAlive();
}
} // namespace detail_UpdateGates

bool UpdateGates::isSafeToInstall(const UpdateGateInputs& in) {
    using namespace detail_UpdateGates;
    const auto phase = in.dictationPhase ? in.dictationPhase() : std::nullopt;
    if (phase && *phase != DictationSession::Phase::idle)
        return false;
    if (!controllerAlive(in))
        return true;
    return !busy(in.hasPendingHistoryOrDelivery);
}

bool UpdateGates::isDictationDeliveryComplete(const UpdateGateInputs& in) {
    using namespace detail_UpdateGates;
    if (!controllerAlive(in))
        return true;
    return !busy(in.hasUnfinishedWork);
}

bool UpdateGates::isSafeToAutomaticallyInstall(const UpdateGateInputs& in) {
    using namespace detail_UpdateGates;
    const auto phase = in.dictationPhase ? in.dictationPhase() : std::nullopt;
    const auto closures = in.pendingRecordingClosures ? in.pendingRecordingClosures() : std::nullopt;
    const auto redeeming = in.isRedeeming ? in.isRedeeming() : std::nullopt;
    const auto historyBusy = in.historyHasPendingWork ? in.historyHasPendingWork() : std::nullopt;
    if (!phase || !closures || !controllerAlive(in) || !redeeming || !historyBusy)
        return false;
    return *phase == DictationSession::Phase::idle && *closures == 0 && !busy(in.blocksAutomaticInstall) &&
           !*historyBusy && !*redeeming && !(in.hasOpenAgentWork && in.hasOpenAgentWork()) &&
           !(in.readAloudActive && in.readAloudActive());
}

void UpdateGates::install(UpdaterController& updater, UpdateGateInputs inputs) {
    auto shared = std::make_shared<const UpdateGateInputs>(std::move(inputs));
    updater.isSafeToInstall = [shared] { return isSafeToInstall(*shared); };
    updater.isDictationDeliveryComplete = [shared] { return isDictationDeliveryComplete(*shared); };
    updater.isSafeToAutomaticallyInstall = [shared] { return isSafeToAutomaticallyInstall(*shared); };
}

} // namespace zv
