#include "platform/Platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace zv {

PlatformResolver platformFromEnvironment(PlatformChoice fallback) {
    return [fallback](const char* facility) {
        if (auto c = platformChoiceFromText(qgetenv((QByteArray("ZV_PLATFORM_") + facility).constData())))
            return *c;
        if (auto c = platformChoiceFromText(qgetenv("ZV_PLATFORM")))
            return *c;
        return fallback;
    };
}

Platform makePlatform(PlatformChoice choice) {
    return makePlatform([choice](const char*) { return choice; });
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
    p.keyEvents = makeKeyEvents(resolve("KEYEVENTS"));
    p.keyboardLayout = makeKeyboardLayout(resolve("KEYBOARDLAYOUT"));
    return p;
}

} // namespace zv
