#include "CoreFixture.h"
#include "support/ControllerState.h"

#include "foundation/NotificationCenter.h"
#include "shell/AppNotifications.h"

namespace zv::test {

using P = DictationSession::Phase;

class ControllerLifecycle : public CoreFixture {};

TEST_F(ControllerLifecycle, EnableBeforeConfigureOnlyRecordsTheWish_ConfigureThenEnables) {
    EXPECT_FALSE(test::runs(c).needsAccessibility());
    EXPECT_FALSE(test::anchoring(c).fieldAnchor());
    EXPECT_FALSE(test::anchoring(c).chromeExtensionState());
    EXPECT_FALSE(test::runs(c).enabled());

    c->enable();
    EXPECT_TRUE(test::runs(c).enabled());
    EXPECT_FALSE(monitor->hasLiveTap());
    EXPECT_TRUE(takeSeams().isEmpty());

    configure();
    EXPECT_TRUE(c->isConfigured());
    EXPECT_TRUE(monitor->hasLiveTap());
    EXPECT_EQ(takeSeams(), S({"prewarm", "resolve permissionMissing/accessibility", "warm audio"}));

    // A second configure registers nothing: what was set since stays.
    QObject::disconnect(monitor.get(), &GlobalHotkeyMonitor::pressed, nullptr, nullptr);
    QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed,
                     [this](std::int64_t) { seams << QStringLiteral("mine"); });
    configure();
    Q_EMIT monitor->pressed(1);
    EXPECT_EQ(takeSeams(), S({"mine"}));
}

TEST_F(ControllerLifecycle, EnableRuleFollowsSignInOnboardingAndPractice) {
    configure();
    struct Case {
        const char* name;
        bool signedIn;
        bool onboarded;
        bool practice;
        bool enabled;
    };
    const Case cases[] = {
        {"signed out", false, true, true, false},
        {"onboarded", true, true, false, true},
        {"practice unlocked", true, false, true, true},
        {"neither", true, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.signedIn && !store->session())
            signIn();
        if (!k.signedIn && store->session())
            store->clearSession(AuthClearReason::LoggedOut);
        setOnboarded(k.onboarded);
        test::admissionWrites(test::runs(c)).setFnDemoUnlocked(k.practice);
        c->applyEnableRule();
        scheduler().settle();
        EXPECT_EQ(test::runs(c).enabled(), k.enabled);
        EXPECT_EQ(monitor->hasLiveTap(), k.enabled);
    }
}

TEST_F(ControllerLifecycle, SignOutDisablesAndOnboardingBroadcastsDecideAgain) {
    configure();
    setOnboarded(false);
    signIn();
    EXPECT_FALSE(test::runs(c).enabled());

    setOnboarded(true);
    NotificationCenter::defaultCenter().post(AppNotifications::kOnboardingDidComplete);
    scheduler().settle();
    EXPECT_TRUE(test::runs(c).enabled());

    // The same session published again is no change.
    test::admission(*c).disable();
    Q_EMIT store->sessionChanged();
    EXPECT_FALSE(test::runs(c).enabled());
    c->enable();

    test::admissionWrites(test::runs(c)).setFnDemoUnlocked(true);
    setOnboarded(false);
    NotificationCenter::defaultCenter().post(AppNotifications::kOnboardingDidReset);
    scheduler().settle();
    EXPECT_FALSE(test::runs(c).fnDemoUnlocked());
    EXPECT_FALSE(test::runs(c).enabled());

    setOnboarded(true);
    test::admissionWrites(test::runs(c)).setFnDemoUnlocked(true);
    c->enable();
    store->clearSession(AuthClearReason::LoggedOut);
    scheduler().settle();
    EXPECT_FALSE(test::runs(c).enabled());
    EXPECT_FALSE(test::runs(c).fnDemoUnlocked());
}

TEST_F(ControllerLifecycle, MissingPermissionPollsUntilGrantedThenClearsItsNotice) {
    tap->setTrusted(false);
    configure();
    c->enable();
    c->enable(); // twice: still one poll
    EXPECT_TRUE(test::runs(c).needsAccessibility());
    EXPECT_TRUE(test::stateOf(test::watches(c)).permTimer);
    EXPECT_FALSE(takeSeams().contains(QStringLiteral("resolve permissionMissing/accessibility")));

    wait(1.5);
    EXPECT_TRUE(test::runs(c).needsAccessibility());
    tap->setTrusted(true);
    EXPECT_TRUE(takeSeams().isEmpty()) << "no tick before the next 1.5 s";
    wait(1.5);
    EXPECT_FALSE(test::runs(c).needsAccessibility());
    EXPECT_FALSE(test::stateOf(test::watches(c)).permTimer);
    EXPECT_EQ(takeSeams(), S({"resolve permissionMissing/accessibility", "prewarm"}));

    // An activation after the system dropped the tap installs it again.
    tap->setTrusted(false);
    monitor->uninstall();
    c->applicationDidBecomeActive();
    EXPECT_TRUE(test::runs(c).needsAccessibility());
    EXPECT_TRUE(test::stateOf(test::watches(c)).permTimer);

    test::admission(*c).disable();
    EXPECT_FALSE(test::runs(c).needsAccessibility());
    EXPECT_FALSE(test::stateOf(test::watches(c)).permTimer);
    wait(3);
    EXPECT_FALSE(test::runs(c).needsAccessibility());
}

