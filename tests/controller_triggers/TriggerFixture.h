#pragma once
// A dictation pipeline with real triggers and a real session: the key monitor on a scripted
// keyboard, the capture engine on simulated hardware, the speech stream over loopback to the
// development service, a signed-in session store and a scripted microphone permission. The
// network check and the lid check are scripted as their owners answer them.

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorderFiles.h"
#include "controller/DictationPipeline.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stream/StreamingClient.h"
#include "support/BuiltLater.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/HotkeyPeerFakes.h"
#include "support/ManualScheduler.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/RecordingOpener.h"
#include "support/ServiceFixture.h"
#include "support/SessionFakes.h"
#include "support/SessionProbe.h"
#include "support/SilentCaptureDiagnostics.h"
#include "support/TapKeys.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

class TriggerFixture : public ::testing::Test {
public:
    static constexpr std::uint16_t kKeyD = 2;
    static constexpr std::uint64_t kCommand = 0x100000;

    void SetUp() override {
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        sessions = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys, .defaults = &defaults, .client = &client}, browser);
        signIn();
        scheduler().settle();
        settings = std::make_unique<SettingsStore>(settingsDefaults);

        sim->addDevice(microphone);
        sim->setDefaultInput(microphone.id);
        engine = CaptureEngine::create(sim, test::silentCaptureDiagnostics());
        DictationSession::Dependencies deps;
        deps.engine = engine;
        deps.streamUrl = *StreamingClient::streamUrl(QUrl(service.baseURL()));
        deps.recordingQueue = io;
        deps.audioFiles = files;
        deps.microphone = std::make_shared<test::FakeSessionMicrophone>();
        test::diagnosticsOf(deps).log = [](DiagCategory, const QString&, const DiagFields&) {};
        test::diagnosticsOf(deps).record = [](const TelemetryEvent&,
                                              const std::optional<TelemetryEnvelope>&) {};
        test::diagnosticsOf(deps).count = [](TelemetryCounter) {};
        test::diagnosticsOf(deps).reportFirstDictation = [] {};
        test::diagnosticsOf(deps).envelope = [] { return TelemetryEnvelope{}; };
        session = DictationSession::create(std::move(deps), test::unavailableSessionPeers());

        GlobalHotkeyMonitor::Config config;
        config.tap = tap;
        monitor = GlobalHotkeyMonitor::create(config, hotkeyPeer);
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed, [this](std::int64_t token) {
            keyCalls << QStringLiteral("press");
            test::admission(*c).handleHoldKeyPress(token);
        });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::released, [this] {
            keyCalls << QStringLiteral("release");
            c->handleHoldKeyRelease(true);
        });
        monitor->setShortcuts(DictationShortcut{kKeyD, kCommand, false, QStringLiteral("k")}, std::nullopt,
                              TriggerMode::hold);
        ASSERT_TRUE(monitor->install());
        scheduler().settle();

        PipelineCollaboratorSet::Given given{.session = session,
                                             .settings = settings.get(),
                                             .store = sessions.get(),
                                             .api = &client,
                                             .defaults = &defaults,
                                             .hotkey = monitor,
                                             .microphonePermission = micPermission};
        collaborate(given);
        rig.build(std::move(given));
        c.build(fakes.seams(), rig->collaborators());
        fakes.panels.on.hideRecorder = [this] { ++recorderHides; };
        // A closed lid with no other microphone blocks the start.
        fakes.audio.on.resolveClamshell = [this](const std::optional<QString>&, std::optional<bool>) {
            return ClamshellAnswer{pick.blocked ? ClamshellResolution::noCandidate
                                                : ClamshellResolution::notApplicable,
                                   QString(), QString()};
        };
    }

    void TearDown() override {
        monitor->uninstall();
        if (session->phase() != DictationSession::Phase::idle)
            session->cancel(TelemetryEvent::AbortSource::quit, false);
        scheduler().settle();
        c.reset();
        rig.reset();
        session.reset();
        engine->shutdown();
        scheduler().settle();
    }

    void signIn() {
        sessions->persistSession({QStringLiteral("tok-1"),
                                  std::nullopt,
                                  {7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), {}}});
        scheduler().settle();
    }
    // A derived fixture brings its own collaborators here.
    virtual void collaborate(PipelineCollaboratorSet::Given&) {}
    void key(bool down) { tapKey(*tap, kKeyD, kCommand, down); }
    // Lets capture run until the session records and its configuration is on the stream.
    void untilStreaming() {
        for (int i = 0; i < 300 && session->phase() == DictationSession::Phase::connecting; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), DictationSession::Phase::recording);
        ASSERT_TRUE(scheduler().pumpUntil([&] {
            return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
        }));
    }
    DictationPipeline::RejectCallback recordRejection() {
        return [this](std::optional<TelemetryEvent::DeviceRejection> why) { rejections.push_back(why); };
    }

    ServiceFixture service;
    AppCompatibilityGate gate;
    APIClient client{service.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("svc")};
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    UserDefaults settingsDefaults{makeTempDir() + QStringLiteral("/s.plist")};
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> sessions;
    std::unique_ptr<SettingsStore> settings;

    sim::SimInputDevice microphone{.id = 11,
                                   .uid = QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                   .name = QStringLiteral("Eingebautes Mikrofon"),
                                   .transport = AudioTransport::builtIn,
                                   .inputChannels = 1,
                                   .sampleRate = 48000,
                                   .isBuiltIn = true};
    std::shared_ptr<sim::SimAudioCapture> sim = std::make_shared<sim::SimAudioCapture>();
    std::shared_ptr<CaptureEngine> engine;
    std::shared_ptr<DispatchQueue> io = DispatchQueue::create(QString::fromLatin1(kAudioIoQueueLabel));
    std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    std::shared_ptr<DictationSession> session;

    test::FakeHotkeyPeer hotkeyPeer;
    std::shared_ptr<sim::SimEventTap> tap = std::make_shared<sim::SimEventTap>();
    std::shared_ptr<GlobalHotkeyMonitor> monitor;
    std::shared_ptr<sim::SimMicrophonePermission> micPermission =
        std::make_shared<sim::SimMicrophonePermission>();

    SeamFakes fakes; // declared before the controller: it outlives it
    BuiltLater<PipelineCollaboratorSet> rig;
    BuiltLater<DictationPipeline> c;
    DictationPipeline::MicrophonePick pick;
    QStringList keyCalls;
    std::vector<std::optional<TelemetryEvent::DeviceRejection>> rejections;
    int recorderHides = 0;
};

} // namespace zv::test
