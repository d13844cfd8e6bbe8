// A press of the dictation key from the keyboard to the speech stream, and every way a press is
// refused: the rejection code a device hears and the key monitor's recording released.

#include "TriggerFixture.h"
#include "support/AgentCaptureListenerFake.h"
#include "support/ControllerState.h"

#include "stores/AccountStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {

using Phase = DictationSession::Phase;
using Rejection = TelemetryEvent::DeviceRejection;

using AdmissionTest = TriggerFixture;

TEST_F(AdmissionTest, KeyPressStartsADictationOnTheStreamAndReleaseStopsIt) {
    key(true);
    ASSERT_EQ(keyCalls, QStringList{QStringLiteral("press")});
    EXPECT_NE(session->phase(), Phase::idle);
    EXPECT_TRUE(test::admissionState(c).keyboardToken.has_value());
    EXPECT_EQ(test::current(c).hotkeyToken(), test::admissionState(c).keyboardToken);
    EXPECT_FALSE(test::admissionState(c).pendingKeyboardToken.has_value());
    ASSERT_NO_FATAL_FAILURE(untilStreaming());

    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const auto all = service.service().streamConnections();
        return !all.empty() && !all[0].configuration.isEmpty();
    }));
    const auto connections = service.service().streamConnections();
    ASSERT_EQ(connections.size(), 1u);
    const QJsonObject config = QJsonDocument::fromJson(connections[0].configuration).object();
    EXPECT_FALSE(config.contains(QStringLiteral("audioCodec"))) << "no account names a codec";
    EXPECT_EQ(config.value(QStringLiteral("sourceDictationId")).toString().size(), 36);
    EXPECT_EQ(test::current(c).record().contextKey, std::optional<QString>(QStringLiteral("default")));
    EXPECT_EQ(test::current(c).outputMode(), DictationOutputMode::standard);

    scheduler().advance(std::chrono::seconds(3));
    key(false);
    EXPECT_EQ(keyCalls, (QStringList{QStringLiteral("press"), QStringLiteral("release")}));
    EXPECT_TRUE(test::admissionState(c).stoppedByHoldKey);
    EXPECT_EQ(session->phase(), Phase::finalizing);
}

// Each start is a run of its own; the switch and the counters the closures of a run check go on.
TEST_F(AdmissionTest, EachStartIsANewRunAndTheSwitchAndCountersGoOn) {
    test::admissionWrites(test::runs(c)).setEnabled(true);
    const DictationRun* last = nullptr;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const std::uint64_t serial = test::runs(c).runSerial();
        const int epoch = test::runs(c).insertCallbackEpoch();
        test::admission(c).startDictation(false, false, std::nullopt, false, {}, false, false);
        ASSERT_NE(session->phase(), Phase::idle);
        EXPECT_NE(&test::current(c), last);
        last = &test::current(c);
        EXPECT_TRUE(test::current(c).outcome().rawResult.isEmpty())
            << "the last run's text is not this one's";
        EXPECT_EQ(test::runs(c).runSerial(), serial + 1);
        EXPECT_EQ(test::runs(c).insertCallbackEpoch(), epoch);
        EXPECT_TRUE(test::runs(c).enabled());
        session->cancel(TelemetryEvent::AbortSource::quit, false);
        scheduler().settle();
        for (int i = 0; i < 100 && session->phase() != Phase::idle; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), Phase::idle);
        EXPECT_EQ(&test::current(c), last) << "between dictations the last run stays the current one";
        test::resultsWrites(test::runs(c)).outcome().rawResult = QStringLiteral("alt");
    }
}

TEST_F(AdmissionTest, ReleaseWhileStillConnectingCancelsTheStart) {
    test::admission(*c).handleHoldKeyPress(1);
    ASSERT_EQ(session->phase(), Phase::connecting);
    recorderHides = 0; // the start's own indicator set-up
    c->handleHoldKeyRelease(true);
    EXPECT_TRUE(test::admissionState(c).stoppedByHoldKey);
    EXPECT_NE(session->phase(), Phase::connecting);
    EXPECT_NE(session->phase(), Phase::recording);
    EXPECT_EQ(recorderHides, 1);
}

