// The notices that explain a dictation without usable text, and the restart that waits for the
// app to be idle.

#include "FlowFixture.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"

#include "audio/AudioInputDevices.h"

namespace zv {

using namespace std::chrono_literals;

TEST(CaptureNotice, EachKindHasItsCauseTextTimeAndAction) {
    using N = CaptureNoticePolicy::Notice;
    struct Case {
        N kind;
        NotificationRootCause cause;
        const char* title;
        std::optional<QString> detail;
        NotificationSeverity severity;
        double seconds;
        std::optional<QString> action;
    };
    const Case cases[] = {
        {N::noText, NotificationRootCause::noSpeechDetected, "Kein Text erkannt", std::nullopt,
         NotificationSeverity::info, 6, std::nullopt},
        {N::noAudio, NotificationRootCause::audioSignalMissing, "Kein Ton vom Mikrofon", std::nullopt,
         NotificationSeverity::info, 6, std::nullopt},
        {N::stillNoAudio, NotificationRootCause::audioSignalMissing, "Weiterhin kein Ton vom Mikrofon",
         QStringLiteral("Ein Neustart von ZelvanVoice hilft meist."), NotificationSeverity::warning, 6,
         QStringLiteral("Neu starten")},
        {N::tooShort, NotificationRootCause::recordingTooShort, "Zu kurz",
         QStringLiteral("Halte die Taste und sprich nach dem Ton."), NotificationSeverity::info, 6,
         std::nullopt},
        {N::barelyHeard, NotificationRootCause::microphoneQuiet, "Kaum etwas gehört",
         QStringLiteral("Mikrofon: USB-Mikro"), NotificationSeverity::info, 10,
         QStringLiteral("Mikrofon wählen")},
    };
    auto sim = std::make_shared<sim::SimAudioCapture>();
    sim->addDevice({.id = 3, .uid = QStringLiteral("usb-1"), .name = QStringLiteral("USB-Mikro")});
    sim->setDefaultInput(3);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        AudioInputDevices devices(sim);
        test::PipelineCollaboratorSet rig{{.audioInputs = &devices}};
        test::SeamFakes fakes;
        test::PartSpies spies;
        DictationPipeline c{fakes.seams(), rig.collaborators()};
        spies.install(c);
        test::admissionWrites(test::runs(c)).record().startToneAudible = true;
        std::vector<NotificationEvent> notices;
        int refusals = 0;
        int settingsShown = 0;
        fakes.notices.on.postNotice = [&](const NotificationEvent& e) { notices.push_back(e); };
        spies.on.playRefusalTone = [&] { ++refusals; };
        fakes.navigation.on.onShowMicrophoneSettings = [&] { ++settingsShown; };
        test::captureProblems(c).report(k.kind);
        ASSERT_EQ(notices.size(), 1u);
        const NotificationEvent& e = notices[0];
        EXPECT_EQ(e.rootCause, k.cause);
        EXPECT_EQ(e.title, QString::fromUtf8(k.title));
        EXPECT_EQ(e.detail, k.detail);
        EXPECT_EQ(e.severity, k.severity);
        EXPECT_EQ(e.persistence, NotificationPersistence(NotificationAutoDismiss{k.seconds}));
        EXPECT_EQ(e.lifecycle, NotificationLifecycle::resolved);
        EXPECT_FALSE(e.dataAtRisk);
        EXPECT_EQ(refusals, 1);
        ASSERT_EQ(e.actions.size(), k.action ? 1u : 0u);
        if (k.kind == N::barelyHeard) {
            e.actions[0].perform([](bool) {});
            EXPECT_EQ(settingsShown, 1);
        }
    }

    // Without the settings page or a known microphone the quiet notice keeps only its title.
    test::PipelineCollaboratorSet rig;
    test::SeamFakes fakes;
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    std::vector<NotificationEvent> notices;
    fakes.notices.on.postNotice = [&](const NotificationEvent& e) { notices.push_back(e); };
    test::admissionWrites(test::runs(c)).record().startToneAudible = false;
    test::captureProblems(c).report(N::barelyHeard);
    test::captureProblems(c).report(N::tooShort);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].actions.empty());
    EXPECT_EQ(notices[0].detail, std::nullopt);
    EXPECT_EQ(notices[1].detail, QStringLiteral("Halte die Taste und sprich, sobald der Punkt grün ist."));
}

TEST(CaptureNotice, RestartWaitsOnVirtualTimeUntilNothingIsPending) {
    test::PipelineCollaboratorSet rig;
    test::SeamFakes fakes;
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    int relaunches = 0;
    bool busy = true;
    fakes.frontApp.on.relaunchApp = [&] { return ++relaunches, true; };
    const auto setBusy = [&c](bool on) {
        if (on)
            test::deliveryState(c).openPasteOutcomes[1] =
                std::make_shared<DictationPipeline::PasteOutcomeLatch>();
        else
            test::deliveryState(c).openPasteOutcomes.clear();
    };
    setBusy(busy);

    std::optional<bool> answer;
    test::captureProblems(c).relaunchWhenIdle([&](bool ok) { answer = ok; });
    test::scheduler().advance(1s);
    EXPECT_FALSE(answer);
    setBusy(false);
    test::scheduler().advance(200ms);
    EXPECT_EQ(answer, true);
    EXPECT_EQ(relaunches, 1);

    // Work that never drains: after 20 seconds the app keeps running.
    setBusy(true);
    answer.reset();
    test::captureProblems(c).relaunchWhenIdle([&](bool ok) { answer = ok; });
    test::scheduler().advance(19800ms);
    EXPECT_FALSE(answer);
    test::scheduler().advance(400ms);
    EXPECT_EQ(answer, false);
    EXPECT_EQ(relaunches, 1);

    // The controller going away cancels the wait.
    auto gone = std::make_unique<DictationPipeline>(fakes.seams(), rig.collaborators());
    test::deliveryState(*gone).openPasteOutcomes[1] =
        std::make_shared<DictationPipeline::PasteOutcomeLatch>();
    answer.reset();
    test::captureProblems(*gone).relaunchWhenIdle([&](bool ok) { answer = ok; });
    gone.reset();
    test::scheduler().advance(1s);
    EXPECT_EQ(answer, false);
}

using CaptureRestart = test::FlowFixture;

TEST_F(CaptureRestart, TheRestartActionRefusesWhileADictationRecords) {
    int relaunches = 0;
    fakes.frontApp.on.relaunchApp = [&] { return ++relaunches, true; };
    test::captureProblems(c).report(CaptureNoticePolicy::Notice::stillNoAudio);
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(startRecording(request()));
    std::optional<bool> answer;
    posted[0].actions[0].perform([&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    // The session asks the same way.
    answer.reset();
    session->notices().restart([&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_EQ(relaunches, 0);
}

} // namespace zv
