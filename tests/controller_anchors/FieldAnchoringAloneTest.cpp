// The anchoring on its own, without a controller: anchor commands wait while a dictation's text is
// on its way, and a web anchor's release waits for the deliveries still writing into its field.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"
#include "controller/ReturnHoldWindow.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_FieldAnchoringAloneTest {

using Rejection = TelemetryEvent::DeviceRejection;

// The live delivery and the delivery's state as the anchoring asks them, and the refusals it tells.
struct Neighbours final : LiveDeliveries, DeliveryProgress {
    int refusalTones = 0;
    int accessibilityAsks = 0;
    bool delivering = false;
    bool graceOpen = false;
    std::vector<std::uint64_t> serials;
    std::vector<std::uint64_t> deliveringCoordinatorSerials() override { return serials; }
    bool deliveryInProgress() const override { return delivering; }
    bool pasteGraceOpen() const override { return graceOpen; }
};

class FieldAnchoringAlone : public ::testing::Test {
protected:
    void SetUp() override {
        desktop->addApplication(100, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
        const auto window = desktop->addWindow(100, QStringLiteral("Notes"));
        desktop->focus(desktop->addTextField(window, QStringLiteral("Hello")));
        fakes.notices.on.postNotice = [this](const NotificationEvent& n) { notices.push_back(n); };
        test::admissionWrites(runs).setEnabled(true);
        part = std::make_unique<FieldAnchoring>(context, runs, neighbours, neighbours);
        QObject::connect(part.get(), &FieldAnchoring::refused, [this] { ++neighbours.refusalTones; });
        QObject::connect(part.get(), &FieldAnchoring::accessibilityMissing,
                         [this] { ++neighbours.accessibilityAsks; });
        QObject::connect(part.get(), &FieldAnchoring::fieldAnchorChanged, [this] { ++anchorChanges; });
    }
    void TearDown() override {
        part.reset();
        test::scheduler().advance(std::chrono::seconds(5));
    }

    auto& state() { return test::stateOf(*part); }
    QString lastTitle() const {
        return notices.empty() ? QString() : notices.back().title.value_or(QString());
    }
    // Anchors the focused field and makes it a web anchor of the extension's connection `token`.
    std::shared_ptr<FieldAnchor> anchorWebField(const QString& token) {
        part->toggleFieldAnchor();
        auto anchor = part->fieldAnchor();
        if (!anchor)
            return nullptr;
        WebFieldAnchor web;
        web.connectionID = QUuid::createUuid();
        web.run = 1;
        web.token = token;
        anchor->web = web;
        return anchor;
    }

    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>(1);
    std::unique_ptr<FieldTextAccessor> fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
    test::PipelineCollaboratorSet rig{{.fields = fx.get()}};
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    test::SeamFakes fakes;
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    Neighbours neighbours;
    std::unique_ptr<FieldAnchoring> part;
    std::vector<NotificationEvent> notices;
    int anchorChanges = 0;
};

// While a text is still on its way (a delivery under way, or a paste's grace flush the field has
// not fetched) an anchor command is refused as busy with its notice and the refusal tone; once
// nothing is on its way the focused field is anchored, and the same command releases it again.
TEST_F(FieldAnchoringAlone, AnchorCommandsWaitForTheTextOnItsWay) {
    std::vector<Rejection> rejected;
    const auto reject = [&](Rejection r) { rejected.push_back(r); };
    for (const auto& [delivering, graceOpen] : {std::pair{true, false}, std::pair{false, true}}) {
        neighbours.delivering = delivering;
        neighbours.graceOpen = graceOpen;
        EXPECT_FALSE(part->isReadyForAnchorCommand());
        part->toggleFieldAnchorFromDevice(reject);
        EXPECT_FALSE(part->fieldAnchor());
        EXPECT_EQ(lastTitle(), QStringLiteral("Erst nach dem Einfügen möglich"));
    }
    EXPECT_EQ(rejected, (std::vector<Rejection>{Rejection::busy, Rejection::busy}));
    EXPECT_EQ(neighbours.refusalTones, 2);
    EXPECT_EQ(anchorChanges, 0);

    neighbours.graceOpen = false;
    part->toggleFieldAnchorFromDevice(reject);
    ASSERT_TRUE(part->fieldAnchor());
    EXPECT_TRUE(lastTitle().startsWith(QStringLiteral("Feld verankert: ")));
    EXPECT_EQ(anchorChanges, 1);
    part->toggleFieldAnchorFromDevice(reject);
    EXPECT_FALSE(part->fieldAnchor());
    EXPECT_EQ(lastTitle(), QStringLiteral("Verankerung gelöst"));
    EXPECT_EQ(anchorChanges, 2);
    EXPECT_EQ(rejected.size(), 2u);
    EXPECT_EQ(neighbours.refusalTones, 2);
}

// The user's release of a web anchor waits while a live delivery still writes into its field, and
// goes out once the last of them ended; a lost anchor is released at once, whoever writes there.
TEST_F(FieldAnchoringAlone, AWebAnchorsReleaseWaitsForTheLastDeliveryIntoItsField) {
    auto anchor = anchorWebField(QStringLiteral("T1"));
    ASSERT_TRUE(anchor);
    part->noteWebDelivery(7, *anchor->web);
    part->noteWebDelivery(8, *anchor->web);
    neighbours.serials = {7, 8};
    part->releaseFieldAnchor(AnchorReleaseReason::user, false);
    EXPECT_FALSE(part->fieldAnchor());
    EXPECT_EQ(state().deferredWebReleases.size(), 1u);

    neighbours.serials = {8};
    part->webDeliveryEnded(7);
    EXPECT_EQ(state().deferredWebReleases.size(), 1u) << "the second still writes there";
    neighbours.serials = {};
    part->webDeliveryEnded(8);
    EXPECT_TRUE(state().deferredWebReleases.empty());
    EXPECT_TRUE(state().webDeliveryTargets.empty());

    anchor = anchorWebField(QStringLiteral("T2"));
    ASSERT_TRUE(anchor);
    part->noteWebDelivery(9, *anchor->web);
    neighbours.serials = {9};
    part->releaseFieldAnchor(AnchorReleaseReason::lost, false);
    EXPECT_FALSE(part->fieldAnchor());
    EXPECT_TRUE(state().deferredWebReleases.empty());
}

} // namespace detail_FieldAnchoringAloneTest

} // namespace zv
