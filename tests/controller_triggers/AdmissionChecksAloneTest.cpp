// The admission stage's checks on their own, with stand-ins for the rest of the controller: the
// checks before a start run in their order, each refusal reaches the trigger's caller once, and a
// start that passes them all goes on to the start.

#include "support/AdmissionStageAlone.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AdmissionChecksAloneTest {

using namespace Qt::StringLiterals;
using Rejections = std::vector<std::optional<TelemetryEvent::DeviceRejection>>;

class AdmissionChecksAlone : public ::testing::Test, protected test::AdmissionStageAlone {
protected:
    RejectCallback record() {
        return [this](std::optional<TelemetryEvent::DeviceRejection> why) { rejections.push_back(why); };
    }

    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    sim::SimMicrophonePermission* microphone = rig.simMicrophone();
    Rejections rejections;
};

} // namespace detail_AdmissionChecksAloneTest

using detail_AdmissionChecksAloneTest::AdmissionChecksAlone;
using detail_AdmissionChecksAloneTest::Rejections;
using namespace Qt::StringLiterals;
using R = TelemetryEvent::DeviceRejection;

// Offline ends the checks before the microphone is asked; a denied microphone is told once; an open
// question refuses this start and the user's answer comes too late for it; missing Accessibility
// refuses after its notice. Each refusal ends the trigger (the chords go).
TEST_F(AdmissionChecksAlone, StartChecksRefuseInTheirOrder) {
    neighbours.network = false;
    microphone->setStatus(MicrophoneAuthorization::denied);
    stage.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections, (Rejections{R::offline}));
    EXPECT_EQ(noticeTitles, QStringList{u"Keine Internetverbindung"_s});

    neighbours.network = true;
    stage.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections, (Rejections{R::offline, R::micDenied}));
    EXPECT_EQ(noticeTitles.last(), u"Mikrofon-Zugriff fehlt"_s);

    microphone->setStatus(MicrophoneAuthorization::notDetermined);
    stage.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections.size(), 2u) << "nothing until the user answers";
    microphone->answerPrompt(true);
    test::scheduler().settle();
    EXPECT_EQ(rejections, (Rejections{R::offline, R::micDenied, R::micPrompt}));

    test::pipelineWrites(runs).setNeedsAccessibility(true);
    stage.runStartChecks(true, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_EQ(rejections, (Rejections{R::offline, R::micDenied, R::micPrompt, R::noAx}));
    EXPECT_EQ(accessibilityNotices(), 1);
    EXPECT_EQ(refusedTriggers, 4);
}

// Checks that pass hand the start over; here the start finds no signed-in session and refuses the
// trigger itself, without another rejection. A press without a signed-in user is refused at once.
TEST_F(AdmissionChecksAlone, PassedChecksHandOverToTheStart) {
    stage.runStartChecks(false, record(), StartCheckMember::deviceAssistant, std::nullopt);
    EXPECT_TRUE(rejections.empty());
    EXPECT_EQ(refusedTriggers, 1) << "the start refused the trigger";

    EXPECT_FALSE(stage.beginDictation(false, record()));
    EXPECT_EQ(rejections, (Rejections{R::signedOut}));
    EXPECT_EQ(session->phase(), DictationSession::Phase::idle);
}

} // namespace zv