TEST_F(ControllerLifecycle, AnActivationReinstallsADroppedOrSwitchedOffTapOnlyWhileEnabled) {
    enum class Loss { none, dropped, switchedOff };
    struct Case {
        const char* name;
        bool enabled;
        Loss loss;
        bool trusted;
        bool tapAfter, needsAfter, polling;
        int newTaps;
    };
    const Case cases[] = {
        {"tap alive", true, Loss::none, true, true, false, false, 0},
        {"tap dropped, reinstalled", true, Loss::dropped, true, true, false, false, 1},
        {"tap switched off unnoticed, reinstalled", true, Loss::switchedOff, true, true, false, false, 1},
        {"tap dropped, no access", true, Loss::dropped, false, false, true, true, 0},
        {"not enabled", false, Loss::dropped, true, false, false, false, 0},
    };
    configure();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tap->setTrusted(true);
        c->enable();
        scheduler().settle();
        ASSERT_FALSE(test::runs(c).needsAccessibility());
        if (!k.enabled)
            test::admission(*c).disable();
        if (k.loss == Loss::dropped)
            monitor->uninstall();
        if (k.loss == Loss::switchedOff)
            tap->disableTap(std::nullopt);
        tap->setTrusted(k.trusted);
        const int tapsBefore = tap->sessionsCreated();
        c->applicationDidBecomeActive();
        scheduler().settle();
        EXPECT_EQ(monitor->hasLiveTap(), k.tapAfter);
        EXPECT_EQ(tap->hasLiveSession(), k.tapAfter);
        EXPECT_EQ(tap->sessionsCreated() - tapsBefore, k.newTaps);
        EXPECT_EQ(test::runs(c).needsAccessibility(), k.needsAfter);
        EXPECT_EQ(bool(test::stateOf(test::watches(c)).permTimer), k.polling);
        test::admission(*c).disable();
    }

    // A watch still running when the wish to be enabled is gone stops at its next tick.
    tap->setTrusted(false);
    c->enable();
    ASSERT_TRUE(test::stateOf(test::watches(c)).permTimer);
    test::admissionWrites(test::runs(c)).setEnabled(false);
    wait(1.5);
    EXPECT_FALSE(test::stateOf(test::watches(c)).permTimer);
}

TEST_F(ControllerLifecycle, TapDisabledEndsAKeyDictationButNotADeviceOne) {
    configure();
    c->enable();
    session->setPhase(P::recording);
    takeSeams();
    test::watches(*c).handleTapDisabled();
    EXPECT_EQ(session->phase(), P::finalizing) << "the key dictation was stopped";
    EXPECT_FALSE(test::admissionState(c).stoppedByHoldKey) << "not by the user's key";
    EXPECT_TRUE(test::runs(c).needsAccessibility());
    EXPECT_TRUE(test::stateOf(test::watches(c)).permTimer);

    test::admissionWrites(test::runs(c)).setHardwareStartProduct(DictationDeviceProduct{});
    session->setPhase(P::recording);
    takeSeams();
    test::watches(*c).handleTapDisabled();
    EXPECT_EQ(session->phase(), P::recording);
    EXPECT_TRUE(takeSeams().isEmpty());
    session->setPhase(P::idle);

    test::admission(*c).disable();
    test::admissionWrites(test::runs(c)).setHardwareStartProduct(std::nullopt);
    test::watches(*c).handleTapDisabled();
    EXPECT_FALSE(test::runs(c).needsAccessibility());
}

TEST_F(ControllerLifecycle, NetworkReportsReachTheWatchOnceItRuns) {
    configure();
    c->noteNetworkAvailability(false);
    EXPECT_EQ(c->networkAvailable(), std::nullopt) << "not before the watch runs";
    c->enable();
    EXPECT_EQ(c->networkAvailable(), false) << "the last report counts when the watch starts";
    c->noteNetworkAvailability(true);
    EXPECT_EQ(c->networkAvailable(), true);
}

TEST_F(ControllerLifecycle, DisableTearsDownTheRunningDictationAndItsState) {
    configure();
    c->enable();
    takeSeams();
    session->setPhase(P::recording);
    test::admissionWrites(test::runs(c)).setTranslationRestart(TranslationRestart{1e12, 4, Cancellable()});
    const Cancellable restartTask = *test::current(c).translationRestart()->task;
    test::admissionWrites(test::runs(c)).setForcedAssistant(true);
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::panelLive);
    test::stateOf(test::recoveryOffers(c)).didAttemptCrashRecovery = true;
    test::stateOf(*c).lifecycle.feedbackPrompt.streak.push_back(scheduler().wallNow());
    const int epoch = test::runs(c).insertCallbackEpoch();
    auto offer = std::make_shared<TaskScope>();
    test::stateOf(test::recoveryOffers(c)).offers.insert(QStringLiteral("file:///a.m4a"), offer);
    takeSeams();

    test::admission(*c).disable();
    EXPECT_EQ(takeSeams(), S({"release warmup", "restore woken", "hide recorder", "hide pill",
                              "cancel assistant", "restore output"}));
    EXPECT_NE(session->phase(), P::recording);
    EXPECT_FALSE(test::current(c).translationRestart());
    EXPECT_TRUE(restartTask.isCancelled());
    EXPECT_FALSE(test::current(c).forcedAssistant());
    EXPECT_EQ(test::current(c).outputMode(), DictationOutputMode::standard);
    EXPECT_FALSE(test::stateOf(test::recoveryOffers(c)).didAttemptCrashRecovery);
    EXPECT_TRUE(test::stateOf(test::recoveryOffers(c)).offers.isEmpty());
    EXPECT_TRUE(offer->isCancelled());
    EXPECT_TRUE(test::stateOf(*c).lifecycle.feedbackPrompt.streak.empty());
    EXPECT_EQ(test::runs(c).insertCallbackEpoch(), epoch + 1);
    scheduler().settle();
    EXPECT_FALSE(monitor->hasLiveTap());
}

} // namespace zv::test
