// The connections the application object makes between subsystems built apart: key chords of
// the field navigation, the key tap's input counters and system notices, the shortcuts' pause for
// a shortcut recorder, the dictation's phase
// and capture files, and the paste path's view of the focused field.

#include "agent/AgentIntegrationStatus.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "app/Application.h"
#include "assistant/AnswerModel.h"
#include "assistant/AnswerPresenter.h"
#include "assistant/AssistantSessionController.h"
#include "audio/OtherAudioControl.h"
#include "bridge/BridgeBuildSettings.h"
#include "components/HotkeyCaptureController.h"
#include "controller/DictationPipeline.h"
#include "devices/DictationPhaseFeed.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "editing/EditOverrideService.h"
#include "fields/FieldNavigation.h"
#include "fields/FieldTextAccessor.h"
#include "fields/Interruption.h"
#include "foundation/UserDefaults.h"
#include "history/AudioFileStore.h"
#include "history/HistoryRowModel.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/Language.h"
#include "notices/NotificationReporter.h"
#include "paste/DeliveryGuard.h"
#include "paste/TextInserter.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/activation/sim/SimActivation.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/audio/sim/SimSoundServer.h"
#include "platform/audio/sim/SimTonePlayer.h"
#include "platform/events/KeyCodes.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/lid/sim/SimLidSensor.h"
#include "platform/speech/sim/SimSpeechSynthesizer.h"
#include "session/DictationSession.h"
#include "shell/UpdaterController.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopState.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/HistoryStoreProbe.h"
#include "support/ServiceFixture.h"
#include "support/SessionProbe.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"
#include "views/recorder/RecorderPresenter.h"
#include "views/start/HistoryGrouping.h"

#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace zv::test {

namespace detail_ApplicationWiringTest {

inline std::unique_ptr<Application> simulatedApp(const ServiceFixture& server,
                                                 NoticeSeam* notices = nullptr) {
    Application::Options options;
    options.notices = notices;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    return std::make_unique<Application>(std::move(options));
}

} // namespace detail_ApplicationWiringTest

TEST(ApplicationWiring, FieldNavigationPressesTabOnceAsOwnEvent) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* events = dynamic_cast<sim::SimKeyEvents*>(app->platform().keyEvents.get());
    ASSERT_NE(events, nullptr);
    FieldTextAccessor* fx = FieldTextAccessor::shared();
    ASSERT_NE(fx, nullptr);

    struct Case {
        NavigationChord chord;
        std::vector<std::pair<KeyCode, bool>> strokes;
    };
    const std::vector<Case> cases = {
        {NavigationChord::tab, {{keys::Tab, true}, {keys::Tab, false}}},
        {NavigationChord::shiftTab,
         {{keys::Shift, true}, {keys::Tab, true}, {keys::Tab, false}, {keys::Shift, false}}},
    };
    for (const Case& c : cases) {
        events->clearPosted();
        FieldNavigation nav(*fx, RunningApplication{}, StartFieldPage{}, AXElement{}, false);
        EXPECT_TRUE(nav.postKeyChord(c.chord));
        std::vector<std::pair<KeyCode, bool>> strokes;
        for (const RawKeyEvent& e : events->posted()) {
            strokes.emplace_back(e.code, e.down);
            EXPECT_TRUE(isOwnEvent(e));
        }
        EXPECT_EQ(strokes, c.strokes);
    }

    // A refused event source is reported, not passed off as a move.
    events->setSourcesRefused(true);
    FieldNavigation refused(*fx, RunningApplication{}, StartFieldPage{}, AXElement{}, false);
    EXPECT_FALSE(refused.postKeyChord(NavigationChord::tab));
    events->setSourcesRefused(false);

    app->stop();
}

TEST(ApplicationWiring, KeyTapFeedsTheUserInputCountersButNotWithOwnEvents) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* tap = dynamic_cast<sim::SimEventTap*>(app->platform().eventTap.get());
    ASSERT_NE(tap, nullptr);
    UserInputObserver* input = UserInputObserver::shared();
    ASSERT_NE(input, nullptr);
    // The tap runs while dictation is switched on (signed in and onboarded), once the one-time
    // wiring has configured the controller.
    scheduler().settle();
    app->dictationPipeline().enable();
    scheduler().settle();
    ASSERT_TRUE(input->snapshot().observing) << "the installed tap is reported";

    const auto keysBefore = input->snapshot().keys;
    tap->inject({.type = TapEvent::Type::keyDown, .keyCode = keys::A});
    scheduler().settle();
    EXPECT_EQ(input->snapshot().keys, keysBefore + 1);

    // The program's own typing is no user input.
    tap->inject({.type = TapEvent::Type::keyDown,
                 .keyCode = keys::A,
                 .sourceUserData = kTapOwnEventMarker,
                 .sourcePid = std::int32_t(QCoreApplication::applicationPid())});
    scheduler().settle();
    EXPECT_EQ(input->snapshot().keys, keysBefore + 1);

    tap->inject({.type = TapEvent::Type::flagsChanged, .keyCode = keys::Shift, .flags = 0x20000});
    scheduler().settle();
    EXPECT_EQ(PhysicalModifiers::shared().flags(), 0x20000u);
    tap->inject({.type = TapEvent::Type::flagsChanged, .keyCode = keys::Shift, .flags = 0});
    scheduler().settle();
    EXPECT_EQ(PhysicalModifiers::shared().flags(), 0u);

    app->stop();
}