// The capture overlaps the start tone with its input muted, and other audio is silenced only when
// the tone has ended. Let go before that, the start is abandoned as while connecting (nothing was
// heard, nothing is silenced late); let go after it, the dictation stops as usual.
TEST_F(AdmissionTest, ReleaseDuringTheStartToneAbandonsTheStartAsWhileConnecting) {
    settings->setDictationStartSound(true);
    settings->setPauseOtherAudioWhileDictating(true);
    int silenced = 0;
    fakes.audio.on.playStartTone = [] { return std::optional(0.5); };
    fakes.audio.on.otherAudioCanBeSilenced = [] { return true; };
    fakes.audio.on.otherAudioMutesOutput = [] { return true; };
    fakes.audio.on.captureOrderKnown = [](const std::optional<QString>&) { return true; };
    fakes.audio.on.muteOtherOutput = [&] { ++silenced; };
    struct Case {
        const char* name;
        bool afterTone;
        Phase phase;
    };
    for (const Case& k :
         {Case{"during the tone", false, Phase::idle}, Case{"after the tone", true, Phase::finalizing}}) {
        SCOPED_TRACE(k.name);
        silenced = 0;
        const Duration pressedAt = scheduler().clock().uptime();
        key(true);
        for (int i = 0; i < 300 && session->phase() == Phase::connecting; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), Phase::recording);
        ASSERT_LT(scheduler().clock().uptime() - pressedAt, std::chrono::milliseconds(500));
        ASSERT_TRUE(session->hasDeferredMute());
        recorderHides = 0;
        if (k.afterTone) {
            scheduler().advance(std::chrono::milliseconds(600));
            ASSERT_FALSE(session->hasDeferredMute());
            EXPECT_EQ(silenced, 1);
        }
        key(false);
        EXPECT_TRUE(test::admissionState(c).stoppedByHoldKey);
        EXPECT_EQ(session->phase(), k.phase);
        EXPECT_EQ(recorderHides, k.afterTone ? 0 : 1);
        scheduler().advance(std::chrono::seconds(1));
        EXPECT_EQ(silenced, k.afterTone ? 1 : 0) << "other audio is never silenced after the release";
        if (session->phase() != Phase::idle)
            session->cancel(TelemetryEvent::AbortSource::quit, false);
        scheduler().settle();
        ASSERT_EQ(session->phase(), Phase::idle);
    }
}

// Every refusal answers the device with its code, and the key path lets the key monitor forget
// its recording: the key's release then reaches nobody.
TEST_F(AdmissionTest, RefusalsAnswerTheirCodeAndReleaseTheKeyMonitor) {
    struct Case {
        const char* name;
        std::function<void(AdmissionTest&)> arrange;
        std::optional<Rejection> code;
    };
    const std::vector<Case> cases{
        {"offline", [](AdmissionTest& t) { test::network(t.c) = false; }, Rejection::offline},
        {"no accessibility",
         [](AdmissionTest& t) { test::pipelineWrites(test::runs(t.c)).setNeedsAccessibility(true); },
         Rejection::noAx},
        {"microphone denied",
         [](AdmissionTest& t) { t.micPermission->setStatus(MicrophoneAuthorization::denied); },
         Rejection::micDenied},
        {"own panel", [](AdmissionTest& t) { t.fakes.forms.on.feedbackPanelVisible = [] { return true; }; },
         Rejection::panel},
        {"lid closed", [](AdmissionTest& t) { t.pick.blocked = true; }, Rejection::clamshell},
        {"signed out", [](AdmissionTest& t) { t.sessions->signOut(); }, Rejection::signedOut},
    };
    int accessibilityNotices = 0;
    fakes.notices.on.postNotice = [&](const NotificationEvent& e) {
        if (e.kind == NotificationKind::accessibility)
            ++accessibilityNotices;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        accessibilityNotices = 0;
        test::network(c) = true;
        test::pipelineWrites(test::runs(c)).setNeedsAccessibility(false);
        micPermission->setStatus(MicrophoneAuthorization::authorized);
        fakes.forms.on.feedbackPanelVisible = [] { return false; };
        pick = {};
        if (!sessions->session())
            signIn();
        k.arrange(*this);

        rejections.clear();
        test::admission(c).beginDictation(true, recordRejection());
        ASSERT_EQ(rejections.size(), 1u);
        EXPECT_EQ(rejections[0], k.code);
        EXPECT_EQ(session->phase(), Phase::idle);
        // Only the missing permission tells the user how to grant it.
        EXPECT_EQ(accessibilityNotices, k.code == Rejection::noAx ? 1 : 0);

        keyCalls.clear();
        key(true);
        key(false);
        EXPECT_EQ(keyCalls, QStringList{QStringLiteral("press")});
        EXPECT_EQ(session->phase(), Phase::idle);
    }
}

