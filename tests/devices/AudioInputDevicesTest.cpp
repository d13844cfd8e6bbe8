// The input catalogue: labels, what is never listed, the lid, the closed-lid decision, the
// microphone pickers, and the same catalogue on a real sound server.

#include "audio/AudioInputDevices.h"
#include "devices/MicrophoneChoice.h"
#include "foundation/UserDefaults.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/lid/sim/SimLidSensor.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace zv::test {

namespace detail_AudioInputDevicesTest {

AudioInputDevice dev(std::uint32_t id, const char* uid, const char* name, bool builtIn = false,
                     bool isVirtual = false) {
    return {id, QString::fromUtf8(uid), QString::fromUtf8(name), builtIn, isVirtual};
}

QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    scheduler().pumpUntil([&] { return p.state() == QProcess::NotRunning; });
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace detail_AudioInputDevicesTest

TEST(AudioInputDevices, Labels) {
    using detail_AudioInputDevicesTest::dev;
    const auto headsetB = dev(1, "B", "USB Headset");
    const auto headsetA = dev(2, "A", "USB Headset");
    const auto internal = dev(3, "C", "Internes Mikrofon", true);
    const auto both = dev(4, "D", "Loop", true, true);
    const std::vector<AudioInputDevice> list = {headsetB, headsetA, internal, both};
    EXPECT_EQ(AudioInputDevices::label(headsetA, list), QStringLiteral("USB Headset · 1"));
    EXPECT_EQ(AudioInputDevices::label(headsetB, list), QStringLiteral("USB Headset · 2"));
    EXPECT_EQ(AudioInputDevices::label(internal, list), QStringLiteral("Internes Mikrofon (eingebaut)"));
    EXPECT_EQ(AudioInputDevices::label(both, list), QStringLiteral("Loop (eingebaut) (virtuell)"));
    // Not in the list: no counter, even though two listed devices share its name.
    EXPECT_EQ(AudioInputDevices::label(dev(9, "Z", "USB Headset"), list), QStringLiteral("USB Headset"));
    EXPECT_EQ(AudioInputDevices::label(headsetA, {headsetA}), QStringLiteral("USB Headset"));

    const auto options = MicrophoneChoice::deviceOptions(list);
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0], (MicrophoneChoice::Option{QStringLiteral("B"), QStringLiteral("USB Headset · 2")}));
    EXPECT_EQ(options[1], (MicrophoneChoice::Option{QStringLiteral("A"), QStringLiteral("USB Headset · 1")}));
    EXPECT_TRUE(MicrophoneChoice::deviceOptions({}).empty());
}

TEST(AudioInputDevices, OwnAndSystemAggregatesAreNeverInput) {
    auto capture = std::make_shared<sim::SimAudioCapture>();
    capture->addDevice({.id = 1, .uid = QStringLiteral("mic"), .name = QStringLiteral("Mic")});
    capture->addDevice({.id = 2,
                        .uid = QStringLiteral("at.qelto.zelvan.fremdton-sperre.1"),
                        .name = QStringLiteral("Sperre")});
    capture->addDevice(
        {.id = 3, .uid = QStringLiteral("x"), .name = QStringLiteral("CADefaultDeviceAggregate-12")});
    capture->addDevice(
        {.id = 4, .uid = QStringLiteral("speaker"), .name = QStringLiteral("Out"), .inputChannels = 0});
    const AudioInputDevices inputs(capture);
    const auto listed = inputs.inputDevices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].uid, QStringLiteral("mic"));
    capture->setDefaultInput(2);
    EXPECT_FALSE(inputs.defaultInputUID());
    EXPECT_FALSE(inputs.isLidOpen()); // no lid sensor: cannot be told
}