// A shortcut recorder of ours that records while we are the active application gets the keys of
// the shortcuts as typed: none of them fires or is held back until it stops or another
// application comes to the front.
TEST(ApplicationWiring, ShortcutsPauseWhileARecorderRecordsInTheActiveApplication) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* tap = dynamic_cast<sim::SimEventTap*>(app->platform().eventTap.get());
    auto* activation = dynamic_cast<sim::SimActivation*>(app->platform().activation.get());
    ASSERT_NE(tap, nullptr);
    ASSERT_NE(activation, nullptr);
    ASSERT_NE(qGuiApp, nullptr);
    scheduler().settle();
    app->dictationPipeline().enable();
    scheduler().settle();
    const std::vector<std::uint16_t> held = tap->keyGrabs();
    ASSERT_NE(std::ranges::find(held, keys::Function), held.end()) << "the default dictation key is Fn";
    const auto fn = [&](bool down) {
        tap->inject({.type = TapEvent::Type::flagsChanged,
                     .keyCode = keys::Function,
                     .flags = down ? eventflags::Function : 0});
        scheduler().settle();
    };
    const auto bringToFront = [&](bool front) {
        activation->active = front;
        Q_EMIT qGuiApp->applicationStateChanged(front ? Qt::ApplicationActive : Qt::ApplicationInactive);
        scheduler().settle();
    };

    bringToFront(true);
    HotkeyCaptureController recorder;
    recorder.start();
    scheduler().settle();
    EXPECT_TRUE(tap->keyGrabs().empty());
    const std::int64_t token = app->hotkeys().recordingToken();
    fn(true);
    fn(false);
    EXPECT_EQ(app->hotkeys().recordingToken(), token) << "Fn started no dictation";

    bringToFront(false);
    EXPECT_EQ(tap->keyGrabs(), held) << "in another application the shortcuts work while it records";
    bringToFront(true);
    EXPECT_TRUE(tap->keyGrabs().empty());

    recorder.stop();
    scheduler().settle();
    EXPECT_EQ(tap->keyGrabs(), held);
    fn(true);
    EXPECT_EQ(app->hotkeys().recordingToken(), token + 1) << "once it stopped Fn dictates again";
    fn(false);

    app->stop();
}

TEST(ApplicationWiring, DictationPhaseReachesTheDevicesAndCapturesComeFromTheRecordingStore) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    DictationSession& session = *app->dictationSession();

    session.setPhase(DictationSession::Phase::recording);
    EXPECT_EQ(app->dictationPhase()->phase(), DictationPhaseFeed::Phase::recording);
    session.setPhase(DictationSession::Phase::idle);
    EXPECT_EQ(app->dictationPhase()->phase(), DictationPhaseFeed::Phase::idle);

    const std::optional<QString> captureFile = test::SessionProbe::recordingFiles(session).newCaptureFile(7);
    ASSERT_TRUE(captureFile);
    const QString url = *captureFile;
    EXPECT_FALSE(url.isEmpty());
    EXPECT_TRUE(app->history().audioStore().dictationID(url).has_value()) << url.toStdString();

    app->stop();
}

TEST(ApplicationWiring, PasteAsksTheFieldLayerAboutTheFocusedElement) {
    using Verdict = TextInserter::TextTargetVerdict;
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
    ASSERT_NE(desktop, nullptr);
    const PasteTargets& access = app->textInserter().targets();

    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    const auto window = desktop->addWindow(100);
    const auto text = desktop->addTextField(window, QStringLiteral("Hello"));
    const auto secret = desktop->addTextField(window, {}, QStringLiteral("AXSecureTextField"));
    const auto button = desktop->addElement(window, QStringLiteral("AXButton"));

    EXPECT_TRUE(access.accessibilityTrusted());
    desktop->focus(text);
    EXPECT_FALSE(access.secureTarget());
    EXPECT_EQ(access.focusedTarget(), Verdict::textTarget);
    EXPECT_EQ(access.frontmostOtherApplication(), TargetApplication{100});
    EXPECT_FALSE(access.isTerminated(TargetApplication{100}));

    desktop->focus(secret);
    EXPECT_TRUE(access.secureTarget());
    desktop->focus(button);
    EXPECT_EQ(access.focusedTarget(), Verdict::notTextTarget);

    desktop->terminate(100);
    EXPECT_TRUE(access.isTerminated(TargetApplication{100}));
    EXPECT_EQ(access.frontmostOtherApplication(), std::nullopt);

    // Marked-up dictations paste and show without their marks.
    ASSERT_TRUE(app->textInserter().markup);
    EXPECT_EQ(app->textInserter().markup->plainText(QStringLiteral("a **b**")), QStringLiteral("a b"));
    DictationRecord marked;
    marked.finalText = QStringLiteral("*c*");
    marked.enhancement = EnhancementLevel::full;
    EXPECT_EQ(HistoryRowModel(marked).displayText(), QStringLiteral("c"));

    app->stop();
}

TEST(ApplicationWiring, HistoryFetchesComparisonsThroughTheRescueClient) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    HistoryStore& history = app->history();
    ASSERT_TRUE(test::HistoryStoreProbe::comparisonSource(history));

    struct Answer {
        std::vector<HistoryStore::ShadowFetchEntry> entries;
        bool refused = false;
    };
    const auto fetch = [&history](Answer& answer) {
        bool done = false;
        test::HistoryStoreProbe::comparisonSource(history)->fetchComparison(
            QStringLiteral("CORR-1"), QStringLiteral("tok-1"),
            [&](std::vector<HistoryStore::ShadowFetchEntry> entries, bool refused) {
                answer = {std::move(entries), refused};
                done = true;
            });
        return scheduler().pumpUntil([&] { return done; });
    };

    server.queue("shadow/fetch",
                 HttpReply::json(200,
                                 R"({"success":true,"results":[{"route_key":"b","provider":"p2",)"
                                 R"("model":"m","text":"Hallo","live_provider":"p1","text_pre":"hallo"}]})"));
    Answer found;
    ASSERT_TRUE(fetch(found));
    ASSERT_EQ(found.entries.size(), 1u);
    EXPECT_EQ(found.entries.front().text, QStringLiteral("Hallo"));
    EXPECT_EQ(found.entries.front().liveProvider, QStringLiteral("p1"));
    EXPECT_FALSE(found.refused);

    server.queue("shadow/fetch", HttpReply::json(401, R"({"success":false})"));
    Answer refused;
    ASSERT_TRUE(fetch(refused));
    EXPECT_TRUE(refused.entries.empty());
    EXPECT_TRUE(refused.refused);

    app->stop();
}

