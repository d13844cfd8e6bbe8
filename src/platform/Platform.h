#pragma once
// The platform facilities of one run, chosen once by the application object.
//
// The rule every facility follows (copy it for each new one):
// - `platform/<facility>/<Facility>.h` declares the abstract interface, written from what the
//   calling code expects (operations, results, error codes, timing), and
//   `make<Facility>(PlatformChoice)`. The factory reads nothing from the environment.
// - Beside it: `sim/` (namespace zv::sim), a deterministic in-process implementation for tests and
//   demos; `linux/` or `qt/`, the real backend; and `Unavailable<Facility>.h`, the answer of a
//   machine without the facility: it refuses the way the platform refuses (no device, not
//   permitted, error code) and never pretends to succeed.
// - PlatformChoice::Real gives the real backend (which itself answers "unavailable" when the
//   machine lacks the service at run time); Sim only when asked for, so that a simulated field
//   never receives a real dictation.
// - A call that can block (D-Bus, a device, a daemon) is asynchronous: it returns at once, its
//   completion runs on the main queue exactly once, and a scheduler time-out bounds it (a late
//   answer is dropped). No nested event loops, no waiting threads.
// - The facility is added to `Platform` below, to `makePlatform`, to kPlatformFacilities and to the
//   selection table test (tests/platform_selection).
// - The environment is read in one place, platformFromEnvironment(): ZV_PLATFORM=real|sim|unavailable
//   for every facility, ZV_PLATFORM_<FACILITY> for one. No self-registering statics (static
//   libraries drop them): makePlatform names every facility.

#include "platform/PlatformChoice.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/activation/Activation.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/SoundServer.h"
#include "platform/audio/StreamPlayback.h"
#include "platform/audio/TonePlayer.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/events/KeyEvents.h"
#include "platform/eventtap/EventTap.h"
#include "platform/filewatch/FileWatcher.h"
#include "platform/hid/HidManager.h"
#include "platform/inputstate/InputState.h"
#include "platform/installlocation/InstallLocation.h"
#include "platform/instance/Instances.h"
#include "platform/keyboardlayout/KeyboardLayout.h"
#include "platform/keychain/Keychain.h"
#include "platform/language/LanguageRecognizer.h"
#include "platform/lid/LidSensor.h"
#include "platform/loginitems/LoginItem.h"
#include "platform/mail/MailComposer.h"
#include "platform/microphone/MicrophonePermission.h"
#include "platform/network/NetworkPath.h"
#include "platform/notifications/Notifications.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/privacy/PrivacySettings.h"
#include "platform/process/ProcessSpawner.h"
#include "platform/process/ProcessTable.h"
#include "platform/relaunch/Relauncher.h"
#include "platform/safari/SafariServices.h"
#include "platform/speech/OnDeviceRecognizer.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/statusitem/StatusItem.h"
#include "platform/systeminfo/SystemInfo.h"
#include "platform/updates/SoftwareUpdate.h"
#include "platform/workspace/Workspace.h"

#include <functional>
#include <memory>

namespace zv {

// The facility names as the environment spells them (ZV_PLATFORM_<name>).
// clang-format off
inline constexpr const char* kPlatformFacilities[] = {
    "SYSTEMINFO",
    "KEYCHAIN",
    "PASTEBOARD",
    "LOGINITEMS",
    "RELAUNCH",
    "MAIL",
    "AUDIOCAPTURE",
    "SOUNDSERVER",
    "TONES",
    "AUDIOPLAYBACK",
    "AUDIOFILE",
    "SAFARI",
    "HID",
    "LID",
    "EVENTTAP",
    "ACCESSIBILITY",
    "WORKSPACE",
    "INPUTSTATE",
    "PROCESS",
    "NETWORK",
    "KEYEVENTS",
    "KEYBOARDLAYOUT",
    "MICROPHONE",
    "INSTANCES",
    "UPDATES",
    "INSTALLLOCATION",
    "PRIVACY",
    "STATUSITEM",
    "ACTIVATION",
    "NOTIFICATIONS",
    "STREAMPLAYBACK",
    "SPEECH",
    "LANGUAGE",
    "ONDEVICE",
};
// clang-format on

// The choice for each facility, by its name in kPlatformFacilities. A default one reads the
// environment as platformFromEnvironment() does.
class PlatformResolver {
public:
    PlatformResolver() = default;
    // Every facility gets `choice`.
    static PlatformResolver all(PlatformChoice choice);
    // The same, except that `facility` gets `choice`.
    PlatformResolver with(const char* facility, PlatformChoice choice) const;

