// The first-run flow: the order of its steps, continue and back, the hidden skip and unlock,
// dictation inside the flow, the milestones and the completion.

#include "diagnostics/RawEnum.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetryMilestones.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "platform/loginitems/sim/SimLoginItem.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/PermissionFakes.h"
#include "support/TelemetryRecorderFake.h"
#include "support/TestEnvironment.h"
#include "views/onboarding/OnboardingFlowModel.h"
#include "views/onboarding/PermissionsStepModel.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_OnboardingFlowTest {

struct FakeDictation : OnboardingDictation {
    void setDemoUnlocked(bool on) override { unlocked = on; }
    void setDemoRequiresSelection(bool on) override { requiresSelection = on; }
    void warmUpAudioOnce() override { ++warmUps; }
    bool unlocked = false;
    bool requiresSelection = false;
    int warmUps = 0;
};

struct Flow {
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(makeTempDir(QStringLiteral("flow")) + QStringLiteral("/defaults"));
    SettingsStore settings{*defaults};
    FakeDictation dictation;
    sim::SimLoginItem loginItem;
    QStringList reported;
    test::TelemetryRecorderFake recorder{[this](const TelemetryEvent& e,
                                                const std::optional<TelemetryEnvelope>&,
                                                std::function<void()> committed, std::function<void()>) {
        reported.push_back(rawValue(std::get<TelemetryEvent::MsOnboardStep>(e.payload).step));
        committed();
    }};
    TelemetryMilestones milestones{defaults, recorder};
    int completions = 0;
    NotificationCenter::Token observer = NotificationCenter::defaultCenter().addObserver(
        SettingsStore::onboardingDidCompleteNotification, nullptr, [this](const auto&) { ++completions; });
    std::unique_ptr<OnboardingFlowModel> flow;

    explicit Flow(std::optional<QString> stored = std::nullopt) {
        if (stored)
            defaults->setString(SettingsKey::onboardingStep, *stored);
        flow = std::make_unique<OnboardingFlowModel>(
            OnboardingFlowModel::Services{defaults.get(), &settings, &dictation, &milestones, &loginItem});
    }
    ~Flow() { NotificationCenter::defaultCenter().removeObserver(observer); }
    QString step() const { return flow->stepRaw(); }
    QString stored() const { return defaults->stringValue(SettingsKey::onboardingStep).value_or(QString()); }
    bool completed() const {
        return defaults->boolValue(SettingsKey::hasCompletedOnboarding).value_or(false);
    }
};

} // namespace detail_OnboardingFlowTest

using detail_OnboardingFlowTest::Flow;

TEST(OnboardingFlow, StoredStepsReadAsTheirStepOrAsPermissions) {
    struct Case {
        std::optional<QString> stored;
        const char* step;
        int counter;
        bool back;
    };
    const Case cases[] = {{std::nullopt, "permissions", 1, false},
                          {QStringLiteral("foo"), "permissions", 1, false},
                          {QStringLiteral("language2"), "language2", 3, true},
                          {QStringLiteral("demoAssistant"), "demoAssistant", 6, true},
                          {QStringLiteral("ownerFeatures"), "ownerFeatures", 0, true}};
    for (const Case& c : cases) {
        Flow f(c.stored);
        EXPECT_EQ(f.step(), QLatin1String(c.step)) << c.step;
        EXPECT_EQ(f.flow->counterStep(), c.counter) << c.step;
        EXPECT_EQ(f.flow->counterTotal(), c.counter ? 6 : 0) << c.step;
        EXPECT_EQ(f.flow->hasBack(), c.back) << c.step;
    }
}

TEST(OnboardingFlow, ContinueWalksTheStepsStoringAndReportingEach) {
    Flow f;
    f.flow->appeared();
    EXPECT_EQ(f.reported, QStringList{QStringLiteral("permissions")});
    EXPECT_FALSE(f.dictation.unlocked);
    const QStringList order{QStringLiteral("micTest"), QStringLiteral("language2"),
                            QStringLiteral("powerKey"), QStringLiteral("demoDictation"),
                            QStringLiteral("demoAssistant")};
    for (const QString& next : order) {
        f.flow->continueFromPage();
        EXPECT_EQ(f.stored(), next);
        EXPECT_EQ(f.reported.last(), next);
        // Dictation opens from the practice on; the selection rule holds on the assistant page only.
        EXPECT_EQ(f.dictation.unlocked,
                  next == QLatin1String("demoDictation") || next == QLatin1String("demoAssistant"));
        EXPECT_EQ(f.dictation.requiresSelection, next == QLatin1String("demoAssistant"));
    }
    // Back reports nothing; the first step has no back.
    f.flow->goBack();
    EXPECT_EQ(f.stored(), QStringLiteral("demoDictation"));
    EXPECT_EQ(f.reported.size(), 6);
    EXPECT_FALSE(f.dictation.requiresSelection);
    f.flow->disappeared();
    EXPECT_FALSE(f.dictation.unlocked);
    Flow first;
    first.flow->goBack();
    EXPECT_EQ(first.step(), QStringLiteral("permissions"));
}