TEST(ApplicationWiring, DictationStartReadsTheFrontProgramItsEditOverrideAndSetsTheTelemetryContext) {
    ServiceFixture server;
    server.on("/announcements/zelvantone-edit-overrides.json",
              HttpReply::json(200,
                              R"({"overrides":[{"bundleId":"thunderbird","directInsert":"force-collect"},)"
                              R"({"bundleId":"chromium","host":"google.com","editCommands":"off"}]})"));
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app->editOverrides().rules().size() == 2; }));
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
    ASSERT_NE(desktop, nullptr);
    DictationPipeline& c = app->dictationPipeline();
    app->settings().setModuleMode(ModuleModeAdaptive{});

    desktop->addApplication(100, QStringLiteral("thunderbird"));
    desktop->addWindow(100);
    desktop->addApplication(200, QStringLiteral("chromium"));
    const auto page =
        desktop->addWebArea(desktop->addWindow(200), QStringLiteral("https://Mail.Google.com/u/0"));
    desktop->focus(desktop->addTextField(page, QString()));

    // The front program's category is the context key, a browser's by the host of its page; a
    // style group switched off gives none.
    desktop->setFrontmost(100);
    EXPECT_EQ(test::admission(c).resolveContextKey(), QStringLiteral("email"));
    desktop->setFrontmost(200);
    EXPECT_EQ(test::admission(c).resolveContextKey(), QStringLiteral("email"));
    app->settings().setTesterUIActive(true); // the style switches count on the tester page
    app->settings().setAppContextDetection(true);
    app->settings().setStyleGroupEnabled(StyleGroup::email, false);
    EXPECT_EQ(test::admission(c).resolveContextKey(), std::nullopt);

    // The per-program override, by the page's host for a browser.
    FrontAppSeam* front = &c.seams().frontApp;
    ASSERT_FALSE(dynamic_cast<test::UnavailableFrontApp*>(front))
        << "the application object reads the front program";
    const auto mail = front->editOverride(QStringLiteral("thunderbird"), std::nullopt);
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->permitsDirectInsert());
    const std::optional<QString> host = front->pageHost(*desktop->runningApplication(200));
    EXPECT_EQ(host, QStringLiteral("mail.google.com"));
    const auto web = front->editOverride(QStringLiteral("chromium"), host);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->editCommands(), EditCommandsOverride::off);
    EXPECT_EQ(front->pageHost(*desktop->runningApplication(100)), std::nullopt);

    // The writing style at the stop: the same categories, read off the main thread.
    const auto contextCategoryOf = front->contextCategoryReader();
    ASSERT_TRUE(contextCategoryOf);
    for (std::int64_t pid : {100, 200}) {
        std::optional<QString> category;
        std::thread reader(
            [&] { category = contextCategoryOf->categoryOf(*desktop->runningApplication(pid)); });
        reader.join();
        EXPECT_EQ(category, QStringLiteral("email")) << pid;
    }

    // The dictation's telemetry context, cleared again at its end.
    DictationConfig config;
    config.mode = QStringLiteral("live");
    config.language.main = QStringLiteral("de");
    c.applyTelemetryContext(config, QStringLiteral("medical"), QStringLiteral("email"));
    const TelemetryContext::Dynamic set = TelemetryContext::shared().snapshot();
    EXPECT_EQ(set.mode, QStringLiteral("live"));
    EXPECT_EQ(set.language, QStringLiteral("de"));
    EXPECT_EQ(set.module, QStringLiteral("medical"));
    EXPECT_EQ(set.targetCategory, QStringLiteral("email"));
    test::delivery(c).clearTelemetryContext();
    EXPECT_EQ(TelemetryContext::shared().snapshot().mode, std::nullopt);

    app->stop();
}

