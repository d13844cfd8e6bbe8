#include "CoreFixture.h"
#include "rescue/PendingWork.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"

#include "../paste/PasteFixture.h"

#include "base/ReferenceDate.h"
#include "delivery/DirectDictationCoordinator.h"
#include "paste/TextModuleStarter.h"

namespace zv::test {

using P = DictationSession::Phase;

class ControllerBusy : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        configure();
        signIn();
        setOnboarded(true);
        c->applyEnableRule();
        ASSERT_TRUE(test::runs(c).enabled());
    }
    void collaborate(PipelineCollaboratorSet::Given& given) override { given.inserter = paste.inserter; }
    double wallSeconds() const { return secondsSinceReferenceDate(scheduler().wallNow()); }
    PasteFixture paste;
};

TEST_F(ControllerBusy, IdleNeedsAnEnabledControllerAndNothingOutstanding) {
    EXPECT_TRUE(c->isIdle());
    EXPECT_FALSE(c->isBusyForAutomaticUpdate()) << "no notice reporter yet: not busy";

    for (P phase : {P::finalizing, P::refining, P::assisting, P::rescuing}) {
        session->setPhase(phase);
        EXPECT_TRUE(c->deliveryInProgressNow());
        EXPECT_TRUE(c->deliveryInProgressNow());
        EXPECT_FALSE(c->isIdle());
    }
    session->setPhase(P::idle);

    // A live delivery whose write is still on its way.
    auto coordinator = test::writingCoordinator(QStringLiteral("Hallo"));
    test::liveState(c).deliveringCoordinators[1] = coordinator;
    EXPECT_TRUE(c->hasPendingHistoryOrDelivery());
    EXPECT_TRUE(c->isInsertionPending());
    EXPECT_FALSE(c->isIdle());
    coordinator.reset();
    EXPECT_TRUE(c->isIdle()) << "a coordinator that is gone counts for nothing";

    test::admission(*c).disable();
    EXPECT_FALSE(c->isIdle());
}

TEST_F(ControllerBusy, TranslationRestartCountsWhileItHasATaskOrItsDeadlineLiesAhead) {
    test::admissionWrites(test::runs(c))
        .setTranslationRestart(TranslationRestart{wallSeconds() - 1, 3, std::nullopt});
    EXPECT_FALSE(c->translationRestartPending());
    EXPECT_TRUE(c->isIdle());
    test::admissionWrites(test::runs(c)).setTranslationRestartTask(Cancellable());
    EXPECT_TRUE(c->translationRestartPending());
    EXPECT_FALSE(c->isIdle());
    EXPECT_TRUE(c->hasUnfinishedWork());
    test::admissionWrites(test::runs(c))
        .setTranslationRestart(TranslationRestart{wallSeconds() + 2, 3, std::nullopt});
    EXPECT_TRUE(c->translationRestartPending());
    scheduler().advance(std::chrono::seconds(3));
    EXPECT_FALSE(c->translationRestartPending());
}

TEST_F(ControllerBusy, AnUnfetchedPasteIsADeliveryUntilItsWatchEndsAndBlocksIdleUntilTheGraceFlush) {
    ASSERT_EQ(paste.inserter->insert(paste.request(QStringLiteral("Text"))), TextInserter::Outcome::pasted);
    EXPECT_TRUE(c->deliveryInProgressNow());
    EXPECT_TRUE(c->hasUnfinishedWork());
    EXPECT_FALSE(c->isIdle());

    PasteFixture::advance(1.1); // the fetch watch ran out: the promise timed out, unfetched
    EXPECT_FALSE(c->deliveryInProgressNow());
    EXPECT_TRUE(c->pasteGraceOpen());
    EXPECT_TRUE(c->isInsertionPending());
    EXPECT_FALSE(c->isIdle());
    EXPECT_TRUE(c->isBusyForAutomaticUpdate());

    PasteFixture::advance(10.0); // the grace flush gave the clipboard back
    EXPECT_FALSE(c->pasteGraceOpen());
    EXPECT_TRUE(c->isIdle());
    EXPECT_FALSE(c->hasUnfinishedWork());
}

TEST_F(ControllerBusy, UnfinishedWorkAndUpdateGateCountTheirOwnKinds) {
    test::stateOf(test::returnHold(c)).open = true;
    EXPECT_TRUE(c->hasUnfinishedWork());
    EXPECT_FALSE(c->isIdle());
    test::stateOf(test::returnHold(c)).open = false;

    test::deliveryState(c).openPasteOutcomes[1] = std::make_shared<DictationPipeline::PasteOutcomeLatch>();
    EXPECT_TRUE(c->hasUnfinishedWork());
    EXPECT_TRUE(c->isBusyForAutomaticUpdate());
    EXPECT_TRUE(c->isIdle()) << "an open outcome does not keep the next dictation out";
    test::deliveryState(c).openPasteOutcomes.clear();

    test::rescueState(c).rescuePersistenceTasks[QStringLiteral("file:///r.m4a")] =
        std::make_shared<PendingWork>();
    EXPECT_TRUE(c->hasUnfinishedWork());
    EXPECT_TRUE(c->isBusyForAutomaticUpdate());
    test::rescueState(c).rescuePersistenceTasks.clear();

    test::agentCapture(c).request(AgentVoiceCapture::Request{});
    EXPECT_TRUE(c->isBusyForAutomaticUpdate());
    EXPECT_FALSE(c->hasUnfinishedWork());
    test::agentCapture(c).dropPending();

    bool quickVisible = true;
    fakes.forms.on.quickDictionaryPanelVisible = [&] { return quickVisible; };
    EXPECT_TRUE(c->isOwnInputPanelVisible());
    EXPECT_TRUE(c->isBusyForAutomaticUpdate());
    quickVisible = false;

    fakes.notices.on.hasUnconfirmedInsertNotice = [] { return true; };
    EXPECT_TRUE(c->isBusyForAutomaticUpdate());
    EXPECT_FALSE(c->hasUnfinishedWork());
}

} // namespace zv::test
