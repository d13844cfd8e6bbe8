// The admission on its own, with the start it hands over to and stand-ins for the rest of the
// controller: the checks before a start run in their order, each refusal reaches the trigger's
// caller once, and a start that passes them all goes to the start.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include "controller/DictationAdmission.h"
#include "controller/DictationStarter.h"
#include "controller/LiveDictationDriver.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationAdmissionAloneTest {

using namespace Qt::StringLiterals;
using Rejections = std::vector<std::optional<TelemetryEvent::DeviceRejection>>;

// The controller as the start and the admission ask it.
struct Host final : StartHost, LiveSetUpSteps, AdmissionHost {
    int agentCapturesDropped = 0;
    bool adoptPendingAgentCapture() override { return false; }
    void endAgentCapture() override {}
    void dropPendingAgentCapture() override { ++agentCapturesDropped; }
    bool agentWirelessOutputOpen() const override { return false; }
    std::optional<QString> resolveContextKey(const std::shared_ptr<FieldAnchor>&) override { return {}; }
    void applyCleanupContext(const std::optional<QString>&) override {}
    void cancelEndTone() override {}
    void cancelOtherAudioResume() override {}
    void armReadyTone(bool) override {}
    void showRecordingIndicator(bool) override {}
    void applyTelemetryContext(const DictationConfig&, const std::optional<QString>&,
                               const std::optional<QString>&) override {}
    void configureStreamMode(DictationConfig&) override {}
    std::shared_ptr<DirectDictationCoordinator>
    setUpDirectCoordinator(bool, const std::optional<AnchorOrder>&, std::optional<InsertionTarget>) override {
        return nullptr;
    }
    void configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>&,
                               const std::optional<QString>&, const std::optional<StartFieldBinding>&,
                               const std::shared_ptr<FieldAnchor>&) override {}
    void configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>&,
                                      const std::optional<QString>&, const AnchorOrder&) override {}
    bool isPlainHoldKeyDictation() const override { return true; }
    void reportCaptureProblem(CaptureNoticePolicy::Notice) override {}
};

// The chords, the network report, the refusals and the own panels as the admission and the start
// ask them.
struct Neighbours final : ChordSteps, LifecycleSteps, RefusalSteps, LiveDriverHost {
    int chordsCleared = 0;
    int accessibilityNotices = 0;
    std::optional<bool> network;
    StartKind takeStartKind(bool assistant, bool translation, bool) override {
        return {assistant, translation};
    }
    void clearPendingChords() override { ++chordsCleared; }
    void dropPendingTranslationChord() override {}
    void endTranslationRestart() override {}
    void resetChords() override {}
    bool wantsEnabled() const override { return true; }
    std::optional<bool> networkAvailable() const override { return network; }
    void playRefusalTone() override {}
    void reportAccessibilityMissing() override { ++accessibilityNotices; }
    void agentCaptureText(const QString&) override {}
    void agentCaptureActivity() override {}
    void microphoneLive() override {}
    void captureClosed() override {}
};

class DictationAdmissionAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ControllerLinks links;
        links.session = session;
        links.microphonePermission = microphone;
        context.setLinks(std::move(links));
        steps.chords = &neighbours;
        steps.lifecycle = &neighbours;
        steps.refusals = &neighbours;
        fakes.notices.on.postNotice = [this](const NotificationEvent& e) {
            notices << e.title.value_or(QString());
        };
    }
    RejectCallback record() {
        return [this](std::optional<TelemetryEvent::DeviceRejection> why) { rejections.push_back(why); };
    }

    test::SeamFakes fakes;
    ControllerContext context{fakes.seams()};
    CurrentDictation current;
    ControllerSteps steps;
    Neighbours neighbours;
    Host host;
    std::shared_ptr<DictationSession> session = DictationSession::create({}, test::unavailableSessionPeers());
    std::shared_ptr<sim::SimMicrophonePermission> microphone =
        std::make_shared<sim::SimMicrophonePermission>();
    LiveDictationDriver live{context, current, steps, neighbours};
    DictationStarter starter{context, current, steps, live, host, host};
    DictationAdmission admission{context, current, steps, starter, host};
    QStringList notices;
    Rejections rejections;
};

} // namespace detail_DictationAdmissionAloneTest

using detail_DictationAdmissionAloneTest::DictationAdmissionAlone;
using detail_DictationAdmissionAloneTest::Rejections;
using namespace Qt::StringLiterals;
using R = TelemetryEvent::DeviceRejection;

// Offline ends the checks before the microphone is asked; a denied microphone is told once; an open
// question refuses this start and the user's answer comes too late for it; missing Accessibility
// refuses after its notice. Each refusal ends the trigger (the chords go).
TEST_F(DictationAdmissionAlone, StartChecksRefuseInTheirOrder) {
    neighbours.network = false;
    microphone->setStatus(MicrophoneAuthorization::denied);
    admission.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections, (Rejections{R::offline}));
    EXPECT_EQ(notices, QStringList{u"Keine Internetverbindung"_s});

    neighbours.network = true;
    admission.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections, (Rejections{R::offline, R::micDenied}));
    EXPECT_EQ(notices.last(), u"Mikrofon-Zugriff fehlt"_s);

    microphone->setStatus(MicrophoneAuthorization::notDetermined);
    admission.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections.size(), 2u) << "nothing until the user answers";
    microphone->answerPrompt(true);
    test::scheduler().settle();
    EXPECT_EQ(rejections, (Rejections{R::offline, R::micDenied, R::micPrompt}));

    current.needsAccessibility = true;
    admission.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections, (Rejections{R::offline, R::micDenied, R::micPrompt, R::noAx}));
    EXPECT_EQ(neighbours.accessibilityNotices, 1);
    EXPECT_EQ(neighbours.chordsCleared, 4);
    EXPECT_EQ(host.agentCapturesDropped, 4);
}

// Checks that pass hand the start over; here the start finds no signed-in session and refuses the
// trigger itself, without another rejection. A press without a signed-in user is refused at once.
TEST_F(DictationAdmissionAlone, PassedChecksHandOverToTheStart) {
    admission.runStartChecks(false, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_TRUE(rejections.empty());
    EXPECT_EQ(neighbours.chordsCleared, 1) << "the start refused the trigger";

    EXPECT_FALSE(admission.beginDictation(false, record()));
    EXPECT_EQ(rejections, (Rejections{R::signedOut}));
    EXPECT_EQ(session->phase(), DictationSession::Phase::idle);
}

} // namespace zv