// The end of a dictation takes its whole situation off the telemetry context: events recorded
// afterwards carry neither its language nor its mode, module or target.
TEST(ApplicationWiring, ADictationsEndLeavesNothingOfItOnTheTelemetryContext) {
    ServiceFixture server;
    auto app = std::make_unique<Application>(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(*app, server));
    DictationPipeline& c = app->dictationPipeline();
    ASSERT_TRUE(c.isEnabled());
    c.toggleDictation();
    scheduler().settle();
    ASSERT_NE(c.phase(), DictationSession::Phase::idle);
    const TelemetryContext::Dynamic during = TelemetryContext::shared().snapshot();
    EXPECT_TRUE(during.language.has_value());
    EXPECT_TRUE(during.mode.has_value());

    c.toggleDictation();
    for (int i = 0; i < 100 && c.phase() != DictationSession::Phase::idle; ++i) {
        scheduler().pumpUntil([&] { return c.phase() == DictationSession::Phase::idle; },
                              std::chrono::milliseconds(20));
        scheduler().advance(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(c.phase(), DictationSession::Phase::idle);
    const TelemetryContext::Dynamic after = TelemetryContext::shared().snapshot();
    EXPECT_EQ(after.language, std::nullopt);
    EXPECT_EQ(after.mode, std::nullopt);
    EXPECT_EQ(after.module, std::nullopt);
    EXPECT_EQ(after.targetCategory, std::nullopt);
    app->stop();
}

TEST(ApplicationWiring, ClosedLidRecordsFromTheOneOtherMicrophoneOrRefusesTheStart) {
    ServiceFixture server;
    std::vector<NotificationEvent> notices;
    test::FakeNotice fakeNotices; // before the app: it outlives the controller
    fakeNotices.on.postNotice = [&notices](const NotificationEvent& e) { notices.push_back(e); };
    auto app = detail_ApplicationWiringTest::simulatedApp(server, &fakeNotices);
    auto* lid = dynamic_cast<sim::SimLidSensor*>(app->platform().lid.get());
    auto* audio = dynamic_cast<sim::SimAudioCapture*>(app->platform().audioCapture.get());
    ASSERT_TRUE(lid && audio);
    DictationPipeline& c = app->dictationPipeline();

    audio->addDevice({.id = 1,
                      .uid = QStringLiteral("builtin"),
                      .name = QStringLiteral("Intern"),
                      .transport = AudioTransport::builtIn,
                      .isBuiltIn = true});
    audio->setDefaultInput(1);
    lid->setLidOpen(false);
    const auto blocked = test::admission(c).resolveStartMicrophone(false);
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(blocked->blocked);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.back().rootCause, NotificationRootCause::clamshellBlocked);

    audio->addDevice({.id = 2,
                      .uid = QStringLiteral("usb"),
                      .name = QStringLiteral("Headset"),
                      .transport = AudioTransport::usb});
    EXPECT_EQ(test::admission(c).resolveStartMicrophone(false),
              (DictationPipeline::MicrophonePick{false, QStringLiteral("usb")}));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back().rootCause, NotificationRootCause::clamshellSwitched);

    lid->setLidOpen(true);
    EXPECT_EQ(test::admission(c).resolveStartMicrophone(false),
              (DictationPipeline::MicrophonePick{false, std::nullopt}));

    // The priority list takes the first connected device; a dictation microphone records from its
    // own input when routing is on.
    app->settings().setAudioInputMode(AudioInputMode::priorityList);
    app->settings().setPriorityDeviceUIDs(
        {QStringLiteral("gone"), QStringLiteral("usb"), QStringLiteral("builtin")});
    EXPECT_EQ(test::admission(c).resolveStartMicrophone(false),
              (DictationPipeline::MicrophonePick{false, QStringLiteral("usb")}));
    audio->addDevice({.id = 3,
                      .uid = QStringLiteral("mike"),
                      .name = QStringLiteral("SpeechMike Premium"),
                      .transport = AudioTransport::usb});
    app->settings().setSpeechMikeMicRouting(true);
    test::admissionWrites(test::runs(c))
        .setHardwareStartProduct(
            DictationDeviceProduct{kSpeechMikeVendorID, QStringLiteral("SpeechMike Premium"), true});
    EXPECT_EQ(test::admission(c).resolveStartMicrophone(true),
              (DictationPipeline::MicrophonePick{false, QStringLiteral("mike")}));
    EXPECT_EQ(test::admissionState(c).hardwareStartTrigger,
              (TelemetryEvent::DeviceTrigger{TelemetryEvent::DeviceClass::speechmike,
                                             TelemetryEvent::MicMatch::matched}));
    EXPECT_EQ(notices.size(), 2u);

    app->stop();
}

// Another program's sound is muted on the default output for a dictation and given back after it;
// what a start asks of the output without waiting follows the sound server's changes.
TEST(ApplicationWiring, DictationMutesTheOutputWhileAnotherProgramPlaysAndGivesItBack) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* sound = dynamic_cast<sim::SimSoundServer*>(app->platform().soundServer.get());
    ASSERT_NE(sound, nullptr);
    AudioSeam& audio = app->dictationPipeline().seams().audio;
    sound->putSink({.index = 1, .name = u"speakers"_s, .running = true, .transport = SoundTransport::Wired});
    sound->setDefaultSink(1);
    scheduler().settle();
    EXPECT_FALSE(audio.otherAudioCanBeSilenced()) << "nobody else plays";

    sound->putPlayingStream({.index = 7, .device = 1, .pid = 999, .appName = u"Musik"_s});
    scheduler().settle();
    EXPECT_TRUE(audio.otherAudioCanBeSilenced());
    EXPECT_FALSE(audio.isDefaultOutputWireless());
    EXPECT_TRUE(audio.captureOrderKnown(u"usb-mic"_s)) << "a known wired output apart from the microphone";

    // The mute at the capture's start, and its return at the end.
    ASSERT_TRUE(audio.otherAudioMutesOutput());
    audio.muteOtherOutput();
    scheduler().settle();
    EXPECT_TRUE(sound->sink(1)->muted);
    EXPECT_TRUE(audio.outputMuteInForce());
    EXPECT_TRUE(audio.outputMutedForDictation());
    audio.restoreOutput();
    scheduler().settle();
    EXPECT_FALSE(sound->sink(1)->muted);
    EXPECT_FALSE(audio.outputMuteInForce());

    // The user's own mute is never taken over; a wireless output is known as such.
    sound->setSinkMuted(1, true);
    scheduler().settle();
    EXPECT_FALSE(audio.otherAudioCanBeSilenced());
    sound->putSink(
        {.index = 2, .name = u"headset"_s, .running = true, .transport = SoundTransport::Wireless});
    sound->setDefaultSink(2);
    scheduler().settle();
    EXPECT_TRUE(audio.isDefaultOutputWireless());
    EXPECT_FALSE(audio.captureOrderKnown(u"usb-mic"_s));

    // One USB headset for input and output is one device, though the server names its two sides
    // apart: the capture waits for the start tone rather than record it.
    sound->putSink({.index = 3,
                    .name = u"alsa_output.usb-Logitech_H390-00.analog-stereo"_s,
                    .running = true,
                    .transport = SoundTransport::Wired});
    sound->setDefaultSink(3);
    scheduler().settle();
    EXPECT_FALSE(audio.isDefaultOutputWireless());
    EXPECT_FALSE(audio.captureOrderKnown(u"alsa_input.usb-Logitech_H390-00.mono-fallback"_s));
    EXPECT_TRUE(audio.captureOrderKnown(u"alsa_input.pci-0000_00_1f.3.analog-stereo"_s));

    app->stop();
}

