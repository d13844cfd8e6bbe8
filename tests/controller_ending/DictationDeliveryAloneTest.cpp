// The delivery on its own, without a controller: a command held back until the end, the close of
// a dictation without a live coordinator, and paste outcomes nobody waits for any longer.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/TestEnvironment.h"

#include "controller/DictationDelivery.h"
#include "controller/DictationResults.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "delivery/DirectDictationCoordinator.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationDeliveryAloneTest {

// The rest of the controller as the delivery and its siblings ask it.
struct Neighbours final : DeliveryHost,
                          ResultSteps,
                          ProcessingSteps,
                          RescueHost,
                          LiveDeliverySteps,
                          DeliverySteps,
                          LifecycleSteps,
                          DeliveryProgress {
    std::shared_ptr<DirectDictationCoordinator> coordinator;
    bool dictionaryPanel = false;
    std::function<void(const QString&)> agentText;
    std::shared_ptr<DirectDictationCoordinator>& directCoordinator() override { return coordinator; }
    bool takeEpochDictionaryPanel() override { return std::exchange(dictionaryPanel, false); }
    const std::function<void(const QString&)>& agentCaptureText() const override { return agentText; }
    void countAssistantResult() override {}
    void showLivePill() override {}
    void hideLivePill() override {}
    EditCommandContext editCommandContext() override { return {}; }
    TextInserter::Outcome insertAtFocus(const QString&, bool, std::optional<TargetApplication>,
                                        std::function<bool()>, std::function<void()>) override {
        return TextInserter::Outcome::skipped;
    }
    void reportTextLeftUnprocessed() override {}
    void logDiag(DiagCategory, const QString&, const DiagFields&) override {}

    std::optional<EditCommandRequest> resolveEditCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<TextModuleCommand> matchTextModuleCommand(const QString&, const QString&) override {
        return std::nullopt;
    }
    void handleTextModuleCommand(const TextModuleCommand&,
                                 std::optional<TextModuleStarter::Request>) override {}
    bool liveTextModulesTaken() const override { return false; }
    bool moduleForcesEnhancement() const override { return false; }
    bool liveCollectsAssistantQuestion() const override { return false; }
    void openAssistantCursorStage() override {}
    bool isPlainHoldKeyDictation() const override { return true; }
    void reportCaptureProblem(CaptureNoticePolicy::Notice) override {}
    void uploadEmptyPosthocSegment() override {}
    void discardDictationRecording(const QString&) override {}
    void finishAgentCapture(const std::optional<QString>&) override {}
    void finishPanelLive(const QString&, bool, const std::optional<QString>&) override {}
    void routeStandardResult(const QString&, bool, const std::optional<PendingPartialCard>&,
                             const std::optional<QString>&, bool) override {}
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

class DictationDeliveryAlone : public ::testing::Test {
protected:
    void SetUp() override {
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
        results = std::make_unique<DictationResults>(context, current, steps, neighbours, *hold, *rescue,
                                                     *recovery);
        part = std::make_unique<DictationDelivery>(context, current, steps, neighbours, *hold, *rescue,
                                                   *results);
    }
    void TearDown() override {
        part.reset();
        results.reset();
        recovery.reset();
        rescue.reset();
    }

    test::SeamFakes fakes;
    ControllerContext context;
    CurrentDictation current;
    Neighbours neighbours;
    ControllerSteps steps;
    std::unique_ptr<ReturnHoldWindow> hold;
    std::unique_ptr<RecoveryOffers> recovery;
    std::unique_ptr<RescueFlow> rescue;
    std::unique_ptr<DictationResults> results;
    std::unique_ptr<DictationDelivery> part;
};

// A held-back command: adding to the dictionary opens its panel; with nobody to carry a command
// out it is refused (never reported as done); a refusal of the editor reaches the refusal hook.
TEST_F(DictationDeliveryAlone, AHeldCommandIsRunRefusedOrLeftUnclear) {
    using R = DictationDelivery::HeldCommandResult;
    int panels = 0;
    fakes.forms.on.showQuickDictionary = [&] { ++panels; };
    std::vector<std::pair<QString, int>> refusals;
    part->hooks().postCommandRefusal = [&](const QString& title, const std::optional<QString>&, int kind) {
        refusals.emplace_back(title, kind);
    };
    std::vector<R> results;
    const auto record = [&](R r) { results.push_back(r); };

    part->runHeldCommand(EditCommandAction::addToDictionary, {}, record);
    part->runHeldCommand(EditCommandAction::undo, {}, record);
    fakes.editing.on.reportCommandRefusal = [](EditCommandAction, const QStringList&, const DictationRun&,
                                               std::function<void(std::optional<CommandRefusal>)> answer) {
        answer(CommandRefusal{QStringLiteral("Nichts markiert"), std::nullopt, 1});
    };
    part->runHeldCommand(EditCommandAction::lowercaseSelection, {}, record);

    EXPECT_EQ(panels, 1);
    EXPECT_EQ(results, (std::vector{R::executed, R::refused, R::fieldUnclear}));
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], std::pair(QStringLiteral("Befehl nicht ausgeführt"), 0));
    EXPECT_EQ(refusals[1], std::pair(QStringLiteral("Nichts markiert"), 1));
}

// Without a live coordinator the close only tidies up: the live set-up's coordinator is dropped,
// the pending dictionary panel is used up without opening, and the dictation goes to the history.
TEST_F(DictationDeliveryAlone, ClosingWithoutACoordinatorTidiesUp) {
    int panels = 0;
    fakes.forms.on.showQuickDictionary = [&] { ++panels; };
    neighbours.coordinator = DirectDictationCoordinator::create(nullptr, nullptr);
    neighbours.dictionaryPanel = true;
    EXPECT_TRUE(part->deliverFinalText(nullptr, false, std::nullopt, std::nullopt));
    EXPECT_FALSE(neighbours.coordinator);
    EXPECT_FALSE(neighbours.dictionaryPanel);
    EXPECT_EQ(panels, 0);
}

// At termination every paste outcome still open resolves as undetermined; an answered one keeps
// its answer.
TEST_F(DictationDeliveryAlone, OpenPasteOutcomesResolveAsUndetermined) {
    using Latch = DictationDelivery::PasteOutcomeLatch;
    auto open = std::make_shared<Latch>();
    auto answered = std::make_shared<Latch>();
    answered->resolve(true);
    std::vector<Latch::Result> heard;
    open->attach([&](Latch::Result r) { heard.push_back(r); });
    test::stateOf(*part).openPasteOutcomes = {{1, open}, {2, answered}};
    EXPECT_TRUE(part->hasOpenPasteOutcomes());
    part->resolveOpenPasteOutcomes();
    EXPECT_EQ(heard, std::vector<Latch::Result>{std::nullopt});
    EXPECT_EQ(answered->result, std::optional<Latch::Result>(true));
}

} // namespace detail_DictationDeliveryAloneTest

} // namespace zv