TEST(AudioInputDevices, ClamshellDecision) {
    using detail_AudioInputDevicesTest::dev;
    using R = AudioInputDevices::ClamshellResolution;
    const auto builtIn = dev(1, "builtin", "Internes Mikrofon", true);
    const auto usb1 = dev(2, "usb1", "USB Mic");
    const auto usb2 = dev(3, "usb2", "Headset");
    const auto loop = dev(4, "loop", "Loopback", false, true);
    struct Case {
        const char* name;
        std::optional<QString> selected;
        std::optional<bool> lidOpen;
        std::vector<AudioInputDevice> devices;
        std::optional<QString> defaultUID;
        R expected;
    };
    const Case cases[] = {
        {"lid open",
         std::nullopt,
         true,
         {builtIn, usb1},
         QStringLiteral("builtin"),
         AudioInputDevices::NotApplicable{}},
        {"lid unreadable",
         std::nullopt,
         std::nullopt,
         {builtIn, usb1},
         QStringLiteral("builtin"),
         AudioInputDevices::NotApplicable{}},
        {"default is built-in, one USB",
         std::nullopt,
         false,
         {builtIn, usb1, loop},
         QStringLiteral("builtin"),
         AudioInputDevices::Switched{usb1, QStringLiteral("USB Mic")}},
        {"default is built-in, two USB",
         std::nullopt,
         false,
         {builtIn, usb1, usb2},
         QStringLiteral("builtin"),
         AudioInputDevices::Ambiguous{}},
        {"default is built-in, none",
         std::nullopt,
         false,
         {builtIn, loop},
         QStringLiteral("builtin"),
         AudioInputDevices::NoCandidate{}},
        {"built-in chosen, one USB is the default",
         QStringLiteral("builtin"),
         false,
         {builtIn, usb1, usb2},
         QStringLiteral("usb2"),
         AudioInputDevices::Switched{usb2, QStringLiteral("Headset")}},
        {"external chosen",
         QStringLiteral("usb1"),
         false,
         {builtIn, usb1},
         QStringLiteral("builtin"),
         AudioInputDevices::NotApplicable{}},
        {"no built-in input",
         std::nullopt,
         false,
         {usb1},
         QStringLiteral("usb1"),
         AudioInputDevices::NotApplicable{}},
        {"nothing chosen, no default",
         std::nullopt,
         false,
         {builtIn, usb1},
         std::nullopt,
         AudioInputDevices::NotApplicable{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioInputDevices::resolveClamshell(c.selected, c.lidOpen, c.devices, c.defaultUID),
                  c.expected)
            << c.name;

    // The same through the catalogue, with the lid from its sensor.
    auto capture = std::make_shared<sim::SimAudioCapture>();
    capture->addDevice({.id = 1,
                        .uid = QStringLiteral("builtin"),
                        .name = QStringLiteral("Internes Mikrofon"),
                        .isBuiltIn = true});
    capture->addDevice({.id = 2,
                        .uid = QStringLiteral("usb1"),
                        .name = QStringLiteral("USB Mic"),
                        .transport = AudioTransport::usb});
    capture->setDefaultInput(1);
    auto lid = std::make_shared<sim::SimLidSensor>();
    const AudioInputDevices inputs(capture, lid);
    lid->setLidOpen(false);
    EXPECT_EQ(inputs.resolveClamshell(std::nullopt, inputs.isLidOpen()),
              R(AudioInputDevices::Switched{usb1, QStringLiteral("USB Mic")}));
}

TEST(MicrophoneChoice, StoresTheChoice) {
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    SettingsStore settings{defaults};
    settings.setAudioInputMode(AudioInputMode::priorityList);
    MicrophoneChoice::apply(MicrophoneChoice::Device{QStringLiteral("usb1")}, settings);
    EXPECT_EQ(settings.inputDeviceUID(), QStringLiteral("usb1"));
    EXPECT_EQ(settings.audioInputMode(), AudioInputMode::specificDevice);
    MicrophoneChoice::apply(MicrophoneChoice::SystemDefault{}, settings);
    EXPECT_EQ(settings.inputDeviceUID(), QStringLiteral("usb1"));
    EXPECT_EQ(settings.audioInputMode(), AudioInputMode::systemDefault);
    // Persisted: a new store on the same defaults reads both back.
    SettingsStore again{defaults};
    EXPECT_EQ(again.inputDeviceUID(), QStringLiteral("usb1"));
    EXPECT_EQ(again.audioInputMode(), AudioInputMode::systemDefault);
}

TEST(AudioInputDevicesOnPulseAudio, SourcesAreListedAndLabelledAndTheSilencerIsLeftOut) {
    using detail_AudioInputDevicesTest::pactl;
    if (qgetenv("ZV_TEST_PULSE") != "1") {
        if (qgetenv("CI") == "true")
            FAIL() << "no private PulseAudio daemon (tests/support/with-pulseaudio.sh)";
        GTEST_SKIP() << "needs a private PulseAudio: run through tests/support/with-pulseaudio.sh";
    }
    QStringList modules;
    for (const char* name : {"zv_headset_b", "zv_headset_a"})
        modules << pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                          QStringLiteral("source_name=") + QLatin1String(name),
                          QStringLiteral("description='USB Headset'")});
    modules << pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                      QStringLiteral("source_name=at.qelto.zelvan.fremdton-sperre.test")});

    const auto capture = makeAudioCapture(PlatformChoice::Real);
    const AudioInputDevices inputs(capture);
    auto headsets = [&] {
        std::vector<AudioInputDevice> out;
        for (const AudioInputDevice& d : inputs.inputDevices())
            if (d.uid.startsWith(QLatin1String("zv_headset_")))
                out.push_back(d);
        return out;
    };
    ASSERT_TRUE(scheduler().pumpUntil([&] { return headsets().size() == 2; }));
    // The sound server lists the silencer's own source; the catalogue leaves it out.
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const auto raw = capture->inputDevices().value_or(std::vector<AudioInputDevice>{});
        return std::any_of(raw.begin(), raw.end(), [](const auto& d) { return isSilencerDeviceUID(d.uid); });
    }));
    const auto all = inputs.inputDevices();
    for (const AudioInputDevice& d : all)
        EXPECT_FALSE(isSilencerDeviceUID(d.uid)) << d.uid.toStdString();
    for (const AudioInputDevice& d : headsets()) {
        const QString expected = d.uid == QLatin1String("zv_headset_a")
                                     ? QStringLiteral("USB Headset · 1 (virtuell)")
                                     : QStringLiteral("USB Headset · 2 (virtuell)");
        EXPECT_EQ(AudioInputDevices::label(d, all), expected);
        EXPECT_EQ(inputs.deviceID(d.uid), AudioDevicePresence::present);
    }
    EXPECT_EQ(inputs.deviceID(QStringLiteral("zv_no_such_source")), AudioDevicePresence::absent);
    for (const QString& m : modules)
        pactl({QStringLiteral("unload-module"), m});
}

} // namespace zv::test