// A key held across a suspend or a screen lock is forgotten when the system comes back: the key
// monitor resets what it latched (the modifiers held among it) at the wake and at the unlock.
TEST(ApplicationWiring, WakeAndUnlockForgetTheKeysTheMonitorLatched) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* tap = dynamic_cast<sim::SimEventTap*>(app->platform().eventTap.get());
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
    ASSERT_TRUE(tap && desktop);
    scheduler().settle();
    app->dictationPipeline().enable();
    scheduler().settle();
    for (void (Workspace::*back)() : {&Workspace::didWake, &Workspace::screenUnlocked}) {
        tap->inject({.type = TapEvent::Type::flagsChanged, .keyCode = keys::Shift, .flags = 0x20000});
        scheduler().settle();
        ASSERT_EQ(PhysicalModifiers::shared().flags(), 0x20000u);
        Q_EMIT(desktop->*back)();
        scheduler().settle();
        EXPECT_EQ(PhysicalModifiers::shared().flags(), 0u)
            << (back == &Workspace::didWake ? "wake" : "unlock");
    }
    app->stop();
}

// The agent key is the key monitor's while agent mode takes messages in, and only then: it is
// grabbed once agent mode is ready (later than the start) and let go when agent mode goes off.
TEST(ApplicationWiring, TheAgentKeyIsGrabbedWhileAgentModeTakesMessagesIn) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* tap = dynamic_cast<sim::SimEventTap*>(app->platform().eventTap.get());
    ASSERT_NE(tap, nullptr);
    scheduler().settle();
    app->dictationPipeline().enable();
    app->settings().setAgentShortcut(DictationShortcut{keys::K, 0x140000, false, u"⌃⌘K"_s});
    scheduler().settle();
    const auto agentKeyGrabbed = [&] {
        scheduler().settle();
        const std::vector<KeyGrab> grabs = tap->grabs();
        return std::ranges::find(grabs, KeyGrab{keys::K, 0x140000, false}) != grabs.end();
    };
    EXPECT_FALSE(agentKeyGrabbed()) << "agent mode is off";

    app->agentLoop().inBetriebNehmen();
    app->agentIntegrations().grok().setStatus(AgentIntegrationStatus::installiert());
    app->userDefaults().setBool(SettingsKey::agentModusAktiv, true);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return app->agentLoop().eingangAktiv();
    }));
    EXPECT_TRUE(agentKeyGrabbed());

    app->userDefaults().setBool(SettingsKey::agentModusAktiv, false);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return !app->agentLoop().eingangAktiv();
    }));
    EXPECT_FALSE(agentKeyGrabbed()) << "switched off, the key is the user's again";
    app->stop();
}

// What a dictation's edit commands find out about their way into a field is remembered per program
// and, in a browser, per page: a dictation started before a page names the page's host in the key
// (no field anchored, no live delivery). And the guard an anchored dictation left on the edit
// executor ends when the next dictation starts: its commands are not refused as outside the anchor.
TEST(ApplicationWiring, ADictationsEditCommandsKnowItsPageAndNotTheLastOnesGuard) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    scheduler().settle();
    signInTestUser(app->session());
    scheduler().settle();
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
    ASSERT_NE(desktop, nullptr);
    desktop->addApplication(200, QStringLiteral("chromium"));
    const auto page =
        desktop->addWebArea(desktop->addWindow(200), QStringLiteral("https://Mail.Google.com/u/0"));
    const auto field = desktop->addTextField(page, u"Hallo Welt"_s);
    desktop->focus(field);
    desktop->setSelection(field, 0, 0);
    desktop->setFrontmost(200);
    app->settings().setVoiceEditCommands(true);

    EditCommandExecutor& executor = app->editExecutor();
    struct NeverHolds final : DeliveryGuard {
        bool holds() const override { return false; }
    };
    const auto lineEnd = [&] {
        std::optional<EditCommandExecutor::Outcome> outcome;
        executor.run(EditCommandAction::goToLineEnd, {}, std::nullopt, std::nullopt, std::nullopt,
                     [&](EditCommandExecutor::Outcome o) { outcome = std::move(o); });
        EXPECT_TRUE(scheduler().pumpUntil([&] {
            scheduler().advance(std::chrono::milliseconds(10));
            return outcome.has_value();
        }));
        return outcome.value_or(EditCommandExecutor::Outcome{});
    };
    const EditCommandExecutor::Refused outsideTheAnchor{u"Befehl nicht ausgeführt"_s,
                                                        u"Befehle wirken nur im verankerten Feld."_s};
    executor.liveMutationGuard = std::make_shared<NeverHolds>();
    executor.liveMutationGuardIsAnchor = true;
    ASSERT_EQ(lineEnd(), EditCommandExecutor::Outcome{outsideTheAnchor})
        << "as the anchored dictation left it";

    DictationPipeline& c = app->dictationPipeline();
    const auto session = app->dictationSession();
    test::admission(c).startDictation(false, false, std::nullopt, false, {}, false, false);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle) << "the dictation started";
    EXPECT_EQ(test::liveDriver(c).editCommandContext().pathKey, u"chromium|mail.google.com"_s);
    EXPECT_NE(lineEnd(), EditCommandExecutor::Outcome{outsideTheAnchor});

    session->cancel(TelemetryEvent::AbortSource::quit, false);
    for (int i = 0; i < 100 && session->phase() != DictationSession::Phase::idle; ++i)
        scheduler().advance(std::chrono::milliseconds(10));
    app->stop();
}