TEST_F(AdmissionTest, MicrophonePromptNeverStartsEvenWhenGranted) {
    micPermission->setStatus(MicrophoneAuthorization::notDetermined);
    EXPECT_TRUE(test::admission(c).beginDictation(true, recordRejection()));
    EXPECT_TRUE(micPermission->promptOpen());
    EXPECT_TRUE(rejections.empty());
    micPermission->answerPrompt(true);
    scheduler().settle();
    ASSERT_EQ(rejections.size(), 1u);
    EXPECT_EQ(rejections[0], std::optional(Rejection::micPrompt));
    EXPECT_EQ(session->phase(), Phase::idle);

    // The next press starts.
    rejections.clear();
    test::admission(c).beginDictation(true, recordRejection());
    EXPECT_TRUE(rejections.empty());
    EXPECT_EQ(session->phase(), Phase::connecting);
}

TEST_F(AdmissionTest, OfflineIsAnsweredBeforeMissingPermissions) {
    test::network(c) = false;
    test::pipelineWrites(test::runs(c)).setNeedsAccessibility(true);
    micPermission->setStatus(MicrophoneAuthorization::denied);
    test::admission(c).beginDictation(true, recordRejection());
    EXPECT_EQ(rejections, (std::vector<std::optional<Rejection>>{Rejection::offline}));
}

TEST_F(AdmissionTest, PressesWhileBusyAreRefusedOrActOnTheRunningDictation) {
    key(true);
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
    test::admission(c).beginDictation(true, recordRejection());
    EXPECT_EQ(rejections, (std::vector<std::optional<Rejection>>{Rejection::busy}));

    // A running assistant dictation is stopped by the press, which is used and not refused.
    rejections.clear();
    test::admissionWrites(test::runs(c)).setForcedAssistant(true);
    EXPECT_FALSE(test::admission(c).beginDictation(true, recordRejection()));
    EXPECT_EQ(rejections, (std::vector<std::optional<Rejection>>{std::nullopt}));
    EXPECT_EQ(session->phase(), Phase::finalizing);

    // During the tail after the stop a press cuts the tail short and starts nothing.
    rejections.clear();
    EXPECT_FALSE(test::admission(c).beginDictation(true, recordRejection()));
    EXPECT_EQ(rejections, (std::vector<std::optional<Rejection>>{std::nullopt}));
    EXPECT_EQ(session->tailOutcome(), TailOutcome::early);
    // Once the tail is gone the session is simply busy.
    rejections.clear();
    test::admission(c).beginDictation(true, recordRejection());
    EXPECT_EQ(rejections, (std::vector<std::optional<Rejection>>{Rejection::busy}));
}

// A start that ends without a word after the admission let the press through must still release
// the key monitor's recording; otherwise the monitor waits for a stop that never comes.
TEST_F(AdmissionTest, SilentEndOfAnAdmittedStartReleasesTheKeyMonitor) {
    // The user signs out while the admitted press is on its way: the start ends silently.
    fakes.agentMode.on.agentPanelTakesSpeechKey = [this] {
        sessions->signOut();
        return false;
    };
    key(true);
    EXPECT_EQ(session->phase(), Phase::idle);
    key(false);
    EXPECT_EQ(keyCalls, QStringList{QStringLiteral("press")});

    // And a pending agent capture hears its end.
    int ended = 0;
    test::agentCapture(c).request(
        AgentVoiceCapture::Request{test::captureListener({}, {}, [&] { ++ended; })});
    signIn();
    key(true);
    key(false);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(test::agentCapture(c).hasPending());
}

TEST_F(AdmissionTest, UpgradeWindowsAndChordsAreConsumedByTheStart) {
    struct Case {
        const char* name;
        bool assistantWindow;
        bool translationWindow;
        bool assistant;
        bool translation;
    };
    for (const Case& k :
         {Case{"assistant window", true, false, true, false}, Case{"both windows", true, true, true, false},
          Case{"translation window", false, true, false, true}}) {
        SCOPED_TRACE(k.name);
        const double now =
            std::chrono::duration<double>(scheduler().clock().wall().time_since_epoch()).count();
        test::chordState(c).assistantUpgradeWindowUntil = k.assistantWindow ? now + 1 : 0;
        test::chordState(c).translationUpgradeWindowUntil = k.translationWindow ? now + 1 : 0;
        test::chordState(c).pendingGriff = AdmissionStage::PendingGriff{5, k.translation};
        test::admission(c).startDictation(false, false, std::nullopt, false, {}, false, true);
        EXPECT_EQ(test::current(c).forcedAssistant(), k.assistant);
        EXPECT_EQ(test::admissionState(c).forcedTranslation, k.translation);
        EXPECT_EQ(test::chordState(c).sessionGriff, std::optional<std::int64_t>(5));
        EXPECT_EQ(test::chordState(c).assistantUpgradeWindowUntil, 0);
        EXPECT_EQ(test::chordState(c).translationUpgradeWindowUntil, 0);
        EXPECT_FALSE(test::chordState(c).pendingGriff.has_value());
        session->cancel(TelemetryEvent::AbortSource::quit, false);
        scheduler().settle();
        for (int i = 0; i < 100 && session->phase() != Phase::idle; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), Phase::idle);
    }
}

