// The device controller over real drivers on the simulated bus: merged state, connection and
// mode-problem telemetry, presses forwarded with their product, refusals and their counting.

#include "devices/DictationDeviceController.h"
#include "DeviceFixture.h"
#include "devices/SpeechMikeController.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/MainQueue.h"
#include "support/TelemetrySinkFake.h"

namespace zv::test {

class DeviceController : public DeviceFixture {
protected:
    void SetUp() override {
        sink.onRecord = [this](const TelemetryEvent& e) { events.push_back(e); };
        sink.onCount = [this](TelemetryCounter c) { counters.push_back(toRaw(c)); };
        telemetry = DeviceTelemetry::create(sink);
        controller = std::make_unique<DictationDeviceController>(bus, telemetry);
        controller->bind(&settings, phase);
        controller->startDrivers();
        settle();
    }
    std::vector<TelemetryEvent> events;
    QStringList counters;
    TelemetrySinkFake sink;
    std::shared_ptr<DeviceTelemetry> telemetry;
    std::unique_ptr<DictationDeviceController> controller;
};

TEST_F(DeviceController, MergesLabelsInDriverOrderAndCountsConnectionsOnce) {
    auto foot = bus->plug(footIdentity());
    settle();
    auto mic = bus->plug(powerMicIIIIdentity());
    settle();
    EXPECT_TRUE(controller->isConnected());
    EXPECT_EQ(controller->modelLabel(), QStringLiteral("PowerMic III, Fußschalter ACC2310/2320"));
    EXPECT_EQ(controller->connectedProducts().size(), 2u);
    ASSERT_EQ(controller->connectedMicrophoneProducts().size(), 1u);
    EXPECT_EQ(controller->connectedMicrophoneProducts()[0].deviceClass, DictationDeviceClass::powermic3);
    EXPECT_EQ(counters, (texts({"dev_connect_foot", "dev_connect_powermic3"})));

    // A change of another driver does not count a connection again; a reconnect does.
    bus->unplug(mic);
    settle();
    EXPECT_EQ(controller->modelLabel(), QStringLiteral("Fußschalter ACC2310/2320"));
    bus->plug(powerMicIIIIdentity());
    settle();
    EXPECT_EQ(counters, (texts({"dev_connect_foot", "dev_connect_powermic3", "dev_connect_powermic3"})));
    bus->unplug(foot);
    settle();
    EXPECT_EQ(controller->modelLabel(), QStringLiteral("PowerMic III"));
}

TEST_F(DeviceController, ModeProblemIsSentOncePerConnection) {
    bus->plug(powerMicIVIdentity()); // answers nothing: identification times out
    settle();
    scheduler().advance(SpeechMikeController::kRequestTimeout);
    settle();
    EXPECT_TRUE(controller->eventModeProblem());
    auto modeProblems = [this] {
        return std::count_if(events.begin(), events.end(), [](const TelemetryEvent& e) {
            return std::holds_alternative<TelemetryEvent::DeviceModeProblem>(e.payload);
        });
    };
    EXPECT_EQ(modeProblems(), 1);
    controller->refreshState();
    EXPECT_EQ(modeProblems(), 1);
}

TEST_F(DeviceController, PressesReachTheEntriesAndRefusalsClearTheDevice) {
    std::vector<std::optional<DictationDeviceProduct>> pressed;
    std::vector<DictationDeviceController::PressCompletion> completions;
    QObject::connect(
        controller.get(), &DictationDeviceController::recordPressed,
        [&](std::optional<DictationDeviceProduct> product, DictationDeviceController::PressCompletion done) {
            pressed.push_back(product);
            completions.push_back(std::move(done));
        });
    int releases = 0;
    QObject::connect(controller.get(), &DictationDeviceController::released, [&] { ++releases; });
    auto mic = bus->plug(powerMicIIIIdentity());
    settle();

    bus->input(mic, bytes({0x00, 0x04, 0x00}));
    bus->input(mic, bytes({0x00, 0x00, 0x00})); // a tap: latched in hybrid mode
    settle();
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0]->deviceClass, DictationDeviceClass::powermic3);
    EXPECT_EQ(controller->recordPressCount(), 1);
    auto& intents = controller->drivers()[1]->intents();
    EXPECT_TRUE(intents.recording);

    // Refused: the device forgets its recording, so the next press starts again.
    completions[0](TelemetryEvent::DeviceRejection::signedOut);
    EXPECT_FALSE(intents.recording);
    bus->input(mic, bytes({0x00, 0x04, 0x00}));
    settle();
    EXPECT_EQ(pressed.size(), 2u);
    EXPECT_EQ(releases, 0);

    // A refusal that arrives after a newer press leaves the device alone, and is still reported.
    intents.press(DictationDeviceAction::stop);
    bus->input(mic, bytes({0x00, 0x00, 0x00}));
    bus->input(mic, bytes({0x00, 0x04, 0x00}));
    settle();
    ASSERT_EQ(pressed.size(), 3u);
    completions[1](TelemetryEvent::DeviceRejection::busy);
    EXPECT_TRUE(intents.recording);

    scheduler().advance(std::chrono::seconds(10));
    std::vector<TelemetryEvent::DevicePressRejected> rejected;
    for (const auto& e : events)
        if (const auto* r = std::get_if<TelemetryEvent::DevicePressRejected>(&e.payload))
            rejected.push_back(*r);
    ASSERT_EQ(rejected.size(), 2u);
    for (const auto& r : rejected) {
        EXPECT_EQ(r.device, TelemetryEvent::DeviceClass::powermic3);
        EXPECT_EQ(r.action, TelemetryEvent::DeviceAction::start);
    }
}

