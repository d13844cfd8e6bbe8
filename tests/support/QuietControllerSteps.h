#pragma once

// The rest of the controller as one of its parts asks it, answered quietly: nothing is resolved,
// reported or pasted, the controller is enabled and online, no delivery is under way. A test
// derives from it and answers only what its case is about; `ControllerPartsRig` builds the
// return-hold window, the recovery list and the rescue around it, the way the controller does.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"

#include "controller/ControllerSteps.h"
#include "controller/DictationResults.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"

#include <memory>

namespace zv::test {

struct QuietControllerSteps : ResultSteps, RescueHost, LiveDeliverySteps, LifecycleSteps, DeliveryProgress {
    // ResultSteps
    std::optional<EditCommandRequest> resolveEditCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<TextModuleCommand> matchTextModuleCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    bool liveTextModulesTaken() const override { return false; }
    bool moduleForcesEnhancement() const override { return false; }
    bool liveCollectsAssistantQuestion() const override { return false; }
    bool isPlainHoldKeyDictation() const override { return true; }
    void relaunchWhenIdle(std::function<void(bool)> done) override { done(false); }

    // RescueHost
    void rescueWorkChanged() override {}
    double recordedSeconds() const override { return 0; }
    void noteRescueStartTarget() override {}
    void reportRecoveredNotInserted(const QString&, const QUuid&) override {}
    void pasteRecoveredText(const QString&, std::function<void(bool)> done) override { done(false); }

    // LiveDeliverySteps
    std::vector<std::uint64_t> deliveringCoordinatorSerials() override { return {}; }
    void cancelEpochDecisions() override {}

    // LifecycleSteps
    bool wantsEnabled() const override { return true; }
    std::optional<bool> networkAvailable() const override { return true; }

    // DeliveryProgress
    bool deliveryInProgress() const override { return false; }
};

// The parts every part under test leans on, wired to `neighbours` as the controller wires them to
// itself. Destroy the parts built on it before the rig.
struct ControllerPartsRig {
    explicit ControllerPartsRig(QuietControllerSteps& neighbours) {
        steps.live = &neighbours;
        steps.lifecycle = &neighbours;
        hold = std::make_unique<ReturnHoldWindow>(context, current, neighbours);
        recovery = std::make_unique<RecoveryOffers>(context, current, steps);
        rescue = std::make_unique<RescueFlow>(context, current, steps, neighbours, *recovery, *hold);
        steps.rescue = rescue.get();
        steps.recovery = rescue.get();
    }
    ~ControllerPartsRig() {
        // The recovery list's offers reach into the rescue: it goes first.
        recovery.reset();
        rescue.reset();
    }

    SeamFakes fakes;
    ControllerContext context{fakes.seams()};
    DictationRun current;
    ControllerSteps steps;
    std::unique_ptr<ReturnHoldWindow> hold;
    std::unique_ptr<RecoveryOffers> recovery;
    std::unique_ptr<RescueFlow> rescue;
};

} // namespace zv::test
