// A key press with direct output on: the running controller sets up the live delivery of the
// dictation for the field that had the focus; without a writable field it collects the text.

#include "TriggerFixture.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"

#include "delivery/DirectDictationCoordinator.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"

namespace zv::test {

class LiveStartTest : public TriggerFixture {
protected:
    void SetUp() override {
        TriggerFixture::SetUp();
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        field = desktop->addTextField(desktop->addWindow(100, QStringLiteral("Inbox")), QString());
        desktop->focus(field);
        settings->setDirectOutput(true);
    }
    void TearDown() override {
        if (test::liveState(c).coordinator)
            test::liveState(c).coordinator->cancel(false);
        test::liveState(c).coordinator.reset();
        TriggerFixture::TearDown();
    }
    void collaborate(PipelineCollaboratorSet::Given& given) override { given.fields = fx.get(); }

    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>(1);
    std::unique_ptr<FieldTextAccessor> fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
    sim::SimDesktop::Id field = 0;
};

TEST_F(LiveStartTest, AKeyPressSetsUpTheLiveDeliveryForTheFocusedField) {
    key(true);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle);
    EXPECT_EQ(test::current(c).outputMode(), DictationOutputMode::direct);
    ASSERT_TRUE(test::liveState(c).coordinator) << "the start creates the dictation's coordinator";
    ASSERT_TRUE(test::liveState(c).coordinator->target());
    EXPECT_EQ(test::liveState(c).coordinator->target()->app.pid, 100);
    EXPECT_TRUE(test::liveState(c).coordinator->paste().available()) << "its paste is wired at the start";
    EXPECT_EQ(test::liveState(c).deliveringCoordinators.count(test::liveDriver(c).coordinatorSerial()), 1u);
}

TEST_F(LiveStartTest, WithoutAWritableFieldTheDictationIsCollected) {
    const auto window = desktop->addWindow(100, QStringLiteral("Reader"));
    desktop->focus(desktop->addElement(window, QStringLiteral("AXButton")));
    key(true);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle);
    EXPECT_EQ(test::current(c).outputMode(), DictationOutputMode::liveCollection);
    EXPECT_FALSE(test::liveState(c).coordinator);
}

TEST_F(LiveStartTest, AStartCancelsEarlierLiveDeliveriesAndFollowsTheProgramsOverride) {
    auto earlier = DirectDictationCoordinator::create(fx.get(), nullptr, test::unavailablePeers);
    std::optional<live::DeliveryOutcome> earlierEnd;
    earlier->whenComplete([&](const LiveDeliverySummary& end) { earlierEnd = end.outcome; });
    test::liveState(c).deliveringCoordinators[99] = earlier;
    fakes.frontApp.on.frontmostOtherApplication = [this] { return desktop->runningApplication(100); };
    fakes.frontApp.on.editOverrideRule =
        [](const QString& bundleID, const std::optional<QString>&) -> std::optional<EditOverrideRule> {
        if (bundleID != QLatin1String("org.example.Mail"))
            return std::nullopt;
        return EditOverrideRule{bundleID, {}, QStringLiteral("off"), {}, QStringLiteral("force-collect")};
    };
    key(true);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle);
    EXPECT_EQ(earlierEnd, live::DeliveryOutcome::cancelled);
    // A program that withdraws direct insertion keeps the dictation off the live path.
    EXPECT_EQ(test::current(c).outputMode(), DictationOutputMode::standard);
    EXPECT_FALSE(test::liveState(c).coordinator);
    ASSERT_TRUE(test::current(c).record().editOverride);
    EXPECT_EQ(test::current(c).record().editOverride->editCommands(), EditCommandsOverride::off);
    EXPECT_EQ(test::current(c).editOverride(), test::current(c).record().editOverride);
}

} // namespace zv::test
