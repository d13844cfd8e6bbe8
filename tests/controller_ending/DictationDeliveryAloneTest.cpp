// The delivery on its own, without a controller: a command held back until the end, the close of
// a dictation without a live coordinator, and paste outcomes nobody waits for any longer.

#include "support/CoordinatorFakes.h"
#include "support/QuietNeighbours.h"
#include "support/TestEnvironment.h"

#include "controller/DictationDelivery.h"
#include "controller/LiveDictationDriver.h"
#include "delivery/DirectDictationCoordinator.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationDeliveryAloneTest {

// The rest of the pipeline as the delivery and its siblings ask it.
struct Neighbours final : test::QuietNeighbours {};

class DictationDeliveryAlone : public ::testing::Test {
protected:
    void SetUp() override {
        test::admissionWrites(runs).setEnabled(true);
        results = std::make_unique<DictationResults>(context, runs, neighbours.resultPeers(), *rig.hold,
                                                     *rig.rescue, *rig.recovery);
        live = std::make_unique<LiveDictationDriver>(context, runs, neighbours);
        part = std::make_unique<DictationDelivery>(context, runs, *live, *rig.hold, *rig.recovery);
    }
    void TearDown() override {
        part.reset();
        live.reset();
        results.reset();
    }

    Neighbours neighbours;
    test::ControllerPartsRig rig{neighbours};
    test::SeamFakes& fakes = rig.fakes;
    ControllerContext& context = rig.context;
    DictationRuns& runs = rig.runs;
    std::unique_ptr<DictationResults> results;
    std::unique_ptr<LiveDictationDriver> live;
    std::unique_ptr<DictationDelivery> part;
};

// A held-back command: adding to the dictionary opens its panel; with nobody to carry a command
// out it is refused (never reported as done); a refusal of the editor reaches the refusal hook.
TEST_F(DictationDeliveryAlone, AHeldCommandIsRunRefusedOrLeftUnclear) {
    using R = DictationDelivery::HeldCommandResult;
    int panels = 0;
    fakes.forms.on.showQuickDictionary = [&] { ++panels; };
    std::vector<std::pair<QString, int>> refusals;
    QObject::connect(part.get(), &DictationDelivery::heldCommandRefused,
                     [&](const QString& title, const std::optional<QString>&, int kind) {
                         refusals.emplace_back(title, kind);
                     });
    std::vector<R> results;
    const auto record = [&](R r) { results.push_back(r); };

    part->runHeldCommand(EditCommandAction::addToDictionary, {}, record);
    part->runHeldCommand(EditCommandAction::undo, {}, record);
    fakes.editing.on.reportCommandRefusal = [](EditCommandAction, const QStringList&,
                                               const DictationRunRecord&,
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
    live->coordinator() = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers);
    test::stateOf(test::stateOf(*live).commands).pendingDictionaryPanel = true;
    EXPECT_TRUE(part->deliverFinalText(DictationResult{}, nullptr, false, std::nullopt));
    EXPECT_FALSE(live->coordinator());
    EXPECT_FALSE(live->takeDictionaryPanel());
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