// What the stream is told of the account and of the dictation's purpose: the uplink codec the
// account names, no translation for an assistant question (whose text is no translation to keep),
// and the edit commands' phrases as words to listen for.
TEST_F(AdmissionTest, TheStreamConfigurationFollowsTheAccountAndTheDictationsPurpose) {
    settings->setMainLanguage(QStringLiteral("de"));
    settings->setTranslationEnabled(true);
    settings->setTranslationTargetLanguage(QStringLiteral("en"));
    settings->setVoiceEditCommands(true);
    const auto configurationOf = [&](bool assistant) {
        const std::size_t before = service.service().streamConnections().size();
        test::admission(c).startDictation(assistant, false, std::nullopt, false, {}, false, false);
        EXPECT_TRUE(scheduler().pumpUntil([&] {
            scheduler().advance(std::chrono::milliseconds(10));
            const auto all = service.service().streamConnections();
            return all.size() > before && !all.back().configuration.isEmpty();
        }));
        const auto all = service.service().streamConnections();
        const QJsonObject config =
            all.size() > before ? QJsonDocument::fromJson(all.back().configuration).object() : QJsonObject{};
        session->cancel(TelemetryEvent::AbortSource::quit, false);
        for (int i = 0; i < 100 && session->phase() != Phase::idle; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        EXPECT_EQ(session->phase(), Phase::idle);
        return config;
    };
    const auto has = [](const QJsonObject& config, const char* key) {
        return config.contains(QString::fromLatin1(key));
    };

    const QJsonObject plain = configurationOf(false);
    EXPECT_FALSE(has(plain, "audioCodec"));
    EXPECT_EQ(plain.value(QStringLiteral("targetLanguage")).toString(), QStringLiteral("en"));
    EXPECT_TRUE(plain.value(QStringLiteral("dictionary")).toArray().contains(QStringLiteral("streich das")))
        << QJsonDocument(plain).toJson().toStdString();

    service.on("usage",
               HttpReply::json(200, R"({"email":"a@b.c","display_name":"Ada","uplink_codec":"opus"})"));
    AccountStore& account = rig->account();
    account.attach(*sessions);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return account.usesOpusUplink(); }));
    EXPECT_EQ(configurationOf(false).value(QStringLiteral("audioCodec")).toString(), QStringLiteral("opus"));

    const QJsonObject question = configurationOf(true);
    EXPECT_FALSE(has(question, "targetLanguage"));
    EXPECT_FALSE(has(question, "dictionaryTerms"));
    EXPECT_FALSE(question.value(QStringLiteral("zodiMarkers")).toBool());
    EXPECT_FALSE(test::current(c).record().translationActive);
}

// A translation toggled while a young dictation ran cancels it; once it has ended the controller
// starts the same press again as a translation, on its own.
TEST_F(AdmissionTest, TheTranslationRestartStartsATranslationOnceTheDictationEnded) {
    const double now = std::chrono::duration<double>(scheduler().clock().wall().time_since_epoch()).count();
    test::admissionWrites(test::runs(c)).setTranslationRestart(TranslationRestart{now + 5, 4, std::nullopt});
    ASSERT_EQ(session->phase(), Phase::idle);
    c->applyTranslationRestart();
    EXPECT_FALSE(test::current(c).translationRestart().has_value());
    EXPECT_NE(session->phase(), Phase::idle);
    EXPECT_TRUE(test::admissionState(c).forcedTranslation);
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
}

// A failed start's notice offers "Erneut versuchen": once the controller is configured, the
// session's retry starts a new dictation through the admission.
TEST_F(AdmissionTest, TheSessionsRetryStartsANewDictationOnceConfigured) {
    c->configure();
    scheduler().settle();
    ASSERT_TRUE(session->notices().canRetry());
    EXPECT_TRUE(session->notices().retry());
    EXPECT_NE(session->phase(), Phase::idle);
    ASSERT_NO_FATAL_FAILURE(untilStreaming());
}

} // namespace zv::test
