#pragma once
// The controller's answers to its parts: one small adapter per host interface a part was built
// with, each answering from the controller's own operations and its other parts. Only the
// controller's constructor and the few operations defined outside the adapters need this header.

#include "controller/DictationPipeline.h"

namespace zv {

// What the concerns ask of one another, answered by the controller's own operations.
struct DictationPipeline::OwnSteps final : RefusalSteps {
    explicit OwnSteps(DictationPipeline& owner) : controller(owner) {}
    void playRefusalTone() override { controller.sounds().playRefusalTone(); }
    void reportAccessibilityMissing() override { controller.admission().reportAccessibilityMissing(); }
    DictationPipeline& controller;
};
// What the recovery list and the rescue ask of the delivery and the controller.
struct DictationPipeline::PartNeeds final : LifecycleSteps, RescueHost {
    explicit PartNeeds(DictationPipeline& owner) : controller(owner) {}
    bool wantsEnabled() const override { return controller.isConfigured() && controller.current_.enabled(); }
    std::optional<bool> networkAvailable() const override { return controller.networkAvailable(); }
    void rescueWorkChanged() override { controller.publishState(); }
    bool moduleForcesEnhancement() const override { return controller.moduleForcesEnhancement(); }
    double recordedSeconds() const override { return controller.recordedSeconds(); }
    void noteRescueStartTarget() override { controller.noteRescueStartTarget(); }
    void reportRecoveredNotInserted(const QString& text, const QUuid& dictationID) override {
        controller.delivery().reportNotInserted(text, std::nullopt, false, std::nullopt, std::nullopt,
                                                dictationID, std::nullopt);
    }
    void pasteRecoveredText(const QString& text, std::function<void(bool)> done) override {
        controller.pasteRecoveredText(text, std::move(done));
    }
    DictationPipeline& controller;
};
// What the results ask of the stop, the live delivery and the module.
struct DictationPipeline::ResultNeeds final : ResultSteps {
    explicit ResultNeeds(DictationPipeline& owner) : controller(owner) {}
    std::optional<EditCommandRequest> resolveEditCommand(const QString& text, const QString& raw) override {
        return controller.liveDriver().resolveEditCommand(text, raw, false);
    }
    std::optional<TextModuleCommand> matchTextModuleCommand(const QString& text,
                                                            const QString& raw) override {
        return controller.liveDriver().matchTextModuleCommand(text, raw);
    }
    bool liveTextModulesTaken() const override { return controller.liveDriver().liveTextModulesTaken(); }
    bool moduleForcesEnhancement() const override { return controller.moduleForcesEnhancement(); }
    bool liveCollectsAssistantQuestion() const override {
        const auto& coordinator = controller.liveDriver().coordinator();
        return coordinator && coordinator->assistantCollecting;
    }
    bool isPlainHoldKeyDictation() const override { return controller.isPlainHoldKeyDictation(); }
    void relaunchWhenIdle(std::function<void(bool)> done) override {
        controller.captureProblems().relaunchWhenIdle(std::move(done));
    }
    DictationPipeline& controller;
};
// Every adapter, built together before the parts and gone after them.
struct DictationPipeline::Hosts {
    explicit Hosts(DictationPipeline& owner) : ownSteps(owner), partNeeds(owner), resultNeeds(owner) {}
    OwnSteps ownSteps;
    PartNeeds partNeeds;
    ResultNeeds resultNeeds;
};

} // namespace zv
