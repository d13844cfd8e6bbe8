// Which backend each facility gets for each choice, and how the environment picks the choice.

#include "foundation/MainQueue.h"
#include "platform/Platform.h"
#include "platform/accessibility/UnavailableAccessibility.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/activation/UnavailableActivation.h"
#include "platform/activation/qt/QtActivation.h"
#include "platform/activation/sim/SimActivation.h"
#include "platform/audio/UnavailableAudioCapture.h"
#include "platform/audio/UnavailableAudioPlayback.h"
#include "platform/audio/UnavailableSoundServer.h"
#include "platform/audio/UnavailableStreamPlayback.h"
#include "platform/audio/UnavailableTonePlayback.h"
#include "platform/audio/linux/PulseSoundServer.h"
#include "platform/audio/qt/QtAudioCapture.h"
#include "platform/audio/qt/QtAudioPlayback.h"
#include "platform/audio/qt/QtStreamPlayback.h"
#include "platform/audio/qt/QtTonePlayer.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/audio/sim/SimAudioPlayback.h"
#include "platform/audio/sim/SimSoundServer.h"
#include "platform/audio/sim/SimStreamPlayback.h"
#include "platform/audio/sim/SimTonePlayer.h"
#include "platform/audiofile/UnavailableAudioFiles.h"
#include "platform/audiofile/ffmpeg/FfmpegAudioFiles.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "platform/events/UnavailableKeyEvents.h"
#include "platform/events/linux/X11KeyEvents.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/eventtap/UnavailableEventTap.h"
#include "platform/eventtap/linux/X11EventTap.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/hid/UnavailableHid.h"
#include "platform/hid/linux/LinuxHid.h"
#include "platform/hid/sim/SimHid.h"
#include "platform/inputstate/UnavailableInputState.h"
#include "platform/inputstate/linux/X11InputState.h"
#include "platform/installlocation/UnavailableInstallLocation.h"
#include "platform/installlocation/linux/LinuxInstallLocation.h"
#include "platform/installlocation/sim/SimInstallLocation.h"
#include "platform/instance/UnavailableInstances.h"
#include "platform/instance/linux/LocalSocketInstances.h"
#include "platform/instance/sim/SimInstances.h"
#include "platform/keyboardlayout/UnavailableKeyboardLayout.h"
#include "platform/keyboardlayout/linux/XkbKeyboardLayout.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "platform/keychain/qt/QtKeychainBackend.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "platform/language/UnavailableLanguageRecognizer.h"
#include "platform/language/linux/Cld2LanguageRecognizer.h"
#include "platform/language/sim/SimLanguageRecognizer.h"
#include "platform/lid/UnavailableLidSensor.h"
#include "platform/lid/linux/AcpiLidSensor.h"
#include "platform/lid/sim/SimLidSensor.h"
#include "platform/loginitems/UnavailableLoginItem.h"
#include "platform/loginitems/linux/AutostartLoginItem.h"
#include "platform/loginitems/sim/SimLoginItem.h"
#include "platform/mail/UnavailableMail.h"
#include "platform/mail/linux/XdgMail.h"
#include "platform/mail/sim/SimMail.h"
#include "platform/microphone/UnavailableMicrophonePermission.h"
#include "platform/microphone/linux/LinuxMicrophonePermission.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "platform/network/UnavailableNetworkPath.h"
#include "platform/network/qt/QtNetworkPath.h"
#include "platform/network/sim/SimNetworkPath.h"
#include "platform/notifications/UnavailableNotifications.h"
#include "platform/notifications/linux/FreedesktopNotifications.h"
#include "platform/notifications/sim/SimNotifications.h"
#include "platform/pasteboard/UnavailablePasteboard.h"
#include "platform/pasteboard/qt/QtPasteboard.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/privacy/UnavailablePrivacySettings.h"
#include "platform/privacy/linux/DesktopPrivacySettings.h"
#include "platform/privacy/sim/SimPrivacySettings.h"
#include "platform/process/UnavailableProcessSpawner.h"
#include "platform/process/UnavailableProcessTable.h"
#include "platform/process/linux/PosixProcessSpawner.h"
#include "platform/process/linux/ProcProcessTable.h"
#include "platform/process/sim/SimProcessSpawner.h"
#include "platform/relaunch/UnavailableRelauncher.h"
#include "platform/relaunch/linux/LinuxRelauncher.h"
#include "platform/relaunch/sim/SimRelauncher.h"
#include "platform/safari/UnavailableSafari.h"
#include "platform/safari/linux/LinuxSafariServices.h"
#include "platform/safari/sim/SimSafariServices.h"
#include "platform/speech/UnavailableOnDeviceRecognizer.h"
#include "platform/speech/UnavailableSpeechSynthesizer.h"
#include "platform/speech/linux/FliteSpeechSynthesizer.h"
#include "platform/speech/linux/LinuxOnDeviceRecognizer.h"
#include "platform/speech/sim/SimOnDeviceRecognizer.h"
#include "platform/speech/sim/SimSpeechSynthesizer.h"
#include "platform/statusitem/UnavailableStatusItem.h"
#include "platform/statusitem/qt/QtStatusItem.h"
#include "platform/statusitem/sim/SimStatusItem.h"
#include "platform/systeminfo/UnavailableSystemInfo.h"
#include "platform/systeminfo/linux/LinuxSystemInfo.h"
#include "platform/systeminfo/sim/SimSystemInfo.h"
#include "platform/updates/UnavailableSoftwareUpdater.h"
#include "platform/updates/linux/FeedSoftwareUpdater.h"
#include "platform/updates/sim/SimSoftwareUpdater.h"
#include "platform/workspace/UnavailableWorkspace.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