    PlatformChoice operator()(const char* facility) const;

private:
    friend PlatformResolver platformFromEnvironment(PlatformChoice fallback);
    bool fromEnvironment_ = true;
    PlatformChoice fallback_ = PlatformChoice::Real;
    std::vector<std::pair<QByteArray, PlatformChoice>> chosen_;
};

// ZV_PLATFORM_<FACILITY>, else ZV_PLATFORM, else `fallback`; values that are not a choice are
// ignored. The only place where the environment picks backends; it is read at each choice.
PlatformResolver platformFromEnvironment(PlatformChoice fallback = PlatformChoice::Real);

struct Platform {
    std::unique_ptr<SystemInfo> systemInfo;
    std::unique_ptr<FallbackKeychain> keychain;
    std::shared_ptr<Pasteboard> pasteboard;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<Relauncher> relauncher;
    std::unique_ptr<MailComposer> mailComposer;
    std::unique_ptr<SavePanel> savePanel;
    std::shared_ptr<AudioCapture> audioCapture;
    std::shared_ptr<SoundServer> soundServer;
    std::shared_ptr<TonePlayback> tonePlayback;
    std::shared_ptr<AudioPlayback> audioPlayback;
    std::shared_ptr<AudioFiles> audioFiles;
    std::shared_ptr<SafariServices> safari;
    std::shared_ptr<HidSystem> hid;
    std::shared_ptr<LidSensor> lid;
    // Changes of the agent tools' session files.
    std::shared_ptr<FileWatcher> fileWatcher;
    // The desktop's light or dark preference.
    std::shared_ptr<DesktopAppearance> appearance;
    std::shared_ptr<EventTap> eventTap;
    // The simulated desktop answers all four of these from one model when they are all simulated.
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<InputState> inputState;
    std::shared_ptr<ProcessTable> processes;
    // Child processes of the agent tools; the same choice as the process table.
    std::shared_ptr<ProcessSpawner> spawner;
    std::unique_ptr<NetworkPathMonitor> networkPath;
    std::shared_ptr<KeyEvents> keyEvents;
    std::shared_ptr<KeyboardLayout> keyboardLayout;
    std::shared_ptr<MicrophonePermission> microphonePermission;
    std::shared_ptr<Instances> instances;
    std::unique_ptr<SoftwareUpdater> softwareUpdater;
    // Without the build's Applications folders: the program moves itself before this bundle exists.
    std::unique_ptr<InstallLocation> installLocation;
    std::unique_ptr<PrivacySettings> privacy;
    std::unique_ptr<StatusItem> statusItem;
    std::unique_ptr<Activation> activation;
    // The desktop's notification centre.
    std::shared_ptr<Notifications> notifications;
    // Spoken output of agent mode: audio that arrives while it plays, the system voice, and the
    // language of a text.
    std::shared_ptr<StreamPlayback> streamPlayback;
    std::shared_ptr<SpeechSynthesizer> speech;
    std::shared_ptr<LanguageRecognizer> language;
    // Speech recognition on this machine only.
    std::shared_ptr<OnDeviceRecognizer> onDeviceRecognizer;
};

// Every facility with the same choice.
Platform makePlatform(PlatformChoice choice);
Platform makePlatform(const PlatformResolver& resolve);

} // namespace zv
