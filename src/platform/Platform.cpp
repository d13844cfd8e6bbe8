#include "platform/Platform.h"

#include "platform/accessibility/sim/SimDesktop.h"

#include <QByteArray>
#include <QtGlobal>

namespace zv {

PlatformResolver platformFromEnvironment(PlatformChoice fallback) {
    PlatformResolver resolver;
    resolver.fallback_ = fallback;
    return resolver;
}

PlatformResolver PlatformResolver::all(PlatformChoice choice) {
    PlatformResolver resolver;
    resolver.fromEnvironment_ = false;
    resolver.fallback_ = choice;
    return resolver;
}

PlatformResolver PlatformResolver::with(const char* facility, PlatformChoice choice) const {
    PlatformResolver resolver = *this;
    resolver.chosen_.emplace_back(QByteArray(facility), choice);
    return resolver;
}

PlatformChoice PlatformResolver::operator()(const char* facility) const {
    for (const auto& [name, choice] : chosen_) {
        if (name == facility)
            return choice;
    }
    if (fromEnvironment_) {
        if (auto c = platformChoiceFromText(qgetenv((QByteArray("ZV_PLATFORM_") + facility).constData())))
            return *c;
        if (auto c = platformChoiceFromText(qgetenv("ZV_PLATFORM")))
            return *c;
    }
    return fallback_;
}

Platform makePlatform(PlatformChoice choice) {
    return makePlatform(PlatformResolver::all(choice));
}

Platform makePlatform(const PlatformResolver& resolve) {
    Platform p;
    p.systemInfo = makeSystemInfo(resolve("SYSTEMINFO"));
    p.keychain = makeKeychain(resolve("KEYCHAIN"));
    p.pasteboard = makePasteboard(resolve("PASTEBOARD"));
    p.loginItem = makeLoginItem(resolve("LOGINITEMS"));
    p.relauncher = makeRelauncher(resolve("RELAUNCH"));
    const PlatformChoice mail = resolve("MAIL");
    p.mailComposer = makeMailComposer(mail);
    p.savePanel = makeSavePanel(mail);
    p.audioCapture = makeAudioCapture(resolve("AUDIOCAPTURE"));
    p.soundServer = makeSoundServer(resolve("SOUNDSERVER"));
    p.tonePlayback = makeTonePlayback(resolve("TONES"));
    p.audioPlayback = makeAudioPlayback(resolve("AUDIOPLAYBACK"));
    p.audioFiles = makeAudioFiles(resolve("AUDIOFILE"));
    p.safari = makeSafariServices(resolve("SAFARI"));
    p.hid = makeHidSystem(resolve("HID"));
    p.lid = makeLidSensor(resolve("LID"));
    p.fileWatcher = makeFileWatcher(resolve("FILEWATCH"));
    p.appearance = makeDesktopAppearance(resolve("APPEARANCE"));
    p.eventTap = makeEventTap(resolve("EVENTTAP"));
    const PlatformChoice ax = resolve("ACCESSIBILITY");
    const PlatformChoice ws = resolve("WORKSPACE");
    const PlatformChoice input = resolve("INPUTSTATE");
    const PlatformChoice proc = resolve("PROCESS");
    // One simulated desktop behind every simulated desktop facility, so they agree.
    std::shared_ptr<sim::SimDesktop> desktop;
    if (ax == PlatformChoice::Sim || ws == PlatformChoice::Sim || input == PlatformChoice::Sim ||
        proc == PlatformChoice::Sim)
        desktop = std::make_shared<sim::SimDesktop>();
    p.accessibility = ax == PlatformChoice::Sim ? desktop : makeAccessibility(ax);
    p.workspace = ws == PlatformChoice::Sim ? desktop : makeWorkspace(ws);
    p.inputState = input == PlatformChoice::Sim ? desktop : makeInputState(input, p.accessibility);
    p.processes = proc == PlatformChoice::Sim ? desktop : makeProcessTable(proc);
    p.spawner = makeProcessSpawner(proc);
    p.networkPath = makeNetworkPathMonitor(resolve("NETWORK"));
    p.keyEvents = makeKeyEvents(resolve("KEYEVENTS"));
    p.keyboardLayout = makeKeyboardLayout(resolve("KEYBOARDLAYOUT"));
    p.microphonePermission = makeMicrophonePermission(resolve("MICROPHONE"));
    p.instances = makeInstances(resolve("INSTANCES"));
    p.softwareUpdater = makeSoftwareUpdater(resolve("UPDATES"));
    p.installLocation = makeInstallLocation(resolve("INSTALLLOCATION"));
    p.privacy = makePrivacySettings(resolve("PRIVACY"));
    p.statusItem = makeStatusItem(resolve("STATUSITEM"));
    p.activation = makeActivation(resolve("ACTIVATION"));
    p.notifications = makeNotifications(resolve("NOTIFICATIONS"));
    p.streamPlayback = makeStreamPlayback(resolve("STREAMPLAYBACK"));
    p.speech = makeSpeechSynthesizer(resolve("SPEECH"));
    p.language = makeLanguageRecognizer(resolve("LANGUAGE"));
    p.onDeviceRecognizer = makeOnDeviceRecognizer(resolve("ONDEVICE"));
    return p;
}

} // namespace zv
