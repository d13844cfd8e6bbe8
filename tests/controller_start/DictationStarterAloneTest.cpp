// The start on its own, without a controller: a start it cannot make refuses the trigger through
// the chords and the agent capture it asks, the network check reads the lifecycle's report, and a
// closed lid's switch to another microphone is announced once until the lid opens again.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/SessionFakes.h"

#include "controller/DictationStarter.h"
#include "controller/LiveDictationDriver.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationStarterAloneTest {

using namespace Qt::StringLiterals;

// The controller as the start asks it; counts what a refusal and a start ask of it.
struct Host final : StartHost, LiveSetUpSteps {
    int agentCapturesDropped = 0;
    int setUps = 0;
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
    void configureStreamMode(DictationConfig&) override { ++setUps; }
    std::shared_ptr<DirectDictationCoordinator>
    setUpDirectCoordinator(bool, const std::optional<AnchorOrder>&, std::optional<InsertionTarget>) override {
        ++setUps;
        return nullptr;
    }
    void configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>&,
                               const std::optional<QString>&, const std::optional<StartFieldBinding>&,
                               const std::shared_ptr<FieldAnchor>&) override {}
    void configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>&,
                                      const std::optional<QString>&, const AnchorOrder&) override {}
};

// The chords, the network report and the own panels as the start asks them.
struct Neighbours final : ChordSteps, LifecycleSteps, LiveDriverHost {
    int chordsCleared = 0;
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
    void agentCaptureText(const QString&) override {}
    void agentCaptureActivity() override {}
    void microphoneLive() override {}
    void captureClosed() override {}
};

class DictationStarterAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ControllerLinks links;
        links.session = session;
        context.setLinks(std::move(links));
        steps.chords = &neighbours;
        steps.lifecycle = &neighbours;
        fakes.notices.on.postNotice = [this](const NotificationEvent& e) { notices.push_back(e); };
    }

    test::SeamFakes fakes;
    ControllerContext context{fakes.seams()};
    CurrentDictation current;
    ControllerSteps steps;
    Neighbours neighbours;
    Host host;
    std::shared_ptr<DictationSession> session = DictationSession::create({}, test::unavailableSessionPeers());
    LiveDictationDriver live{context, current, steps, neighbours};
    DictationStarter starter{context, current, steps, live, host, host};
    std::vector<NotificationEvent> notices;
    std::vector<std::optional<TelemetryEvent::DeviceRejection>> rejections;
};

} // namespace detail_DictationStarterAloneTest

using detail_DictationStarterAloneTest::DictationStarterAlone;
using namespace Qt::StringLiterals;

// Without the settings and a signed-in session the start ends at its guards: the upgrade windows
// and the pending chord go, a pending agent capture is dropped, nothing is set up or started.
TEST_F(DictationStarterAlone, AStartWithoutItsStoresRefusesTheTrigger) {
    starter.startDictation(false, false, std::nullopt, false, nullptr, false, true);
    starter.startDictation(true, false, std::nullopt, true, nullptr, true, false);
    EXPECT_EQ(neighbours.chordsCleared, 2);
    EXPECT_EQ(host.agentCapturesDropped, 2);
    EXPECT_EQ(host.setUps, 0);
    EXPECT_EQ(session->phase(), DictationSession::Phase::idle);
    EXPECT_TRUE(notices.empty());
}

// The network check answers from the lifecycle's last report: unknown and online pass, offline
// refuses with its rejection, the trigger's refusal and one notice.
TEST_F(DictationStarterAlone, TheNetworkCheckReadsTheLifecycleReport) {
    const auto reject = [this](TelemetryEvent::DeviceRejection why) { rejections.emplace_back(why); };
    EXPECT_TRUE(starter.ensureNetworkAvailable(reject));
    neighbours.network = true;
    EXPECT_TRUE(starter.ensureNetworkAvailable(reject));
    EXPECT_TRUE(rejections.empty());
    neighbours.network = false;
    EXPECT_FALSE(starter.ensureNetworkAvailable(reject));
    EXPECT_EQ(rejections, (std::vector<std::optional<TelemetryEvent::DeviceRejection>>{
                              TelemetryEvent::DeviceRejection::offline}));
    EXPECT_EQ(neighbours.chordsCleared, 1);
    EXPECT_EQ(host.agentCapturesDropped, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, u"Keine Internetverbindung"_s);
}

// A closed lid's switch to another microphone is told once per device; once the lid is open again
// the next switch is told again.
TEST_F(DictationStarterAlone, ALidSwitchIsAnnouncedOnceUntilTheLidOpens) {
    std::optional<bool> lidOpen = false;
    fakes.audio.on.isLidOpen = [&] { return lidOpen; };
    fakes.audio.on.resolveClamshell = [&](const std::optional<QString>&, std::optional<bool> open) {
        return open.value_or(false)
                   ? ClamshellAnswer{ClamshellResolution::notApplicable, {}, {}}
                   : ClamshellAnswer{ClamshellResolution::switched, u"usb-1"_s, u"USB Mikro"_s};
    };
    EXPECT_EQ(starter.resolveStartMicrophone(false), (MicrophonePick{false, u"usb-1"_s}));
    EXPECT_EQ(starter.resolveStartMicrophone(false), (MicrophonePick{false, u"usb-1"_s}));
    EXPECT_EQ(notices.size(), 1u);

    lidOpen = true;
    EXPECT_EQ(starter.resolveStartMicrophone(false), (MicrophonePick{false, std::nullopt}));
    lidOpen = false;
    EXPECT_EQ(starter.resolveStartMicrophone(false), (MicrophonePick{false, u"usb-1"_s}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, u"Aufnahme über „USB Mikro“"_s);
}

} // namespace zv