namespace zv::test {

namespace detail_PlatformSelectionTest {

template <class T, class P> bool is(const P& p) {
    return dynamic_cast<const T*>(p.get()) != nullptr;
}

// Which backend a bundle holds for one facility, by the facility's environment name.
std::map<std::string, PlatformChoice> backends(const Platform& p) {
    auto pick = [](bool real, bool sim, bool unavailable) {
        EXPECT_EQ(int(real) + int(sim) + int(unavailable), 1);
        return real ? PlatformChoice::Real : sim ? PlatformChoice::Sim : PlatformChoice::Unavailable;
    };
    const Keychain* secure = p.keychain ? p.keychain->secureStore() : nullptr;
    return {
        {"SYSTEMINFO", pick(is<LinuxSystemInfo>(p.systemInfo), is<sim::SimSystemInfo>(p.systemInfo),
                            is<UnavailableSystemInfo>(p.systemInfo))},
        {"KEYCHAIN", pick(dynamic_cast<const QtKeychainBackend*>(secure) != nullptr,
                          dynamic_cast<const sim::SimKeychain*>(secure) != nullptr,
                          dynamic_cast<const UnavailableKeychain*>(secure) != nullptr)},
        {"PASTEBOARD", pick(is<QtPasteboard>(p.pasteboard), is<sim::SimPasteboard>(p.pasteboard),
                            is<UnavailablePasteboard>(p.pasteboard))},
        {"LOGINITEMS", pick(is<AutostartLoginItem>(p.loginItem), is<sim::SimLoginItem>(p.loginItem),
                            is<UnavailableLoginItem>(p.loginItem))},
        {"RELAUNCH", pick(is<LinuxRelauncher>(p.relauncher), is<sim::SimRelauncher>(p.relauncher),
                          is<UnavailableRelauncher>(p.relauncher))},
        {"MAIL", pick(is<XdgMailComposer>(p.mailComposer) && is<ZenitySavePanel>(p.savePanel),
                      is<sim::SimMailComposer>(p.mailComposer) && is<sim::SimSavePanel>(p.savePanel),
                      is<UnavailableMailComposer>(p.mailComposer) && is<UnavailableSavePanel>(p.savePanel))},
        {"AUDIOCAPTURE", pick(is<QtAudioCapture>(p.audioCapture), is<sim::SimAudioCapture>(p.audioCapture),
                              is<UnavailableAudioCapture>(p.audioCapture))},
        {"SOUNDSERVER", pick(is<PulseSoundServer>(p.soundServer), is<sim::SimSoundServer>(p.soundServer),
                             is<UnavailableSoundServer>(p.soundServer))},
        {"TONES", pick(is<QtTonePlayback>(p.tonePlayback), is<sim::SimTonePlayback>(p.tonePlayback),
                       is<UnavailableTonePlayback>(p.tonePlayback))},
        {"AUDIOPLAYBACK",
         pick(is<QtAudioPlayback>(p.audioPlayback), is<sim::SimAudioPlayback>(p.audioPlayback),
              is<UnavailableAudioPlayback>(p.audioPlayback))},
        {"AUDIOFILE", pick(is<FfmpegAudioFiles>(p.audioFiles), is<sim::SimAudioFiles>(p.audioFiles),
                           is<UnavailableAudioFiles>(p.audioFiles))},
        {"SAFARI", pick(is<LinuxSafariServices>(p.safari), is<sim::SimSafariServices>(p.safari),
                        is<UnavailableSafariServices>(p.safari))},
        {"HID", pick(is<LinuxHidSystem>(p.hid), is<sim::SimHidBus>(p.hid), is<UnavailableHidSystem>(p.hid))},
        {"LID",
         pick(is<AcpiLidSensor>(p.lid), is<sim::SimLidSensor>(p.lid), is<UnavailableLidSensor>(p.lid))},
        {"EVENTTAP", pick(is<X11EventTap>(p.eventTap), is<sim::SimEventTap>(p.eventTap),
                          is<UnavailableEventTap>(p.eventTap))},
        {"ACCESSIBILITY", pick(is<AtspiAccessibility>(p.accessibility), is<sim::SimDesktop>(p.accessibility),
                               is<UnavailableAccessibility>(p.accessibility))},
        {"WORKSPACE", pick(is<X11Workspace>(p.workspace), is<sim::SimDesktop>(p.workspace),
                           is<UnavailableWorkspace>(p.workspace))},
        {"INPUTSTATE", pick(is<X11InputState>(p.inputState), is<sim::SimDesktop>(p.inputState),
                            is<UnavailableInputState>(p.inputState))},
        {"PROCESS",
         pick(is<ProcProcessTable>(p.processes) && is<PosixProcessSpawner>(p.spawner),
              is<sim::SimDesktop>(p.processes) && is<sim::SimProcessSpawner>(p.spawner),
              is<UnavailableProcessTable>(p.processes) && is<UnavailableProcessSpawner>(p.spawner))},
        {"NETWORK",
         pick(is<QtNetworkPathMonitor>(p.networkPath), is<sim::SimNetworkPathMonitor>(p.networkPath),
              is<UnavailableNetworkPathMonitor>(p.networkPath))},
        {"KEYEVENTS", pick(is<X11KeyEvents>(p.keyEvents), is<sim::SimKeyEvents>(p.keyEvents),
                           is<UnavailableKeyEvents>(p.keyEvents))},
        {"KEYBOARDLAYOUT",
         pick(is<XkbKeyboardLayout>(p.keyboardLayout), is<sim::SimKeyboardLayout>(p.keyboardLayout),
              is<UnavailableKeyboardLayout>(p.keyboardLayout))},
        {"MICROPHONE", pick(is<LinuxMicrophonePermission>(p.microphonePermission),
                            is<sim::SimMicrophonePermission>(p.microphonePermission),
                            is<UnavailableMicrophonePermission>(p.microphonePermission))},
        {"INSTANCES", pick(is<LocalSocketInstances>(p.instances), is<sim::SimInstances>(p.instances),
                           is<UnavailableInstances>(p.instances))},
        {"UPDATES",
         pick(is<FeedSoftwareUpdater>(p.softwareUpdater), is<sim::SimSoftwareUpdater>(p.softwareUpdater),
              is<UnavailableSoftwareUpdater>(p.softwareUpdater))},
        {"INSTALLLOCATION",
         pick(is<LinuxInstallLocation>(p.installLocation), is<sim::SimInstallLocation>(p.installLocation),
              is<UnavailableInstallLocation>(p.installLocation))},
        {"PRIVACY", pick(is<DesktopPrivacySettings>(p.privacy), is<sim::SimPrivacySettings>(p.privacy),
                         is<UnavailablePrivacySettings>(p.privacy))},
        {"STATUSITEM", pick(is<QtStatusItem>(p.statusItem), is<sim::SimStatusItem>(p.statusItem),
                            is<UnavailableStatusItem>(p.statusItem))},
        {"ACTIVATION", pick(is<QtActivation>(p.activation), is<sim::SimActivation>(p.activation),
                            is<UnavailableActivation>(p.activation))},
        {"NOTIFICATIONS",
         pick(is<FreedesktopNotifications>(p.notifications), is<sim::SimNotifications>(p.notifications),
              is<UnavailableNotifications>(p.notifications))},
        {"STREAMPLAYBACK",
         pick(is<QtStreamPlayback>(p.streamPlayback), is<sim::SimStreamPlayback>(p.streamPlayback),
              is<UnavailableStreamPlayback>(p.streamPlayback))},
        {"SPEECH", pick(is<FliteSpeechSynthesizer>(p.speech), is<sim::SimSpeechSynthesizer>(p.speech),
                        is<UnavailableSpeechSynthesizer>(p.speech))},
        {"LANGUAGE", pick(is<Cld2LanguageRecognizer>(p.language), is<sim::SimLanguageRecognizer>(p.language),
                          is<UnavailableLanguageRecognizer>(p.language))},
        {"ONDEVICE", pick(is<LinuxOnDeviceRecognizer>(p.onDeviceRecognizer),
                          is<sim::SimOnDeviceRecognizer>(p.onDeviceRecognizer),
                          is<UnavailableOnDeviceRecognizer>(p.onDeviceRecognizer))},
    };
}

struct EnvGuard {
    QList<QByteArray> names;
    void set(const QByteArray& name, const QByteArray& value) {
        names << name;
        qputenv(name.constData(), value);
    }
    ~EnvGuard() {
        for (const QByteArray& n : names)
            qunsetenv(n.constData());
    }
};

} // namespace detail_PlatformSelectionTest

using detail_PlatformSelectionTest::backends;

TEST(PlatformSelection, EveryFacilityHonoursEveryChoice) {
    for (PlatformChoice choice : {PlatformChoice::Real, PlatformChoice::Sim, PlatformChoice::Unavailable}) {
        SCOPED_TRACE(int(choice));
        const auto chosen = backends(makePlatform(choice));
        ASSERT_EQ(chosen.size(), std::size(kPlatformFacilities));
        for (const char* facility : kPlatformFacilities) {
            SCOPED_TRACE(facility);
            ASSERT_TRUE(chosen.count(facility));
            EXPECT_EQ(chosen.at(facility), choice);
        }
    }
}

TEST(PlatformSelection, ResolverChoosesPerFacility) {
    // One facility differs from all others, for each facility in turn: nothing leaks across.
    for (const char* odd : kPlatformFacilities) {
        SCOPED_TRACE(odd);
        const auto chosen = backends(
            makePlatform(PlatformResolver::all(PlatformChoice::Sim).with(odd, PlatformChoice::Unavailable)));
        for (const auto& [facility, choice] : chosen)
            EXPECT_EQ(choice, facility == odd ? PlatformChoice::Unavailable : PlatformChoice::Sim)
                << facility;
    }
}

TEST(PlatformSelection, EnvironmentOverridesGlobalThenPerFacility) {
    struct Case {
        const char* global;   // ZV_PLATFORM, nullptr: unset
        const char* keychain; // ZV_PLATFORM_KEYCHAIN
        PlatformChoice fallback;
        PlatformChoice expectKeychain;
        PlatformChoice expectOthers;
    };
    using C = PlatformChoice;
    const Case cases[] = {
        {nullptr, nullptr, C::Real, C::Real, C::Real},
        {nullptr, nullptr, C::Sim, C::Sim, C::Sim},
        {"sim", nullptr, C::Real, C::Sim, C::Sim},
        {" SIM ", nullptr, C::Real, C::Sim, C::Sim},
        {"sim", "real", C::Real, C::Real, C::Sim},
        {nullptr, "unavailable", C::Real, C::Unavailable, C::Real},
        {"unavailable", "sim", C::Real, C::Sim, C::Unavailable},
        {"bogus", nullptr, C::Sim, C::Sim, C::Sim},  // not a choice: ignored
        {"real", "bogus", C::Sim, C::Real, C::Real}, // per-facility garbage falls back to the global
        {"", "", C::Real, C::Real, C::Real},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.global ? c.global : "-") << " / " << (c.keychain ? c.keychain : "-"));
        detail_PlatformSelectionTest::EnvGuard env;
        if (c.global)
            env.set("ZV_PLATFORM", c.global);
        if (c.keychain)
            env.set("ZV_PLATFORM_KEYCHAIN", c.keychain);
        const PlatformResolver resolve = platformFromEnvironment(c.fallback);
        for (const char* facility : kPlatformFacilities)
            EXPECT_EQ(resolve(facility),
                      std::string_view(facility) == "KEYCHAIN" ? c.expectKeychain : c.expectOthers)
                << facility;
    }
}

