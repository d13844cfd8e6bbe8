#include "CoreFixture.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"

#include "../paste/PasteFixture.h"

#include "delivery/DirectDictationCoordinator.h"

namespace zv::test {

using P = DictationSession::Phase;

class ControllerTermination : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        configure();
        takeSeams();
    }
    void collaborate(PipelineCollaboratorSet::Given& given) override { given.inserter = paste.inserter; }
    PasteFixture paste;
};

TEST_F(ControllerTermination, UserClipboardComesBackAndWaitingPastesHearUnknown) {
    paste.board->externalWrite(QStringLiteral("vorher\r\nzweite Zeile"));
    ASSERT_EQ(paste.inserter->insert(paste.request(QStringLiteral("diktiert"))),
              TextInserter::Outcome::pasted);
    auto latch = std::make_shared<DictationPipeline::PasteOutcomeLatch>();
    std::vector<std::optional<bool>> answers;
    bool resolved = false;
    latch->attach([&](std::optional<bool> r) { answers.push_back(r); });
    QObject::connect(latch.get(), &DictationPipeline::PasteOutcomeLatch::settled, [&] { resolved = true; });
    auto answered = std::make_shared<DictationPipeline::PasteOutcomeLatch>();
    answered->resolve(true);
    test::deliveryState(c).openPasteOutcomes = {{1, latch}, {2, answered}};
    session->setPhase(P::recording);

    c->handleWillTerminate();
    EXPECT_EQ(paste.board->string(), QStringLiteral("vorher\r\nzweite Zeile"));
    EXPECT_EQ(paste.inserter->restoredCopyText(), QStringLiteral("vorher\nzweite Zeile"));
    EXPECT_FALSE(paste.inserter->pendingPromise());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_TRUE(resolved);
    EXPECT_EQ(answered->result, std::optional<std::optional<bool>>(true));
    EXPECT_EQ(session->phase(), P::idle);
    EXPECT_EQ(takeSeams(), S({"device cleanup", "restore output", "restore woken"}));
}

TEST_F(ControllerTermination, APromisedTextWithoutSavedClipboardStaysOnTheClipboard) {
    auto request = paste.request(QStringLiteral("bleibt nach dem Beenden"));
    request.restoreClipboard = false;
    ASSERT_EQ(paste.inserter->insert(request), TextInserter::Outcome::pasted);
    c->handleWillTerminate();
    EXPECT_EQ(storedPlain(*paste.board), QByteArray("bleibt nach dem Beenden"));
}

TEST_F(ControllerTermination, LiveDeliveriesStillWritingAreCancelled) {
    auto writing = DirectDictationCoordinator::create(nullptr, paste.keys, test::unavailablePeers);
    auto gone = DirectDictationCoordinator::create(nullptr, paste.keys, test::unavailablePeers);
    std::optional<live::DeliveryOutcome> ended;
    writing->whenComplete([&](const LiveDeliverySummary& end) { ended = end.outcome; });
    test::liveState(c).deliveringCoordinators = {{1, writing}, {2, gone}};
    gone.reset();
    session->setPhase(P::recording);

    c->handleWillTerminate();
    EXPECT_EQ(ended, live::DeliveryOutcome::cancelled);
    EXPECT_EQ(session->phase(), P::idle);
}

} // namespace zv::test
