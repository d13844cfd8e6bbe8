// PowerMic III and foot controls: mask decoding, the light, device control off, second devices
// and unplugging, all through the simulated HID bus.

#include "devices/BitmaskDictationDevice.h"
#include "DeviceFixture.h"

namespace zv::test {

class BitmaskDevice : public DeviceFixture {
protected:
    std::shared_ptr<BitmaskDictationDevice> driver(BitmaskDictationDevice::Profile profile) {
        auto d = BitmaskDictationDevice::create(std::move(profile), bus);
        log.attach(d->intents());
        d->bind(&settings, phase);
        d->start();
        settle();
        return d;
    }
    void send(const std::shared_ptr<sim::SimHidDevice>& dev, const QByteArray& report, std::uint8_t id = 0) {
        bus->input(dev, report, id);
        settle();
    }
    IntentLog log;
};

TEST_F(BitmaskDevice, PowerMicIIIRecordButtonAndReportIds) {
    auto d = driver(BitmaskDictationDevice::powerMicIII());
    auto mic = bus->plug(powerMicIIIIdentity());
    settle();
    ASSERT_TRUE(d->isConnected());
    EXPECT_EQ(d->modelLabel(), QStringLiteral("PowerMic III"));
    EXPECT_EQ(d->connectedProduct(), (DictationDeviceProduct{0x0554, QStringLiteral("PowerMic III"), true,
                                                             DictationDeviceClass::powermic3}));

    send(mic, bytes({0x00, 0x04, 0x00})); // record down
    EXPECT_EQ(log.take(), (Events{"press"}));
    send(mic, bytes({0x00, 0x04, 0x00})); // the same mask again: nothing
    send(mic, bytes({0x00, 0x04}));       // too short for the 16-bit mask: ignored
    EXPECT_TRUE(log.events.empty());
    scheduler().advance(std::chrono::seconds(1));
    send(mic, bytes({0x00, 0x00, 0x00})); // held past the tap threshold: released
    EXPECT_EQ(log.take(), (Events{"release"}));

    // With a numbered report the ID byte goes first; positions count after it.
    send(mic, bytes({0x05, 0x00, 0x08, 0x00}), 0x05);
    EXPECT_EQ(log.take(), (Events{"next"}));
}

TEST_F(BitmaskDevice, FootControlBitsInProfileOrder) {
    auto d = driver(BitmaskDictationDevice::footControl());
    auto foot = bus->plug(footIdentity(0x091A));
    settle();
    EXPECT_EQ(d->modelLabel(), QStringLiteral("Fußschalter ACC2330"));
    EXPECT_FALSE(d->connectedProduct()->hasMicrophone);

    send(foot, bytes({0x02})); // hold: push-to-talk
    send(foot, bytes({0x03})); // previous field while hold stays down
    send(foot, bytes({0x00})); // hold released
    EXPECT_EQ(log.take(), (Events{"press", "previous", "release"}));

    // Two bits at once: handled in the profile's order, press before release per entry.
    send(foot, bytes({0x02}));
    send(foot, bytes({0x0C})); // hold up, next and stop down
    EXPECT_EQ(log.take(), (Events{"press", "release", "next", "stop"}));
}

TEST_F(BitmaskDevice, ControlOffReportsPressesOnly) {
    auto d = driver(BitmaskDictationDevice::footControl());
    auto foot = bus->plug(footIdentity());
    settle();
    settings.setSpeechMikeEnabled(false);
    send(foot, bytes({0x08}));
    send(foot, bytes({0x00}));
    EXPECT_EQ(log.take(), (Events{"disabled:" + std::to_string(int(DictationDeviceAction::stop))}));
}

TEST_F(BitmaskDevice, PowerMicIIILightFollowsThePhase) {
    auto d = driver(BitmaskDictationDevice::powerMicIII());
    auto mic = bus->plug(powerMicIIIIdentity());
    settle();
    // Connected while idle: the light is set off once.
    EXPECT_EQ(hexOf(mic->written()), (Hex{"00 00"}));
    mic->clearWritten();

    phase->setPhase(DictationPhaseFeed::Phase::recording);
    phase->setPhase(DictationPhaseFeed::Phase::recording); // a repeat sends nothing
    settle();
    phase->setPhase(DictationPhaseFeed::Phase::finalizing);
    settle();
    EXPECT_EQ(hexOf(mic->written()), (Hex{"00 02", "00 00"}));

    mic->clearWritten();
    d->lightsOff(); // written before it returns
    EXPECT_EQ(hexOf(mic->written()), (Hex{"00 00"}));
}

TEST_F(BitmaskDevice, UnplugWhileRecordingReleasesThenReportsTheLoss) {
    auto d = driver(BitmaskDictationDevice::footControl());
    auto foot = bus->plug(footIdentity());
    settle();
    send(foot, bytes({0x02}));
    log.take();
    bus->unplug(foot);
    settle();
    EXPECT_EQ(log.take(), (Events{"release", "lost"}));
    EXPECT_FALSE(d->isConnected());
    EXPECT_FALSE(d->modelLabel());
    EXPECT_FALSE(d->connectedProduct());
}

TEST_F(BitmaskDevice, ASecondDeviceOfTheClassIsIgnoredUntilReplugged) {
    auto d = driver(BitmaskDictationDevice::footControl());
    auto first = bus->plug(footIdentity());
    settle();
    auto second = bus->plug(footIdentity(0x091A));
    settle();
    EXPECT_TRUE(
        logs().contains(QStringLiteral("FootControl"), QStringLiteral("Weiteres Gerät dieser Klasse")));
    EXPECT_EQ(d->modelLabel(), QStringLiteral("Fußschalter ACC2310/2320"));
    send(second, bytes({0x02}));
    EXPECT_TRUE(log.events.empty());

    bus->unplug(first);
    settle();
    EXPECT_FALSE(d->isConnected()); // the second one is not adopted now
    bus->unplug(second);
    bus->plug(footIdentity(0x091A));
    settle();
    EXPECT_TRUE(d->isConnected());
}

TEST_F(BitmaskDevice, FailedOpenIsFlaggedAndStillActivates) {
    bus->setOpenStatus(kHidNotPermitted);
    auto d = driver(BitmaskDictationDevice::powerMicIII());
    EXPECT_TRUE(d->hidOpenFailed());
    EXPECT_TRUE(logs().contains(QStringLiteral("PowerMicIII"),
                                QStringLiteral("IOHIDManagerOpen fehlgeschlagen: 0xe00002e2")));
    bus->plug(powerMicIIIIdentity());
    settle();
    EXPECT_TRUE(d->isConnected());
}

} // namespace zv::test
