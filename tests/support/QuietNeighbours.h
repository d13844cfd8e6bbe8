#pragma once

// The rest of the pipeline as one of its parts asks it, answered quietly: configured and idle,
// nothing is resolved, reported or pasted, the network is there, no delivery is under way and no
// field is anchored. A test derives from it and answers only what its case is about; what the
// rescue tells arrives at the hooks below. `ControllerPartsRig` builds the return-hold window, the
// recovery list and the rescue around it, the way the pipeline does, over the collaborators the
// test support makes.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"

#include "controller/AdmissionStage.h"
#include "controller/CaptureProblems.h"
#include "controller/DictationDelivery.h"
#include "controller/DictationResults.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"

#include <memory>

namespace zv::test {

struct QuietNeighbours : PipelineStatus,
                         LiveCommandAnswers,
                         DictationStarts,
                         IdleRelaunch,
                         RescuePipeline,
                         DeliveryProgress,
                         AnchoredField,
                         HeldCommands,
                         ResultDelivery {
    // PipelineStatus
    bool configured() const override { return true; }
    bool isIdle() const override { return true; }
    bool workInFlight() const override { return false; }
    bool moduleForcesEnhancement() const override { return false; }
    double recordedSeconds() const override { return 0; }
    std::optional<bool> networkAvailable() const override { return true; }

    // LiveCommandAnswers
    std::optional<EditCommandRequest> finalEditCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<TextModuleCommand> finalTextModuleCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    bool liveTextModulesTaken() const override { return false; }
    bool liveCollectsAssistantQuestion() const override { return false; }

    // DictationStarts
    bool beginDictation(bool, RejectCallback) override { return false; }
    bool isPlainHoldKeyDictation() const override { return true; }

    // IdleRelaunch
    void relaunchWhenIdle(Answer done) override { done(false); }

    // RescuePipeline
    void pasteRecoveredText(const QString&, Pasted done) override { done(false); }

    // DeliveryProgress
    bool deliveryInProgress() const override { return false; }
    bool pasteGraceOpen() const override { return false; }

    // AnchoredField
    std::shared_ptr<FieldAnchor> fieldAnchor() const override { return nullptr; }
    void releaseFieldAnchor(AnchorReleaseReason, bool) override {}
    void reportAnchorNotice(const QString&, const std::optional<QString>&, bool) override {}
    void endAnchorWork() override {}
    void endFieldNavigation(bool) override {}
    bool isWebAnchorConnectionReady(const WebFieldAnchor&) override { return false; }

    // HeldCommands
    void runHeldCommand(EditCommandAction, const QStringList&,
                        std::function<void(HeldCommandResult)> done) override {
        done(HeldCommandResult::refused);
    }

    // ResultDelivery
    void routeStandardResult(const DictationResult&, const QString&, const std::optional<PendingPartialCard>&,
                             bool) override {}
    void finishAgentCapture(const DictationResult&) override {}
    void finishPanelLive(const DictationResult&, const QString&) override {}
    TextInserter::Outcome insertAtFocus(const QString&, bool, std::optional<TargetApplication>,
                                        const PasteTargetCheck*, std::function<void()>) override {
        return TextInserter::Outcome::recoveryRequiredNoTarget;
    }

    // What the rescue tells.
    virtual void rescueWorkChanged() {}
    virtual void cancelEpochDecisions() {}

    // Whom the results ask, all answered here.
    ResultPeers resultPeers() { return ResultPeers{*this, *this, *this, *this, *this, *this}; }
};

// The parts every part under test leans on, wired to `neighbours` as the pipeline wires them to
// itself. Destroy the parts built on it before the rig.
struct ControllerPartsRig {
    // The rescue and the recovery list ask each other: built together, the list goes first.
    struct RescueParts {
        RescueParts(const ControllerContext& context, DictationRuns& runs, QuietNeighbours& neighbours)
            : rescue(context, runs, neighbours, offers), offers(context, runs, rescue) {}
        RescueFlow rescue;
        RecoveryOffers offers;
    };

    explicit ControllerPartsRig(QuietNeighbours& neighbours, PipelineCollaboratorSet::Given given = {})
        : collaboratorSet(std::move(given)),
          context(fakes.seams(), collaboratorSet.collaborators(), neighbours) {
        hold = std::make_unique<ReturnHoldWindow>(context, runs, neighbours);
        parts = std::make_unique<RescueParts>(context, runs, neighbours);
        rescue = &parts->rescue;
        recovery = &parts->offers;
        QObject::connect(rescue, &RescueFlow::rescueWorkChanged,
                         [&neighbours] { neighbours.rescueWorkChanged(); });
        QObject::connect(rescue, &RescueFlow::liveDecisionsDropped,
                         [&neighbours] { neighbours.cancelEpochDecisions(); });
        ReturnHoldWindow* window = hold.get();
        QObject::connect(rescue, &RescueFlow::returnWindowClosed,
                         [window](const QString& reason) { window->close(reason, true); });
        QObject::connect(rescue, &RescueFlow::returnWindowUsed, [window] { window->markUsed(); });
        QObject::connect(rescue, &RescueFlow::returnWindowSurvivesRelease,
                         [window](bool survives) { window->setSurvivesRescueRelease(survives); });
    }

    SeamFakes fakes;
    PipelineCollaboratorSet collaboratorSet;
    ControllerContext context;
    DictationRuns runs;
    std::unique_ptr<ReturnHoldWindow> hold;
    std::unique_ptr<RescueParts> parts;
    RescueFlow* rescue = nullptr;
    RecoveryOffers* recovery = nullptr;
};

} // namespace zv::test
