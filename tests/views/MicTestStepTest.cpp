// The microphone page: which input it preselects, what the picker shows and where the probe
// listens, device lists that land only when no newer refresh superseded them, and the level bars.

#include "OnboardingStepFixture.h"
#include "views/onboarding/MicTestStepModel.h"

#include <cmath>

namespace zv::test {

TEST(MicTestRules, PreselectionTable) {
    const auto mic = inputDevice(1, "SpeechMike Premium Air");
    const auto builtIn = inputDevice(2, "MacBook Mikrofon", true);
    const auto usb = inputDevice(3, "USB Audio Interface");
    using M = AudioInputMode;
    struct Case {
        const char* name;
        M mode;
        std::optional<QString> stored;
        std::optional<QString> ownPick;
        std::vector<DictationDeviceProduct> products;
        std::vector<AudioInputDevice> devices;
        std::optional<AudioInputDevice> expected;
    };
    const Case cases[] = {
        {"fresh, dictation mic identified", M::specificDevice, {}, {}, {speechMike()}, {builtIn, mic}, mic},
        {"fresh, no device: first built-in", M::specificDevice, {}, {}, {}, {usb, builtIn}, builtIn},
        {"fresh, only USB: unchanged", M::specificDevice, {}, {}, {}, {usb}, std::nullopt},
        {"priority list without a UID counts as unchosen", M::priorityList, {}, {}, {}, {builtIn}, builtIn},
        {"system default stays", M::systemDefault, {}, {}, {speechMike()}, {mic, builtIn}, std::nullopt},
        {"own pick of the built-in gives way to the mic",
         M::specificDevice,
         builtIn.uid,
         builtIn.uid,
         {speechMike()},
         {builtIn, mic},
         mic},
        {"own pick already the mic",
         M::specificDevice,
         mic.uid,
         mic.uid,
         {speechMike()},
         {builtIn, mic},
         std::nullopt},
        {"the user's own device stays",
         M::specificDevice,
         usb.uid,
         {},
         {speechMike()},
         {usb, mic},
         std::nullopt},
        {"own pick gone: stays stored", M::specificDevice, mic.uid, mic.uid, {}, {builtIn}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MicTestRules::preselection(c.mode, c.stored, c.ownPick, c.products, c.devices), c.expected)
            << c.name;
}

TEST(MicTestBarRules, HeightsAndSpacing) {
    // At level 0 every bar is 12 % of the height, whatever the wobble.
    for (int i = 0; i < 23; ++i)
        EXPECT_NEAR(MicTestBarRules::barHeight(i, 23, 0, 60, 12.3), 7.2, 1e-9) << i;
    // Full level at t = 0: the end bar (envelope 0.5, wobble 0.5) and the middle one.
    EXPECT_NEAR(MicTestBarRules::barHeight(0, 23, 1, 60, 0), 27.66, 1e-9);
    EXPECT_NEAR(MicTestBarRules::barHeight(11, 23, 1, 60, 0), 45.375, 1e-3);
    // Levels beyond 0…1 are clamped; a low row never goes below 3 pt.
    EXPECT_EQ(MicTestBarRules::barHeight(0, 23, 7, 60, 0), MicTestBarRules::barHeight(0, 23, 1, 60, 0));
    EXPECT_EQ(MicTestBarRules::barHeight(5, 23, -1, 10, 0), 3);
    // A row of one bar (or none) divides by nothing: finite heights, no gap.
    EXPECT_TRUE(std::isfinite(MicTestBarRules::barHeight(0, 1, 1, 60, 0.4)));
    EXPECT_LE(MicTestBarRules::barHeight(0, 1, 1, 60, 0.4), 60);
    EXPECT_EQ(MicTestBarRules::spacing(100, 1), 0);
    EXPECT_EQ(MicTestBarRules::spacing(100, 0), 0);
    EXPECT_DOUBLE_EQ(MicTestBarRules::spacing(3 * 23 + 22 * 4, 23), 4);
    EXPECT_EQ(MicTestBarRules::spacing(10, 23), 1);
}

class MicTestStep : public OnboardingStepFixture {
protected:
    MicTestStepModel& page() {
        if (!model) {
            model = std::make_unique<MicTestStepModel>();
            model->setServices(services.get());
            model->appear();
        }
        return *model;
    }
    std::unique_ptr<MicTestStepModel> model;
};

TEST_F(MicTestStep, FreshInstallSelectsTheIdentifiedDictationMicAndNamesIt) {
    const auto mic = inputDevice(1, "SpeechMike Premium Air");
    setLists({{inputDevice(2, "Eingebautes Mikrofon", true), mic}});
    first->connect(speechMike(), QStringLiteral("SpeechMike Premium Air"));
    settle();
    page();
    settle();
    EXPECT_EQ(settings->audioInputMode(), AudioInputMode::specificDevice);
    EXPECT_EQ(settings->inputDeviceUID(), mic.uid);
    EXPECT_EQ(page().selection(), mic.uid);
    EXPECT_EQ(page().dictationMicName(), QStringLiteral("SpeechMike Premium Air"));
    EXPECT_EQ(*probeStarts, (std::vector<std::optional<QString>>{mic.uid}));
    // The picker: the system default, a divider, then every device with its label.
    const QVariantList rows = page().rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("label")), QStringLiteral("Systemstandard"));
    EXPECT_EQ(rows[3].toMap().value(QStringLiteral("option")), mic.uid);
}