// The comparison level is a tester's: whoever the tester gate finds not entitled once the sign-in
// is back (here nobody is signed in) loses it for good, written as "full".
TEST(ApplicationWiring, TheTesterGateTakesTheComparisonLevelFromWhoeverIsNotEntitled) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    app->settings().setEnhancementLevel(EnhancementLevel::compareB);
    scheduler().settle();
    EXPECT_FALSE(app->settings().testerEntitled());
    EXPECT_EQ(app->settings().enhancementLevel(), EnhancementLevel::full);
    EXPECT_EQ(app->userDefaults().stringValue(SettingsKey::enhancementLevel), u"full"_s);
    app->stop();
}

// A browser listener that cannot start is written to the diagnostic log, where a report finds it,
// not only to the program's own log: here a file lies where the Safari relay's folder belongs.
TEST(ApplicationWiring, ABrowserListenerThatCannotStartIsInTheDiagnosticLog) {
    const QString container = qEnvironmentVariable("XDG_RUNTIME_DIR") + u'/' +
                              QString::fromUtf8(bridgesettings::kAppGroupIdentifier);
    QFile blocker(container);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto unblock = qScopeGuard([&] { QFile::remove(container); });
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    scheduler().settle();
    ZVDiag::shared().waitForIo();
    QFile log(ZVDiag::shared().folder() + u'/' + QLatin1String(ZVDiag::kCurrentFileName));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(log.readAll()).split(u'\n'))
        if (line.contains(u"insert.web_bridge"_s))
            lines << line;
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(u"reason=safari_start_failed"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"result=failed"_s)) << lines[0].toStdString();
    app->stop();
}

// An automatic update waits while agent mode has work in hand or its reader speaks.
TEST(ApplicationWiring, AnAutomaticUpdateWaitsForAgentWorkAndTheReaderAloud) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    scheduler().settle();
    const UpdateSafetyGates& gates = app->updater().gates();
    ASSERT_TRUE(gates.isSafeToAutomaticallyInstall()) << "nothing runs";

    app->agentLoop().drafts().setHandEditorElement(QUuid::createUuid());
    EXPECT_FALSE(gates.isSafeToAutomaticallyInstall()) << "an agent card is being edited";
    EXPECT_TRUE(gates.isSafeToInstall()) << "an install the user asked for does not wait";
    app->agentLoop().drafts().setHandEditorElement(std::nullopt);
    EXPECT_TRUE(gates.isSafeToAutomaticallyInstall());

    std::optional<bool> read;
    app->vorleser().vorlesen(u"Der Agent ist fertig."_s, std::nullopt, u"de"_s, [&](bool ok) { read = ok; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app->vorleser().liest() || read; }));
    EXPECT_TRUE(app->vorleser().liest());
    EXPECT_FALSE(gates.isSafeToAutomaticallyInstall()) << "the reader speaks";
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().advance(std::chrono::milliseconds(50));
        return read.has_value();
    }));
    EXPECT_TRUE(gates.isSafeToAutomaticallyInstall());
    app->stop();
}

// A dictation started as an assistant request shows the assistant's own stage from its start, not
// the recorder of a plain dictation.
TEST(ApplicationWiring, AnAssistantDictationOpensTheAssistantsStageAtItsStart) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    scheduler().settle();
    signInTestUser(app->session());
    scheduler().settle();
    DictationPipeline& c = app->dictationPipeline();
    const auto session = app->dictationSession();
    test::admission(c).startDictation(true, false, std::nullopt, false, {}, false, false);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle) << "the dictation started";
    EXPECT_TRUE(current(c).assistantStage() || current(c).cursorStage());
    if (RecorderPresenter* recorder = app->recorderPresenter()) {
        EXPECT_FALSE(recorder->visibility().isVisible());
    }
    session->cancel(TelemetryEvent::AbortSource::quit, false);
    for (int i = 0; i < 100 && session->phase() != DictationSession::Phase::idle; ++i)
        scheduler().advance(std::chrono::milliseconds(10));
    app->stop();
}

