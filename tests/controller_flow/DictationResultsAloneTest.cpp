// The results on their own, without a controller: what the processing decision asks of the live
// delivery, the voice commands and the module, and that a text no audio backs goes nowhere.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/TestEnvironment.h"

#include "controller/DictationResults.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsStore.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationResultsAloneTest {

// The rest of the controller as the results, the rescue and the recovery list ask it.
struct Neighbours final : ResultSteps,
                          ProcessingSteps,
                          RescueHost,
                          LiveDeliverySteps,
                          DeliverySteps,
                          LifecycleSteps,
                          DeliveryProgress {
    bool collectsQuestion = false;
    bool forcesEnhancement = false;
    std::optional<EditCommandRequest> editCommand;
    int routed = 0;
    std::optional<EditCommandRequest> resolveEditCommand(const QString&, const QString&) override {
        return editCommand;
    }
    std::optional<TextModuleCommand> matchTextModuleCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    void handleTextModuleCommand(const TextModuleCommand&,
                                 std::optional<TextModuleStarter::Request>) override {}
    bool liveTextModulesTaken() const override { return false; }
    bool moduleForcesEnhancement() const override { return forcesEnhancement; }
    bool liveCollectsAssistantQuestion() const override { return collectsQuestion; }
    void openAssistantCursorStage() override {}
    bool isPlainHoldKeyDictation() const override { return true; }
    void reportCaptureProblem(CaptureNoticePolicy::Notice) override {}
    void uploadEmptyPosthocSegment() override {}
    void discardDictationRecording(const QString&) override {}
    void finishAgentCapture(const std::optional<QString>&) override { ++routed; }
    void finishPanelLive(const QString&, bool, const std::optional<QString>&) override { ++routed; }
    void routeStandardResult(const QString&, bool, const std::optional<PendingPartialCard>&,
                             const std::optional<QString>&, bool) override {
        ++routed;
    }
    void noteAssistantAnswer() override {}
    void relaunchWhenIdle(std::function<void(bool)> done) override { done(false); }
    void reportNotInserted(const QString&, const QString&, const std::optional<QString>&,
                           const std::optional<QUuid>&, std::optional<RunningApplication>) override {}
    void handleProcessingFailure(const APIError&, const QString&) override {}
    void rescueWorkChanged() override {}
    double recordedSeconds() const override { return 0; }
    void noteRescueStartTarget() override {}
    void reportRecoveredNotInserted(const QString&, const QUuid&) override {}
    void pasteRecoveredText(const QString&, std::function<void(bool)> done) override { done(false); }
    std::vector<std::uint64_t> deliveringCoordinatorSerials() override { return {}; }
    void cancelEpochDecisions() override {}
    void reportNotInserted(const QString&) override {}
    bool wantsEnabled() const override { return true; }
    std::optional<bool> networkAvailable() const override { return true; }
    bool deliveryInProgress() const override { return false; }
};

class DictationResultsAlone : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<UserDefaults>(test::makeTempDir() + QStringLiteral("/d.json"));
        settings = std::make_unique<SettingsStore>(*defaults);
        settings->setVoiceEditCommands(true);
        ControllerLinks links;
        links.settings = settings.get();
        context.setLinks(std::move(links));
        context.setSeams(fakes.seams());
        current.enabled = true;
        steps.processing = &neighbours;
        steps.live = &neighbours;
        steps.delivery = &neighbours;
        steps.lifecycle = &neighbours;
        hold = std::make_unique<ReturnHoldWindow>(context, current, neighbours);
        recovery = std::make_unique<RecoveryOffers>(context, current, steps);
        rescue = std::make_unique<RescueFlow>(context, current, steps, neighbours, *recovery, *hold);
        steps.rescue = rescue.get();
        steps.recovery = rescue.get();
        part = std::make_unique<DictationResults>(context, current, steps, neighbours, *hold, *rescue,
                                                  *recovery);
    }
    void TearDown() override {
        part.reset();
        recovery.reset();
        rescue.reset();
    }

    test::SeamFakes fakes;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    ControllerContext context;
    CurrentDictation current;
    Neighbours neighbours;
    ControllerSteps steps;
    std::unique_ptr<ReturnHoldWindow> hold;
    std::unique_ptr<RecoveryOffers> recovery;
    std::unique_ptr<RescueFlow> rescue;
    std::unique_ptr<DictationResults> part;
};

// A live dictation is processed only when its live delivery collected an assistant question; a
// resolved voice edit command is never processed; with the clean-up switched off only a module
// that forces it brings it back.
TEST_F(DictationResultsAlone, TheDecisionFollowsWhatTheRestOfTheDictationKnows) {
    struct Case {
        const char* name;
        DictationOutputMode mode;
        bool collectsQuestion, editCommand, levelNone, forcesEnhancement;
        bool processed, assistant, edit;
    };
    using M = DictationOutputMode;
    for (const Case& k : {
             Case{"live, delivered", M::direct, false, false, false, false, false, false, false},
             Case{"live, collected question", M::direct, true, false, false, false, true, true, false},
             Case{"edit command", M::standard, false, true, false, false, false, false, true},
             Case{"plain, clean-up on", M::standard, false, false, false, false, true, false, false},
             Case{"plain, clean-up off", M::standard, false, false, true, false, false, false, false},
             Case{"plain, module forces it", M::standard, false, false, true, true, true, false, false},
         }) {
        SCOPED_TRACE(k.name);
        current.outputMode = k.mode;
        neighbours.collectsQuestion = k.collectsQuestion;
        neighbours.forcesEnhancement = k.forcesEnhancement;
        neighbours.editCommand =
            k.editCommand ? std::optional(EditCommandRequest{EditCommandAction::undo, {}}) : std::nullopt;
        settings->setTesterUIActive(k.levelNone);
        settings->setEnhancementLevel(k.levelNone ? EnhancementLevel::none : EnhancementLevel::light);
        EXPECT_EQ(part->decideProcessing(QStringLiteral("hallo")), k.processed);
        EXPECT_EQ(current.run.wasAssistant, k.assistant);
        EXPECT_EQ(current.run.editCommand.has_value(), k.edit);
        EXPECT_EQ(current.run.rawResult, QStringLiteral("hallo"));
    }
}

// Without a capture that heard a signal, a text goes nowhere: neither the field nor an agent
// capture nor the answer panel get it.
TEST_F(DictationResultsAlone, ATextNoAudioBacksIsNeverRouted) {
    for (const auto mode : {DictationOutputMode::standard, DictationOutputMode::panelLive}) {
        current.outputMode = mode;
        for (const bool agent : {false, true}) {
            current.agentCapture = agent;
            part->handleSessionResult(QStringLiteral("Geisterwort"));
        }
    }
    EXPECT_EQ(neighbours.routed, 0);
}

} // namespace detail_DictationResultsAloneTest

} // namespace zv