TEST(OnboardingFlow, TheHiddenSkipAndUnlock) {
    struct Case {
        const char* from;
        bool skips;
    };
    const Case cases[] = {{"permissions", false}, {"micTest", false},      {"language2", false},
                          {"powerKey", true},     {"demoDictation", true}, {"demoAssistant", true}};
    for (const Case& c : cases) {
        Flow f(QString::fromLatin1(c.from));
        f.flow->appeared();
        f.flow->secretSkip();
        EXPECT_EQ(f.step(), c.skips ? QStringLiteral("ownerFeatures") : QString::fromLatin1(c.from))
            << c.from;
        EXPECT_EQ(f.reported.contains(QStringLiteral("ownerFeatures")), c.skips) << c.from;
        if (c.skips) {
            f.flow->goBack();
            EXPECT_EQ(f.step(), QStringLiteral("demoAssistant")) << c.from;
        }
    }

    Flow f;
    f.flow->appeared();
    f.flow->secretDictationUnlock();
    EXPECT_TRUE(f.dictation.unlocked);
    EXPECT_EQ(f.dictation.warmUps, 1);
    f.flow->secretDictationUnlock();
    EXPECT_EQ(f.dictation.warmUps, 1);
    f.flow->continueFromPage();
    EXPECT_TRUE(f.dictation.unlocked) << "the early unlock holds on every page";
}

TEST(OnboardingFlow, FinishingCompletesOnceAndSwitchesLaunchAtLoginOnOnce) {
    Flow f(QStringLiteral("demoAssistant"));
    f.flow->appeared();
    f.flow->continueFromPage();
    f.flow->continueFromPage();
    EXPECT_TRUE(f.completed());
    EXPECT_EQ(f.completions, 1);
    EXPECT_EQ(f.reported.count(QStringLiteral("finish")), 1);
    EXPECT_TRUE(f.loginItem.enabled);
    EXPECT_TRUE(f.defaults->boolValue(OnboardingFlowModel::kLaunchAtLoginDefaultApplied).value_or(false));
    EXPECT_EQ(f.stored(), QStringLiteral("demoAssistant")) << "completing stores no step";

    // After a reset the flow starts over; launch at login stays as the user left it.
    f.flow->disappeared();
    f.loginItem.enabled = false;
    f.settings.resetOnboarding();
    f.flow->appeared();
    EXPECT_EQ(f.step(), QStringLiteral("permissions"));
    f.flow->finish();
    EXPECT_EQ(f.completions, 2);
    EXPECT_FALSE(f.loginItem.enabled);
}

TEST(OnboardingFlow, AStoredFinishCompletesAtOnce) {
    for (const char* stored : {"finish", "moduleWelcome"}) {
        Flow f(QString::fromLatin1(stored));
        EXPECT_TRUE(f.flow->pageFile().isEmpty());
        f.flow->appeared();
        EXPECT_TRUE(f.completed()) << stored;
        EXPECT_EQ(f.completions, 1) << stored;
        EXPECT_EQ(f.reported.count(QStringLiteral("finish")), 1) << stored;
        EXPECT_EQ(f.loginItem.enabled ? 1 : 0, 1) << stored;
    }
}

TEST(PermissionsStep, StatesFollowRequestsAndActivations) {
    struct Mic : MicrophonePermission {
        MicrophoneAuthorization state = MicrophoneAuthorization::notDetermined;
        MicrophoneAuthorization answer = MicrophoneAuthorization::authorized;
        std::function<void(bool)> pending;
        MicrophoneAuthorization status() const override { return state; }
        void requestAccess(Answer done) override { pending = std::move(done); }
        void respond() {
            state = answer;
            auto done = std::move(pending);
            done(state == MicrophoneAuthorization::authorized);
        }
    };
    auto mic = std::make_shared<Mic>();
    RecordingPermissionAccess access;
    bool& trusted = access.trusted;
    int& accessibilityRequests = access.accessibilityRequests;
    PermissionsStepModel step(mic, access);
    step.pageShown();
    EXPECT_EQ(step.micControl(), PermissionsStepModel::Allow);
    EXPECT_FALSE(step.micAuthorized());

    step.requestMicrophone();
    EXPECT_TRUE(step.requestingMic());
    mic->respond();
    EXPECT_FALSE(step.requestingMic());
    EXPECT_EQ(step.micControl(), PermissionsStepModel::Check);

    // Revoked in the settings: seen at the next activation, not before.
    mic->state = MicrophoneAuthorization::denied;
    trusted = true;
    EXPECT_TRUE(step.micAuthorized());
    step.applicationDidBecomeActive();
    EXPECT_EQ(step.micControl(), PermissionsStepModel::OpenSettings);
    EXPECT_TRUE(step.axGranted());
    step.requestAccessibility();
    step.requestAccessibility();
    EXPECT_EQ(accessibilityRequests, 2);

    // A request answered after the page left changes nothing; neither do activations.
    mic->state = MicrophoneAuthorization::notDetermined;
    step.pageShown();
    step.requestMicrophone();
    step.pageHidden();
    mic->respond();
    EXPECT_EQ(step.micControl(), PermissionsStepModel::Allow);
    step.applicationDidBecomeActive();
    EXPECT_EQ(step.micControl(), PermissionsStepModel::Allow);
}

} // namespace zv::test
