// What the capture start asks of the sound server and the devices: whether another program plays
// to an output, the default output's identity, whether capture may overlap the start tone on the
// devices of now (as the dictation's audio answers it), and the microphone test on a capture
// engine of its own.

#include "audio/AudioInputDevices.h"
#include "audio/CaptureDiagnostics.h"
#include "audio/CaptureLevelProbeEngine.h"
#include "audio/CaptureStartOrderPolicy.h"
#include "audio/OtherAudioControl.h"
#include "audio/OtherProcessOutput.h"
#include "devices/DictationAudio.h"
#include "foundation/MainQueue.h"
#include "platform/audio/sim/SimAudioCapture.h"

#include "OtherAudioFixture.h"
#include "support/FrameSink.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zv::detail_CaptureStartDevicesTest {

using namespace std::chrono_literals;
using test::scheduler;

constexpr std::uint32_t kSpeakers = 1;
constexpr qint64 kOwnPid = 4242;

SoundStream stream(std::uint32_t device, std::optional<qint64> pid, bool corked = false) {
    SoundStream s;
    s.index = 10;
    s.device = device;
    s.pid = pid;
    s.corked = corked;
    return s;
}

TEST(OtherProcessOutputState, OnlyAnotherProgramPlayingToTheDeviceCounts) {
    using Streams = std::vector<SoundStream>;
    struct Case {
        const char* name;
        SoundResult<Streams> streams;
        OtherProcessOutput expected;
    };
    const Case cases[] = {
        {"unreadable", std::unexpected(SoundServerError::Unavailable), OtherProcessOutput::unknown},
        {"nobody plays", Streams{}, OtherProcessOutput::no},
        {"only this program", Streams{stream(kSpeakers, kOwnPid)}, OtherProcessOutput::no},
        {"another device", Streams{stream(7, 900)}, OtherProcessOutput::no},
        {"paused by its program", Streams{stream(kSpeakers, 900, true)}, OtherProcessOutput::no},
        {"another program", Streams{stream(kSpeakers, kOwnPid), stream(kSpeakers, 900)},
         OtherProcessOutput::yes},
        {"a stream without a pid", Streams{stream(kSpeakers, std::nullopt)}, OtherProcessOutput::yes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(otherProcessOutputState(c.streams, kSpeakers, kOwnPid), c.expected) << c.name;
}

TEST(OtherProcessOutputState, AsksTheServerAndIsUnknownWhenItDoesNotAnswer) {
    auto server = std::make_shared<sim::SimSoundServer>();
    server->setOwnProcessId(kOwnPid);
    server->putPlayingStream(stream(kSpeakers, kOwnPid));
    std::vector<OtherProcessOutput> answers;
    const auto ask = [&] {
        otherProcessOutputState(*server, kSpeakers, MainQueue::instance(),
                                [&](OtherProcessOutput state) { answers.push_back(state); });
    };
    ask();
    scheduler().settle();
    server->putPlayingStream({11, kSpeakers, 900, QStringLiteral("Musik"), QStringLiteral("musik")});
    ask();
    scheduler().settle();
    server->setHung(true);
    ask();
    scheduler().advance(SoundServer::kCallBound - 1ms);
    EXPECT_EQ(answers.size(), 2u) << "still waiting for the server";
    scheduler().advance(1ms);
    EXPECT_EQ(answers,
              (std::vector{OtherProcessOutput::no, OtherProcessOutput::yes, OtherProcessOutput::unknown}));
}

struct Devices : ::testing::Test {
    test::SoundWorld world;
    OtherAudioControl control{*world.defaults, world.server};
    std::shared_ptr<sim::SimAudioCapture> capture = std::make_shared<sim::SimAudioCapture>();
    AudioInputDevices inputs{capture};

    static constexpr std::uint32_t kBuiltInMic = 11, kHeadsetMic = 12, kSilencerDevice = 13;

    void SetUp() override {
        capture->addDevice(
            {.id = kBuiltInMic, .uid = QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo")});
        capture->addDevice(
            {.id = kHeadsetMic, .uid = QStringLiteral("alsa_input.usb-Logitech_H390-00.mono-fallback")});
        capture->addDevice({.id = kSilencerDevice,
                            .uid = QString::fromLatin1(kSilencerDeviceUIDPrefix) + QStringLiteral("1")});
        capture->setDefaultInput(kBuiltInMic);
    }
    void output(const QString& name, SoundTransport transport) {
        world.server->putSink({kSpeakers, name, false, false, transport});
        world.server->setDefaultSink(kSpeakers);
    }
    OtherAudioControl::OutputIdentity identity() {
        std::optional<OtherAudioControl::OutputIdentity> answer;
        control.defaultOutputIdentity([&](const OtherAudioControl::OutputIdentity& id) { answer = id; });
        scheduler().settle();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(OtherAudioControl::OutputIdentity{});
    }
    // What a dictation start asks: the selected input (else the default) against the default
    // output, as the dictation's audio last heard of them.
    bool overlap(std::optional<QString> selected = std::nullopt) {
        scheduler().settle();
        return audio.captureOrderKnown(selected);
    }
    DictationAudio audio{&control, nullptr, &inputs, world.server};
};

TEST_F(Devices, DefaultOutputIdentityTellsWirelessOnlyForAKnownTransport) {
    using Identity = OtherAudioControl::OutputIdentity;
    const QString speakers = QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo");
    output(speakers, SoundTransport::Wired);
    EXPECT_EQ(identity(), (Identity{speakers, false}));
    output(QStringLiteral("bluez_sink.00_1B_66.a2dp_sink"), SoundTransport::Wireless);
    EXPECT_EQ(identity(), (Identity{QStringLiteral("bluez_sink.00_1B_66.a2dp_sink"), true}));
    output(speakers, SoundTransport::Unknown);
    EXPECT_EQ(identity(), (Identity{speakers, std::nullopt}));
    output(QString(), SoundTransport::Wired);
    EXPECT_EQ(identity(), (Identity{std::nullopt, false})) << "a device without a name has no UID";
    world.server->setDefaultSink(std::nullopt);
    EXPECT_EQ(identity(), Identity{});
    world.server->setFailure(sim::SimSoundServer::Op::Sinks, SoundServerError::Failed);
    EXPECT_EQ(identity(), Identity{});
}

TEST_F(Devices, CaptureOverlapsTheToneOnlyOnADistinctWiredOutput) {
    // Built-in microphone and built-in speakers: two devices, the output wired.
    output(QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo"), SoundTransport::Wired);
    EXPECT_TRUE(overlap());
    // A USB headset used for input and output is one device under two server names.
    output(QStringLiteral("alsa_output.usb-Logitech_H390-00.analog-stereo"), SoundTransport::Wired);
    EXPECT_FALSE(overlap(QStringLiteral("alsa_input.usb-Logitech_H390-00.mono-fallback")));
    EXPECT_TRUE(overlap()) << "the built-in microphone is another device";
    output(QStringLiteral("bluez_sink.00_1B_66.a2dp_sink"), SoundTransport::Wireless);
    EXPECT_FALSE(overlap());
    output(QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo"), SoundTransport::Unknown);
    EXPECT_FALSE(overlap());

    // Without a usable default input (none, or the silencer's own device) nothing overlaps.
    output(QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo"), SoundTransport::Wired);
    capture->setDefaultInput(kSilencerDevice);
    EXPECT_FALSE(overlap());
    capture->setDefaultInput(std::nullopt);
    EXPECT_FALSE(overlap());
}

TEST(CaptureStartOrder, DeviceIdentityJoinsOnlyAUsbCardsTwoSides) {
    struct Case {
        const char* uid;
        const char* identity;
    };
    const Case cases[] = {
        {"alsa_input.usb-Logitech_H390-00.mono-fallback", "usb-Logitech_H390-00"},
        {"alsa_output.usb-Logitech_H390-00.analog-stereo", "usb-Logitech_H390-00"},
        {"alsa_input.pci-0000_00_1f.3.analog-stereo", "alsa_input.pci-0000_00_1f.3.analog-stereo"},
        {"bluez_sink.00_1B_66.a2dp_sink", "bluez_sink.00_1B_66.a2dp_sink"},
        {"alsa_input.usb-", "alsa_input.usb-"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureStartOrderPolicy::deviceIdentity(QString::fromLatin1(c.uid)),
                  QString::fromLatin1(c.identity))
            << c.uid;
}

TEST(LevelProbeOnCapture, MetersTheChosenMicrophoneAndStopsQuietlyWhenItCannotStart) {
    auto capture = std::make_shared<sim::SimAudioCapture>();
    capture->addDevice({.id = 1, .uid = QStringLiteral("mic"), .amplitude = 0.3f});
    capture->setDefaultInput(1);
    auto* engine = new CaptureLevelProbeEngine(capture, sharedCaptureDiagnostics());
    auto probe = std::make_unique<MicLevelProbe>(std::unique_ptr<LevelProbeEngine>(engine));
    std::atomic<int> frames = 0;
    test::FrameSink::install(engine->engine(), [&](const QByteArray&) { ++frames; });

    probe->start(std::nullopt);
    scheduler().advance(1s);
    EXPECT_TRUE(probe->isRunning());
    EXPECT_GT(probe->levelMeter()->level(), 0.3f);
    EXPECT_EQ(frames, 0) << "the probe records nothing";

    probe->start(QStringLiteral("gone"));
    scheduler().advance(10s);
    EXPECT_FALSE(probe->isRunning());
    EXPECT_EQ(probe->levelMeter()->level(), 0.0f);

    probe.reset(); // shuts its engine down with it
    scheduler().settle();
}

// The microphone test keeps listening to a muted or silent source, so the meter moves as soon as
// the user speaks; an input that hands out nothing, or a dead signal a rebuild could heal but did
// not, still ends it.
TEST(LevelProbeOnCapture, ListensThroughSilenceAndStopsOnlyWhenCaptureReallyFails) {
    struct Case {
        const char* what;
        std::uint32_t transport;
        bool delivers;
        bool keepsRunning;
    };
    const Case cases[] = {
        {"silent built-in microphone", AudioTransport::builtIn, true, true},
        {"silent sound-server source", AudioTransport::virtualDevice, true, true},
        {"silent Bluetooth headset", AudioTransport::bluetooth, true, false},
        {"built-in microphone without buffers", AudioTransport::builtIn, false, false},
    };
    for (const Case& c : cases) {
        auto capture = std::make_shared<sim::SimAudioCapture>();
        capture->addDevice({.id = 1,
                            .uid = QStringLiteral("mic"),
                            .transport = c.transport,
                            .amplitude = 0,
                            .delivers = c.delivers});
        capture->setDefaultInput(1);
        auto probe = std::make_unique<MicLevelProbe>(
            std::make_unique<CaptureLevelProbeEngine>(capture, sharedCaptureDiagnostics()));

        probe->start(std::nullopt);
        scheduler().advance(20s);
        EXPECT_EQ(probe->isRunning(), c.keepsRunning) << c.what;
        EXPECT_EQ(probe->levelMeter()->level(), 0.0f) << c.what;
        capture->updateDevice(QStringLiteral("mic"), [](sim::SimInputDevice& d) {
            d.amplitude = 0.3f;
            d.delivers = true;
        });
        scheduler().advance(1s);
        if (c.keepsRunning)
            EXPECT_GT(probe->levelMeter()->level(), 0.3f) << c.what;
        else
            EXPECT_EQ(probe->levelMeter()->level(), 0.0f) << c.what;

        probe.reset();
        scheduler().settle();
    }
}

} // namespace zv::detail_CaptureStartDevicesTest