TEST_F(DeviceController, UnsetEntriesStillCountAndControlOffIsReported) {
    auto foot = bus->plug(footIdentity());
    auto mic = bus->plug(powerMicIIIIdentity());
    settle();
    counters.clear();
    // Each driver has its own queue: settle in between to keep the order.
    bus->input(mic, bytes({0x00, 0x04, 0x00}));
    settle();
    bus->input(foot, bytes({0x04}));
    settle();
    EXPECT_EQ(controller->recordPressCount(), 1);
    EXPECT_EQ(counters, (texts({"dev_press_start", "dev_press_field"})));

    settings.setSpeechMikeEnabled(false);
    bus->input(foot, bytes({0x0C}));
    settle();
    scheduler().advance(std::chrono::seconds(10));
    const auto* r = std::get_if<TelemetryEvent::DevicePressRejected>(&events.back().payload);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->device, TelemetryEvent::DeviceClass::foot);
    EXPECT_EQ(r->action, TelemetryEvent::DeviceAction::stop);
    EXPECT_EQ(r->why, TelemetryEvent::DeviceRejection::controlOff);
}

TEST_F(DeviceController, LostRecordingAndAssistantTakeOver) {
    auto foot = bus->plug(footIdentity());
    settle();
    bus->input(foot, bytes({0x02})); // hold down: recording
    settle();
    auto& intents = controller->drivers()[2]->intents();
    controller->releaseTakenOverByAssistant();
    EXPECT_TRUE(intents.releaseTakenOver);
    bus->unplug(foot);
    settle();
    ASSERT_FALSE(events.empty());
    const auto* lost = std::get_if<TelemetryEvent::DeviceLostRecording>(&events.back().payload);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->device, TelemetryEvent::DeviceClass::foot);
}

TEST_F(DeviceController, FailedHidOpenIsCountedPerDriver) {
    auto hid = std::make_shared<sim::SimHidBus>();
    hid->setOpenStatus(kHidNotPermitted);
    DictationDeviceController failing(hid, telemetry);
    failing.bind(&settings, phase);
    counters.clear();
    failing.startDrivers();
    EXPECT_EQ(counters, (texts({"dev_hid_open_failed", "dev_hid_open_failed", "dev_hid_open_failed"})));
}

} // namespace zv::test