// The refusal sound of a failed field step or anchor plays through the app's own tones, and the
// first enable warms the output with every sound once, silently, then gives them their volume back.
TEST(ApplicationWiring, RefusalSoundPlaysAndTheFirstEnableWarmsEverySoundSilently) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* tones = dynamic_cast<sim::SimTonePlayback*>(app->platform().tonePlayback.get());
    ASSERT_NE(tones, nullptr);
    const auto refusals = [&](sim::SimTonePlayback::Event::Kind kind) {
        std::vector<float> volumes;
        for (const auto& e : tones->events())
            if (e.kind == kind && e.path.contains(u"command-refused"_s))
                volumes.push_back(e.volume);
        return volumes;
    };
    scheduler().settle();
    tones->clearEvents();
    DictationPipeline& c = app->dictationPipeline();
    c.enable();
    scheduler().settle();
    ASSERT_TRUE(c.audioWarmed());
    std::vector<QString> warmed;
    for (const auto& e : tones->events()) {
        EXPECT_EQ(e.volume, 0.0f) << e.path.toStdString();
        if (e.kind == sim::SimTonePlayback::Event::Play)
            warmed.push_back(e.path);
    }
    EXPECT_EQ(warmed.size(), 3u) << "start tone, end tone and refusal sound";
    scheduler().advance(std::chrono::seconds(3));
    EXPECT_EQ(refusals(sim::SimTonePlayback::Event::Stop).size(), 1u);

    tones->clearEvents();
    app->settings().setDictationStartSound(true);
    test::sounds(c).playRefusalTone();
    EXPECT_EQ(refusals(sim::SimTonePlayback::Event::Play), std::vector<float>{0.28f});
    app->settings().setDictationStartSound(false);
    test::sounds(c).playRefusalTone();
    EXPECT_EQ(refusals(sim::SimTonePlayback::Event::Play).size(), 1u) << "the start sound is off";

    app->stop();
}

// The service refusing the sign-in while a dictation's text was cleaned up is announced: the
// text went out as dictated, and the user learns that the sign-in has to be renewed.
TEST(ApplicationWiring, ExpiredSignInDuringTheCleanUpIsAnnounced) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    DictationPipeline& c = app->dictationPipeline();
    const auto expiryNotices = [&] {
        std::vector<NotificationEvent> found;
        for (const NotificationEvent& e : app->noticeReporter().events())
            if (e.rootCause == NotificationRootCause::sessionExpired)
                found.push_back(e);
        return found;
    };
    c.handleProcessingFailure(APIError::server("overloaded", 503), u"roher Text"_s);
    EXPECT_TRUE(expiryNotices().empty());
    c.handleProcessingFailure(APIError::unauthorized(), u"roher Text"_s);
    const std::vector<NotificationEvent> shown = expiryNotices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().title, u"Sitzung abgelaufen. Bitte erneut anmelden."_s);
    EXPECT_EQ(shown.front().detail, u"Text ohne Nachbearbeitung."_s);
    app->stop();
}

// A German interface names months, weekdays and languages in German whatever the system's
// language; a German-speaking region keeps its own conventions.
TEST(ApplicationWiring, DatesAndLanguageNamesAreGermanOnAnEnglishSystem) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    const QDate today(2026, 12, 20);
    EXPECT_EQ(dayHeader(today, today), std::pair(u"Heute"_s, u"20. Dezember"_s));
    EXPECT_EQ(dayHeader(QDate(2026, 12, 16), today).first, u"Mittwoch"_s);
    EXPECT_EQ(Language::displayName(u"fr"_s), u"Französisch"_s);
    app->stop();

    struct Case {
        AppUILanguage language;
        QLocale system;
        QLocale::Language spoken;
        QLocale::Territory territory;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (const Case& c : {Case{AppUILanguage::de, us, QLocale::German, QLocale::Germany},
                          Case{AppUILanguage::de, QLocale(QLocale::German, QLocale::Austria), QLocale::German,
                               QLocale::Austria},
                          Case{AppUILanguage::de, QLocale(QLocale::French, QLocale::Switzerland),
                               QLocale::German, QLocale::Switzerland},
                          Case{AppUILanguage::de, QLocale::c(), QLocale::German, QLocale::Germany},
                          Case{AppUILanguage::en, us, QLocale::English, QLocale::UnitedStates},
                          Case{AppUILanguage::en, QLocale(QLocale::English, QLocale::UnitedKingdom),
                               QLocale::English, QLocale::UnitedKingdom},
                          Case{AppUILanguage::en, QLocale(QLocale::Japanese, QLocale::Japan),
                               QLocale::English, QLocale::UnitedStates},
                          Case{AppUILanguage::en, QLocale::c(), QLocale::English, QLocale::UnitedStates}}) {
        const QLocale locale = UILanguage::interfaceLocale(c.language, c.system);
        EXPECT_EQ(locale.language(), c.spoken) << c.system.name().toStdString();
        EXPECT_EQ(locale.territory(), c.territory) << c.system.name().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

namespace detail_ApplicationWiringTest {

// Cancels the running dictation and lets it come to rest.
inline void cancelDictation(DictationSession& session) {
    session.cancel(TelemetryEvent::AbortSource::quit, false);
    for (int i = 0; i < 100 && session.phase() != DictationSession::Phase::idle; ++i)
        scheduler().advance(std::chrono::milliseconds(10));
}

} // namespace detail_ApplicationWiringTest

// A dictation into the answer panel's own input shows the dictation's level bars in the panel.
TEST(ApplicationWiring, DictationIntoTheAnswerPanelsInputShowsItsLevelMeter) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    scheduler().settle();
    signInTestUser(app->session());
    scheduler().settle();
    DictationPipeline& c = app->dictationPipeline();
    const auto session = app->dictationSession();
    AssistantSeam& seam = c.seams().assistant;
    seam.presentDictatedAnswer(u"Eine Antwort"_s);
    ASSERT_TRUE(seam.answerPanelExists());
    AnswerPresenter& presenter = app->assistant().presenter();
    presenter.setInputFocused(true);
    // As the end of the dictation that asked left it: idle, without a meter.
    seam.setAnswerLiveDictation(AnswerLiveDictation::idle);
    ASSERT_EQ(presenter.model().liveLevelMeter(), nullptr);

    test::admission(c).startDictation(false, false, std::nullopt, false, {}, false, false);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle) << "the dictation started";
    EXPECT_EQ(current(c).outputMode(), DictationOutputMode::panelLive);
    EXPECT_EQ(presenter.model().liveDictation(), AnswerModel::LiveDictationState::connecting);
    EXPECT_EQ(presenter.model().liveLevelMeter(), &session->levelMeter());
    detail_ApplicationWiringTest::cancelDictation(*session);
    app->stop();
}