TEST(PlatformSelection, UnavailableFacilitiesRefuseInsteadOfPretending) {
    Platform p = makePlatform(PlatformChoice::Unavailable);
    EXPECT_TRUE(p.systemInfo->osName().isEmpty());
    EXPECT_FALSE(p.pasteboard->setString(QStringLiteral("x")));
    EXPECT_FALSE(p.pasteboard->string());
    EXPECT_FALSE(p.loginItem->setEnabled(true));
    EXPECT_FALSE(p.loginItem->isEnabled());
    EXPECT_FALSE(p.relauncher->startRelaunchHelper());
    EXPECT_FALSE(p.mailComposer->isAvailable());
    EXPECT_FALSE(p.mailComposer->compose(MailDraft{}));
    std::optional<std::optional<QString>> answer;
    p.savePanel->ask(QStringLiteral("a.txt"), QStringLiteral("Text"),
                     [&](std::optional<QString> path) { answer = path; });
    EXPECT_FALSE(answer); // never inline
    scheduler().settle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    // Secrets then live only in memory for this run, and the store says so.
    std::optional<KeychainStatus> added;
    p.keychain->add(QStringLiteral("svc"), QStringLiteral("acct"), "secret",
                    [&](KeychainStatus s) { added = s; });
    scheduler().settle();
    EXPECT_EQ(added, KeychainStatus::Success);
    EXPECT_TRUE(p.keychain->isMemoryOnly());
    std::optional<KeychainData> found;
    p.keychain->find(QStringLiteral("svc"), QStringLiteral("acct"), [&](KeychainData d) { found = d; });
    scheduler().settle();
    EXPECT_EQ(found, KeychainData(QByteArray("secret")));

    // No sound: no microphone and no engine, the sound server refuses on the caller's queue, no
    // tone loads, playback never starts and no recording file opens.
    EXPECT_EQ(p.audioCapture->inputDevices(), std::vector<AudioInputDevice>{});
    EXPECT_FALSE(p.audioCapture->defaultInputDevice());
    EXPECT_EQ(p.audioCapture->makeEngine(), nullptr);
    std::optional<SoundResult<SoundSinks>> sinks;
    p.soundServer->sinks(MainQueue::instance(), [&](SoundResult<SoundSinks> r) { sinks = std::move(r); });
    scheduler().settle();
    ASSERT_TRUE(sinks);
    EXPECT_EQ(*sinks, std::unexpected(SoundServerError::Unavailable));
    EXPECT_EQ(p.tonePlayback->load(QStringLiteral(":/tones/x.wav"), 1.0f), nullptr);
    EXPECT_FALSE(p.audioPlayback->makeGraph(nullptr, 0.0f)->start());
    EXPECT_FALSE(p.audioFiles->openForReading(QStringLiteral("/nonexistent.m4a")));

    // No HID access: a manager fails to open (the drivers flag it), and the lid cannot be read.
    EXPECT_NE(p.hid->makeManager()->open(), 0);
    EXPECT_FALSE(p.lid->isLidOpen());

    // No microphone can be granted.
    EXPECT_EQ(p.microphonePermission->status(), MicrophoneAuthorization::restricted);
    std::optional<bool> granted;
    p.microphonePermission->requestAccess([&](bool g) { granted = g; });
    scheduler().settle();
    EXPECT_EQ(granted, false);
}

} // namespace zv::test
