// The start on its own, without a controller: a start it cannot make refuses the trigger (the
// chords go, a waiting agent capture is dropped), the network check reads the lifecycle's report,
// and a closed lid's switch to another microphone is announced once until the lid opens again.

#include "support/AdmissionStageAlone.h"
#include "support/SessionFakes.h"

#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AdmissionStartAloneTest {

using namespace Qt::StringLiterals;

class AdmissionStartAlone : public ::testing::Test, protected test::AdmissionStageAlone {
protected:
    void SetUp() override {
        fakes.notices.on.postNotice = [this](const NotificationEvent& e) { notices.push_back(e); };
    }

    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    std::vector<NotificationEvent> notices;
    std::vector<std::optional<TelemetryEvent::DeviceRejection>> rejections;
};

} // namespace detail_AdmissionStartAloneTest

using detail_AdmissionStartAloneTest::AdmissionStartAlone;
using namespace Qt::StringLiterals;

// Without the settings and a signed-in session the start ends at its guards: the upgrade windows
// and the pending chord go, a pending agent capture is dropped, nothing is set up or started.
TEST_F(AdmissionStartAlone, AStartWithoutItsStoresRefusesTheTrigger) {
    stage.startDictation(false, false, std::nullopt, false, nullptr, false, true);
    stage.startDictation(true, false, std::nullopt, true, nullptr, true, false);
    EXPECT_EQ(refusedTriggers, 2);
    EXPECT_EQ(neighbours.setUps, 0);
    EXPECT_EQ(session->phase(), DictationSession::Phase::idle);
    EXPECT_TRUE(notices.empty());
}

// The network check answers from the lifecycle's last report: unknown and online pass, offline
// refuses with its rejection, the trigger's refusal and one notice.
TEST_F(AdmissionStartAlone, TheNetworkCheckReadsTheLifecycleReport) {
    const auto reject = [this](std::optional<TelemetryEvent::DeviceRejection> why) {
        rejections.emplace_back(why);
    };
    EXPECT_TRUE(stage.ensureNetworkAvailable(reject));
    neighbours.network = true;
    EXPECT_TRUE(stage.ensureNetworkAvailable(reject));
    EXPECT_TRUE(rejections.empty());
    neighbours.network = false;
    EXPECT_FALSE(stage.ensureNetworkAvailable(reject));
    EXPECT_EQ(rejections, (std::vector<std::optional<TelemetryEvent::DeviceRejection>>{
                              TelemetryEvent::DeviceRejection::offline}));
    EXPECT_EQ(refusedTriggers, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, u"Keine Internetverbindung"_s);
}

// A closed lid's switch to another microphone is told once per device; once the lid is open again
// the next switch is told again.
TEST_F(AdmissionStartAlone, ALidSwitchIsAnnouncedOnceUntilTheLidOpens) {
    std::optional<bool> lidOpen = false;
    fakes.audio.on.isLidOpen = [&] { return lidOpen; };
    fakes.audio.on.resolveClamshell = [&](const std::optional<QString>&, std::optional<bool> open) {
        return open.value_or(false)
                   ? ClamshellAnswer{ClamshellResolution::notApplicable, {}, {}}
                   : ClamshellAnswer{ClamshellResolution::switched, u"usb-1"_s, u"USB Mikro"_s};
    };
    EXPECT_EQ(stage.resolveStartMicrophone(false), (MicrophonePick{false, u"usb-1"_s}));
    EXPECT_EQ(stage.resolveStartMicrophone(false), (MicrophonePick{false, u"usb-1"_s}));
    EXPECT_EQ(notices.size(), 1u);

    lidOpen = true;
    EXPECT_EQ(stage.resolveStartMicrophone(false), (MicrophonePick{false, std::nullopt}));
    lidOpen = false;
    EXPECT_EQ(stage.resolveStartMicrophone(false), (MicrophonePick{false, u"usb-1"_s}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, u"Aufnahme über „USB Mikro“"_s);
}

} // namespace zv