// An output an earlier run left muted, whose unmute failed at launch, is unmuted when the next
// dictation starts.
TEST(ApplicationWiring, DictationStartUnmutesAnOutputLeftMutedEarlier) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* sound = dynamic_cast<sim::SimSoundServer*>(app->platform().soundServer.get());
    ASSERT_NE(sound, nullptr);
    sound->putSink(
        {.index = 4, .name = u"usb-speakers"_s, .muted = true, .transport = SoundTransport::Wired});
    sound->setSinkMuteFailure(4, SoundServerError::Failed);
    app->userDefaults().set(QString::fromLatin1(OtherAudioControl::kPendingUnmuteUIDsKey),
                            QVariant(QStringList{u"usb-speakers"_s}));
    scheduler().settle();
    signInTestUser(app->session());
    scheduler().settle();
    ASSERT_TRUE(sound->sink(4)->muted) << "the launch's unmute failed";
    sound->setSinkMuteFailure(4, std::nullopt);

    const auto session = app->dictationSession();
    test::admission(app->dictationPipeline())
        .startDictation(false, false, std::nullopt, false, {}, false, false);
    ASSERT_NE(session->phase(), DictationSession::Phase::idle) << "the dictation started";
    scheduler().settle();
    EXPECT_FALSE(sound->sink(4)->muted);
    EXPECT_FALSE(
        app->userDefaults().stringListValue(QString::fromLatin1(OtherAudioControl::kPendingUnmuteUIDsKey)));
    detail_ApplicationWiringTest::cancelDictation(*session);
    app->stop();
}

// The reader's "output still open" compares the device its last output ended on with the one in
// use when it is asked, so a switch of the default output in between is seen at once.
TEST(ApplicationWiring, ReaderAloudSeesTheDefaultOutputInUseWhenAskedWhetherItsOutputIsOpen) {
    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    auto* sound = dynamic_cast<sim::SimSoundServer*>(app->platform().soundServer.get());
    ASSERT_NE(sound, nullptr);
    sound->putSink({.index = 1, .name = u"speakers"_s, .running = true, .transport = SoundTransport::Wired});
    sound->putSink({.index = 2, .name = u"headset"_s, .running = true, .transport = SoundTransport::Wired});
    sound->setDefaultSink(1);
    scheduler().settle();

    AgentVorleser& reader = app->vorleser();
    const auto readOnce = [&] {
        bool ended = false;
        reader.vorlesen(u"Hallo"_s, std::nullopt, u"en"_s, [&](bool) { ended = true; });
        for (int i = 0; i < 200 && !ended; ++i)
            scheduler().advance(std::chrono::milliseconds(20));
        ASSERT_TRUE(ended);
    };
    readOnce();
    EXPECT_TRUE(reader.ausgabeNochOffen()) << "just ended on the output still in use";

    readOnce();
    sound->setDefaultSink(2);
    scheduler().settle();
    EXPECT_FALSE(reader.ausgabeNochOffen()) << "the output changed since";
    app->stop();
}

// The program ships a clip in the stream's form for every fixed announcement (German, and English
// where the announcement has an English text) and for the voice preview; the first "Gesendet." of
// the real app's reader plays its clip, with no one signed in and no system voice.
TEST(ApplicationWiring, TheReaderAloudPlaysItsShippedAnnouncementClips) {
    const auto clip = [](const QString& language, const QString& key) {
        QFile file(u":/agent-clips/agent-ansage-w1-%1-%2.pcm"_s.arg(language, key));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // 16-bit mono at 24 kHz: a short phrase lasts between a fifth of a second and five seconds.
    const auto plausible = [](const QByteArray& pcm) {
        return pcm.size() % 2 == 0 && pcm.size() >= 24000 * 2 / 5 && pcm.size() <= 24000 * 2 * 5;
    };
    for (int raw = int(AgentKurzansage::sendenFrage); raw <= int(AgentKurzansage::verworfen); ++raw) {
        const auto ansage = AgentKurzansage(raw);
        const QString key = agentKurzansage::clipName(ansage);
        EXPECT_TRUE(plausible(clip(u"de"_s, key))) << key.toStdString();
        if (agentKurzansage::text(ansage, u"en"_s) != agentKurzansage::text(ansage, u"de"_s)) {
            EXPECT_TRUE(plausible(clip(u"en"_s, key))) << "en " << key.toStdString();
        }
    }
    EXPECT_TRUE(plausible(clip(u"de"_s, u"probe"_s)));

    ServiceFixture server;
    auto app = detail_ApplicationWiringTest::simulatedApp(server);
    scheduler().settle();
    auto* speech = dynamic_cast<sim::SimSpeechSynthesizer*>(app->platform().speech.get());
    ASSERT_NE(speech, nullptr);
    std::optional<bool> done;
    app->vorleser().vorlesen(u"Gesendet."_s, std::nullopt, u"de"_s, [&](bool ok) { done = ok; });
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().advance(std::chrono::milliseconds(50));
        return done.has_value();
    }));
    EXPECT_EQ(done, true);
    EXPECT_TRUE(speech->spoken.empty()) << "the clip played, not the system voice";
    app->stop();
}

} // namespace zv::test
