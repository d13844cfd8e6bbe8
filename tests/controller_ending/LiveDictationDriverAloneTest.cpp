// The live driver on its own, without a controller: where the session's live reports go, what
// they answer once the driver is gone, and which live coordinators still count as delivering.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"

#include "controller/LiveDictationDriver.h"
#include "delivery/DirectDictationCoordinator.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_LiveDictationDriverAloneTest {

using namespace Qt::StringLiterals;

// What the driver tells the agent capture and the tones.
struct Host {
    QStringList agentText;
    int activity = 0;
    int micReports = 0;
    int closedReports = 0;
    void listenTo(LiveDictationDriver& driver) {
        QObject::connect(&driver, &LiveDictationDriver::agentCaptureText,
                         [this](const QString& text) { agentText << text; });
        QObject::connect(&driver, &LiveDictationDriver::agentCaptureActivity, [this] { ++activity; });
        QObject::connect(&driver, &LiveDictationDriver::microphoneLive, [this] { ++micReports; });
        QObject::connect(&driver, &LiveDictationDriver::captureClosed, [this] { ++closedReports; });
    }
};

// The anchoring as the coordinator list sees it: only the web deliveries the driver tells it to
// forget count, and the refusal tones it asks for.
struct Anchoring final : AnchoredField {
    std::vector<std::uint64_t> forgotten;
    int refusalTones = 0;
    std::shared_ptr<FieldAnchor> fieldAnchor() const override { return nullptr; }
    void releaseFieldAnchor(AnchorReleaseReason, bool) override {}
    void reportAnchorNotice(const QString&, const std::optional<QString>&, bool) override {}
    void endAnchorWork() override {}
    void endFieldNavigation(bool) override {}
    bool isWebAnchorConnectionReady(const WebFieldAnchor&) override { return false; }
    void listenTo(LiveDictationDriver& driver) {
        QObject::connect(&driver, &LiveDictationDriver::webDeliveryForgotten,
                         [this](std::uint64_t serial) { forgotten.push_back(serial); });
        QObject::connect(&driver, &LiveDictationDriver::refused, [this] { ++refusalTones; });
    }
};

class LiveDictationDriverAlone : public ::testing::Test {
protected:
    void SetUp() override {
        driver = std::make_unique<LiveDictationDriver>(context, runs, anchoring);
        host.listenTo(*driver);
        anchoring.listenTo(*driver);
    }

    test::SeamFakes fakes;
    test::PipelineCollaboratorSet rig;
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    Host host;
    Anchoring anchoring;
    std::unique_ptr<LiveDictationDriver> driver;
};

} // namespace detail_LiveDictationDriverAloneTest

using detail_LiveDictationDriverAloneTest::LiveDictationDriverAlone;
using namespace Qt::StringLiterals;

// An agent capture hears the text with the stream's markers resolved, the answer panel's live
// question gets it as it came, and the microphone and capture reports reach the host; once the
// driver is gone every report answers its empty value.
TEST_F(LiveDictationDriverAlone, SessionReportsGoWhereTheRunSendsThemUntilTheDriverIsGone) {
    QStringList question;
    fakes.assistant.on.appendToQuestion = [&](const QString& t) { question << t; };
    driver->installLiveCallbacks(*session);

    test::agentCaptureWrites(runs).setAgentCapture(true);
    Q_EMIT session->segmentFinal(DictationSegment{u"Hallo"_s, 1});
    session->liveText().speechProgress();
    test::agentCaptureWrites(runs).setAgentCapture(false);
    test::admissionWrites(runs).setOutputMode(DictationOutputMode::panelLive);
    Q_EMIT session->segmentFinal(DictationSegment{u"Wie spät?"_s, 2});
    session->liveText().microphoneLive();
    session->liveText().captureClosed();
    EXPECT_EQ(host.agentText, QStringList{u"Hallo"_s});
    EXPECT_EQ(host.activity, 1);
    EXPECT_EQ(question, QStringList{u"Wie spät?"_s});
    EXPECT_TRUE(runs.current().panelLiveDelivered());
    EXPECT_EQ(host.micReports, 1);
    EXPECT_EQ(host.closedReports, 1);

    driver.reset();
    Q_EMIT session->segmentFinal(DictationSegment{u"danach"_s, 3});
    session->liveText().microphoneLive();
    EXPECT_EQ(question.size(), 1);
    EXPECT_EQ(host.micReports, 1);
    EXPECT_EQ(session->liveText().epochCommit(u"x"_s, 4, false), EpochTakeover::Failed);
    EXPECT_FALSE(session->liveText().epochManifest(u"rückgängig"_s, u"rückgängig"_s, 5));
    std::optional<bool> probed;
    EXPECT_FALSE(
        session->liveText().commandProbe(u"rückgängig"_s, QString(), 6, [&](bool b) { probed = b; }));
    EXPECT_EQ(probed, false);
}

// Each adopted coordinator gets a new serial number and becomes the running one; a destroyed
// coordinator leaves the list and its web target is forgotten, a completed one stays listed but
// no longer delivers, and cancelling with `forget` empties the list.
TEST_F(LiveDictationDriverAlone, CoordinatorsAreCountedBySerialUntilTheyAreGoneOrComplete) {
    auto first = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers);
    auto second = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers);
    auto third = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers);
    std::optional<live::DeliveryOutcome> firstEnd;
    first->whenComplete([&](const LiveDeliverySummary& end) { firstEnd = end.outcome; });
    const std::uint64_t a = driver->adoptCoordinator(first);
    const std::uint64_t b = driver->adoptCoordinator(second);
    const std::uint64_t c = driver->adoptCoordinator(third);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(driver->coordinator(), third);
    EXPECT_EQ(driver->coordinatorSerial(), c);
    EXPECT_EQ(driver->liveCoordinator(a), first);

    second.reset();
    third->finish(false);
    ASSERT_TRUE(third->hasCompleted()) << "nothing was on its way";
    EXPECT_EQ(driver->deliveringCoordinatorSerials(), std::vector<std::uint64_t>{a});
    EXPECT_EQ(anchoring.forgotten, std::vector<std::uint64_t>{b});
    EXPECT_FALSE(driver->liveCoordinator(b));
    EXPECT_EQ(driver->liveCoordinator(c), third);

    driver->cancelLiveCoordinators(true);
    EXPECT_EQ(firstEnd, live::DeliveryOutcome::cancelled);
    EXPECT_FALSE(driver->liveCoordinator(a));
    EXPECT_TRUE(driver->deliveringCoordinatorSerials().empty());
}

} // namespace zv