TEST_F(MicTestStep, OwnBuiltInPickGivesWayToAPluggedDictationMicNowAndAfterTwoSeconds) {
    const auto builtIn = inputDevice(2, "Eingebautes Mikrofon", true);
    const auto mic = inputDevice(1, "SpeechMike Premium Air");
    setLists({{builtIn}});
    page();
    settle();
    EXPECT_EQ(settings->inputDeviceUID(), builtIn.uid);
    EXPECT_FALSE(page().dictationMicName());

    // The device is identified before its sound device shows up: the second pass finds it.
    setLists({{builtIn}, {builtIn, mic}});
    first->connect(speechMike(), QStringLiteral("SpeechMike Premium Air"));
    settle();
    EXPECT_EQ(settings->inputDeviceUID(), builtIn.uid);
    scheduler().advance(std::chrono::seconds(2));
    settle();
    EXPECT_EQ(settings->inputDeviceUID(), mic.uid);
    EXPECT_EQ(page().autoPreselectedUID(), mic.uid);
    EXPECT_EQ(probeStarts->back(), mic.uid);
}

TEST_F(MicTestStep, PickingClearsTheOwnPickSoLaterDevicesChangeNothing) {
    const auto usb = inputDevice(3, "USB Audio Interface");
    const auto mic = inputDevice(1, "SpeechMike Premium Air");
    setLists({{inputDevice(2, "Eingebautes Mikrofon", true), usb, mic}});
    page();
    settle();
    page().pick(usb.uid);
    settle(); // the probe restarts on the new device
    EXPECT_EQ(probeStarts->back(), usb.uid);
    first->connect(speechMike(), QStringLiteral("SpeechMike Premium Air"));
    settle();
    scheduler().advance(std::chrono::seconds(2));
    settle();
    EXPECT_EQ(settings->inputDeviceUID(), usb.uid);

    // "Systemstandard" is a choice too: no UID, and dictation devices never change it.
    page().pick(QString());
    settle();
    EXPECT_EQ(settings->audioInputMode(), AudioInputMode::systemDefault);
    EXPECT_FALSE(settings->inputDeviceUID());
    EXPECT_EQ(probeStarts->back(), std::nullopt);
    page().appear();
    settle();
    EXPECT_EQ(settings->audioInputMode(), AudioInputMode::systemDefault);
}

TEST_F(MicTestStep, OnlyTheNewestDeviceListLands) {
    const auto builtIn = inputDevice(2, "Eingebautes Mikrofon", true);
    const auto usb = inputDevice(3, "USB Audio Interface");
    setLists({{usb}, {builtIn, usb}});
    page();
    page().refresh(false); // supersedes the reload that appearing started
    settle();
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(page().devices(), (std::vector<AudioInputDevice>{builtIn, usb}));
    EXPECT_EQ(settings->inputDeviceUID(), builtIn.uid);
    EXPECT_EQ(probeStarts->size(), 1u);
}

TEST_F(MicTestStep, AStoredDeviceThatIsGoneShowsAndMeasuresTheSystemDefault) {
    settings->setAudioInputMode(AudioInputMode::specificDevice);
    settings->setInputDeviceUID(QStringLiteral("uid-unplugged"));
    setLists({{inputDevice(3, "USB Audio Interface")}});
    page();
    settle();
    EXPECT_EQ(page().selectionText(), QString());
    // The label says "Systemstandard", so the probe listens there too; the setting is kept.
    EXPECT_EQ(*probeStarts, (std::vector<std::optional<QString>>{std::nullopt}));
    EXPECT_EQ(settings->inputDeviceUID(), QStringLiteral("uid-unplugged"));
}

TEST_F(MicTestStep, WithoutAccessTheProbeStaysOffAndLeavingDropsThePendingReload) {
    microphone->answer = MicrophoneAuthorization::denied;
    setLists({{inputDevice(2, "Eingebautes Mikrofon", true)}});
    page();
    settle();
    EXPECT_FALSE(page().authorized());
    EXPECT_TRUE(probeStarts->empty());
    EXPECT_EQ(page().missingAccessText(), QStringLiteral("Ohne Mikrofon hört ZelvanVoice deine Stimme nicht. "
                                                         "Erteile den Zugriff im Berechtigungen-Schritt."));

    // Access granted in the system settings: coming back to the app starts the probe.
    microphone->answer = MicrophoneAuthorization::authorized;
    services->noteApplicationActivated();
    settle();
    EXPECT_TRUE(page().authorized());
    EXPECT_EQ(probeStarts->size(), 1u);
    EXPECT_TRUE(page().probe()->isRunning());

    page().refresh(true);
    settle();
    const int before = reads();
    page().disappear();
    EXPECT_FALSE(page().probe()->isRunning());
    scheduler().advance(std::chrono::seconds(3));
    settle();
    EXPECT_EQ(reads(), before);
}

} // namespace zv::test
