#include "CoreFixture.h"

#include "diagnostics/TelemetryEvent.h"
#include "editing/SettingsShortcutKeys.h"
#include "stores/AccountStore.h"

namespace zv::test {

class ControllerSinks : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // A press reaches the controller's admission, which first asks whether the agent panel
        // takes it; answering yes keeps the test from starting a dictation.
        // A field step without a readable field ends in its failure report, naming the direction.
        fakes.telemetry.on.recordFieldNavFailed = [this](TelemetryEvent::FieldNavResult, std::optional<bool>,
                                                         bool forward, int) {
            seams << QStringLiteral("step %1").arg(forward);
        };
        fakes.agentMode.on.agentPanelTakesSpeechKey = [this] {
            seams << QStringLiteral("press");
            return true;
        };
        configure();
        signIn();
        setOnboarded(true);
        c->applyEnableRule();
        ASSERT_TRUE(monitor->hasLiveTap());
        takeSeams();
    }
    void tapKey(std::uint16_t code, std::uint64_t modifiers) {
        down(code, modifiers);
        up(code, modifiers);
        wait(0.05);
    }
};

TEST_F(ControllerSinks, TheSecondShortcutWorksOnlyWhileTheTesterPageIsOn) {
    settings->setPrimaryShortcut(keyShortcut(key::d, key::command));
    settings->setSecondaryShortcut(keyShortcut(key::c, key::control));
    settings->setTriggerMode(TriggerMode::toggle);
    settings->setTesterUIActive(true);
    tapKey(key::c, key::control);
    EXPECT_EQ(takeSeams(), S({"press"}));

    settings->setTesterUIActive(false);
    tapKey(key::c, key::control);
    EXPECT_TRUE(takeSeams().isEmpty());
    EXPECT_EQ(settings->secondaryShortcut(), keyShortcut(key::c, key::control))
        << "the setting keeps its value";
}

TEST_F(ControllerSinks, AClearedFieldShortcutStopsMatchingAndTheOthersKeepWorking) {
    settings->setNextFieldShortcut(keyShortcut(key::rightArrow, key::control | key::option));
    settings->setPreviousFieldShortcut(keyShortcut(key::f5, key::control | key::option));
    tapKey(key::rightArrow, key::control | key::option);
    EXPECT_EQ(takeSeams(), S({"step 1"}));

    settings->setNextFieldShortcut(DictationShortcut{std::nullopt, 0, false, QString()});
    tapKey(key::rightArrow, key::control | key::option);
    tapKey(key::f5, key::control | key::option);
    EXPECT_EQ(takeSeams(), S({"step 0"}));
}

TEST_F(ControllerSinks, ShortcutSignaturesLeaveOutModifierOnlyKeysAndTheHiddenSecondShortcut) {
    EXPECT_EQ(SettingsShortcutKeys::signature(keyShortcut(key::d, key::command | 0xFF)),
              std::optional<std::uint64_t>((std::uint64_t(key::command) << 16) | key::d));
    EXPECT_FALSE(SettingsShortcutKeys::signature(fnChord()));

    settings->setPrimaryShortcut(keyShortcut(key::d, key::command));
    settings->setSecondaryShortcut(keyShortcut(key::c, key::control));
    settings->setTesterUIActive(false);
    const auto primary = *SettingsShortcutKeys::signature(keyShortcut(key::d, key::command));
    const auto secondary = *SettingsShortcutKeys::signature(keyShortcut(key::c, key::control));
    const SettingsShortcutKeys keys(*settings);
    auto signatures = keys.dictationShortcutSignatures();
    EXPECT_TRUE(signatures.contains(primary));
    EXPECT_FALSE(signatures.contains(secondary));
    settings->setTesterUIActive(true);
    EXPECT_TRUE(keys.dictationShortcutSignatures().contains(secondary));
}

TEST_F(ControllerSinks, AccountRefreshEndsReachTheRecoveryProof) {
    AccountStore account(client, *defaults);
    // configure hands the account store's refresh end to the controller.
    PipelineCollaboratorSet collaborators{{.account = &account}};
    test::SeamFakes peers;
    DictationPipeline fresh{peers.seams(), collaborators.collaborators()};
    test::stateOf(test::recoveryOffers(fresh))
        .autoRecovery.pending.push_back(QStringLiteral("file:///kept.m4a"));
    fresh.configure();
    Q_EMIT account.usageRefreshEnded(1234.5, true);
    EXPECT_TRUE(test::stateOf(test::recoveryOffers(fresh)).autoRecovery.proven);
}

TEST_F(ControllerSinks, ThreeFailedDictationsOfferTheFeedbackPromptOnce) {
    fakes.notices.on.postNotice = [this](const NotificationEvent& e) {
        if (e.rootCause == NotificationRootCause::feedbackPrompt)
            seams << QStringLiteral("offer feedback");
    };
    TelemetryEvent::DictationEnd end;
    end.outcome = TelemetryEvent::DictationOutcome::failed;
    end.reason = TelemetryEvent::TerminalReason::serverError;
    const TelemetryEvent event(end);
    for (int i = 0; i < 4; ++i)
        c->noteDictationEndForFeedback(event);
    EXPECT_EQ(takeSeams(), S({"offer feedback"}));
}

// A pause stored for a year past what a point in time holds (a hand-edited or damaged file) still
// pauses the prompt, and reading it does not overflow.
TEST_F(ControllerSinks, APauseStoredYearsAheadKeepsTheFeedbackPromptAway) {
    fakes.notices.on.postNotice = [this](const NotificationEvent& e) {
        if (e.rootCause == NotificationRootCause::feedbackPrompt)
            seams << QStringLiteral("offer feedback");
    };
    for (const int year : {2300, 9999}) {
        SCOPED_TRACE(year);
        defaults->set(QStringLiteral("feedbackPrompt.pausedUntil"),
                      QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC));
        c->offerFeedbackPrompt(scheduler().wallNow());
        EXPECT_TRUE(takeSeams().isEmpty());
    }
    defaults->remove(QStringLiteral("feedbackPrompt.pausedUntil"));
    c->offerFeedbackPrompt(scheduler().wallNow());
    EXPECT_EQ(takeSeams(), S({"offer feedback"}));
}

} // namespace zv::test
