// The application delegate: launch steps, presence in the task bar, the main window, the end of a
// session and the termination questions.

#include "shell/AppDelegate.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "platform/activation/sim/SimActivation.h"
#include "platform/statusitem/sim/SimStatusItem.h"
#include "shell/AppNotifications.h"
#include "support/DelegateFakes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AppDelegateTest {

struct LogLine {
    QString event;
    DiagFields fields;
};

} // namespace detail_AppDelegateTest

class AppDelegateTest : public ::testing::Test {
protected:
    using LogLine = detail_AppDelegateTest::LogLine;

    void SetUp() override {
        defaults = std::make_unique<UserDefaults>(makeTempDir() + QStringLiteral("/d.plist"));
    }

    AppDelegate::Dependencies deps() {
        AppDelegate::Dependencies d;
        d.defaults = defaults.get();
        d.statusItem = &statusItem;
        d.activation = &activation;
        d.menuBarIconPath = QStringLiteral(":/icon.svg");
        d.menuBarIconAsset = QSize(20, 16);
        fakes.diagnostics.on.log = [this](const QString& event, const DiagFields& fields) {
            lines.push_back({event, fields});
        };
        fakes.diagnostics.on.record = [this](const TelemetryEvent& event, std::function<void()> stored) {
            events.push_back(event);
            if (stored && storeEvents)
                stored();
        };
        fakes.diagnostics.on.count = [this](TelemetryCounter c) { counters.push_back(c); };
        fakes.diagnostics.on.storedSessionToken = [this] { return token; };
        fakes.diagnostics.on.flushTelemetry = [this](std::optional<QString> t) { flushes.push_back(t); };
        fakes.program.on.openOwnBundle = [this] { ++bundleOpens; };
        fakes.diagnostics.on.wipeLogs = [this] { ++logWipes; };
        fakes.diagnostics.on.wipeTelemetryBuffer = [this] { return wipeSucceeds; };
        return d;
    }
    std::unique_ptr<AppDelegate> make() { return std::make_unique<AppDelegate>(deps(), fakes.peers()); }

    int countOf(const QString& event) const {
        return int(
            std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.event == event; }));
    }
    template <class P> int recorded() const {
        return int(std::count_if(events.begin(), events.end(), [](const TelemetryEvent& e) {
            return std::holds_alternative<P>(e.payload);
        }));
    }

    DelegateFakes fakes;
    std::unique_ptr<UserDefaults> defaults;
    sim::SimStatusItem statusItem;
    sim::SimActivation activation;
    std::vector<LogLine> lines;
    std::vector<TelemetryEvent> events;
    std::vector<TelemetryCounter> counters;
    std::vector<std::optional<QString>> flushes;
    std::optional<QString> token;
    bool storeEvents = true;
    bool wipeSucceeds = true;
    int bundleOpens = 0;
    int logWipes = 0;
};

TEST_F(AppDelegateTest, UncleanExitIsReportedOnlyAfterARunThatDidNotTerminateInOrder) {
    const QString key = QStringLiteral("diagnostics.cleanShutdown");
    {
        auto first = make();
        first->finishLaunching();
        EXPECT_EQ(recorded<TelemetryEvent::UncleanExit>(), 0) << "first launch ever";
        EXPECT_EQ(defaults->boolValue(key), false);
        first->willTerminate();
        EXPECT_EQ(defaults->boolValue(key), true);
    }
    make()->finishLaunching();
    EXPECT_EQ(recorded<TelemetryEvent::UncleanExit>(), 0) << "after an orderly end";
    // That run ended without terminating: the next launch reports it once.
    make()->finishLaunching();
    EXPECT_EQ(recorded<TelemetryEvent::UncleanExit>(), 1);
    // A value of another type is not a left-over flag.
    defaults->setString(key, QStringLiteral("false"));
    make()->finishLaunching();
    EXPECT_EQ(recorded<TelemetryEvent::UncleanExit>(), 1);
}

TEST_F(AppDelegateTest, InstallMilestoneIsMarkedOnlyOnceStoredAndCountersAndFlushFollow) {
    storeEvents = false;
    token = QStringLiteral("tok");
    make()->finishLaunching();
    scheduler().settle();
    EXPECT_EQ(recorded<TelemetryEvent::MsInstall>(), 1);
    EXPECT_FALSE(defaults->boolValue(QStringLiteral("diagnostics.installReported")).value_or(false));
    EXPECT_EQ(counters, (std::vector{TelemetryCounter::appStart, TelemetryCounter::versionSeen}));
    EXPECT_EQ(flushes, (std::vector<std::optional<QString>>{QStringLiteral("tok")}));

    storeEvents = true;
    make()->finishLaunching();
    scheduler().settle();
    EXPECT_EQ(recorded<TelemetryEvent::MsInstall>(), 2) << "an install that was not stored is reported again";
    EXPECT_EQ(defaults->boolValue(QStringLiteral("diagnostics.installReported")), true);
    make()->finishLaunching();
    scheduler().settle();
    EXPECT_EQ(recorded<TelemetryEvent::MsInstall>(), 2);
}

TEST_F(AppDelegateTest, ActivationPolicyFollowsIconDockSettingMenuAndWindow) {
    struct Case {
        std::optional<bool> icon;
        bool hide, transient, visible;
        ActivationPolicy wanted;
    };
    using P = ActivationPolicy;
    const Case cases[] = {
        {std::nullopt, true, false, false, P::accessory}, // icon shown by default
        {true, true, false, true, P::regular},            // the window brings the task-bar entry back
        {true, false, false, false, P::regular},
        {true, false, true, true, P::accessory}, // the transient status menu wins over the window
        {false, true, true, false, P::regular},  // never without both icons
        {false, false, true, false, P::regular},
    };
    auto delegate = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.icon.value_or(true) << c.hide << c.transient << c.visible);
        if (c.icon)
            defaults->setBool(QStringLiteral("settings.menuBarIconVisible"), *c.icon);
        else
            defaults->remove(QStringLiteral("settings.menuBarIconVisible"));
        defaults->setBool(QStringLiteral("settings.hideDockIcon"), c.hide);
        delegate->setStatusMenuTransient(c.transient);
        delegate->setWindowVisible(c.visible);
        delegate->applyActivationPolicy(false);
        EXPECT_EQ(activation.current, c.wanted);
    }
    EXPECT_EQ(countOf(QStringLiteral("policy_set_failed")), 0);
}

TEST_F(AppDelegateTest, PolicyThatDoesNotTakeIsRetriedOnceAfterThreeTenths) {
    activation.ignores = true;
    defaults->setBool(QStringLiteral("settings.hideDockIcon"), true);
    auto delegate = make();
    delegate->applyActivationPolicy(false);
    ASSERT_EQ(countOf(QStringLiteral("policy_set_failed")), 1);
    EXPECT_EQ(lines.back().fields.at(QStringLiteral("soll")), QStringLiteral("accessory"));
    EXPECT_EQ(lines.back().fields.at(QStringLiteral("ist")), QStringLiteral("regular"));
    EXPECT_EQ(lines.back().fields.at(QStringLiteral("nachversuch")), QStringLiteral("0"));
    scheduler().advance(std::chrono::milliseconds(299));
    EXPECT_EQ(activation.requested.size(), 1u);
    scheduler().advance(std::chrono::milliseconds(1));
    ASSERT_EQ(countOf(QStringLiteral("policy_set_failed")), 2);
    EXPECT_EQ(lines.back().fields.at(QStringLiteral("nachversuch")), QStringLiteral("1"));
    scheduler().advance(std::chrono::seconds(5));
    EXPECT_EQ(activation.requested.size(), 2u) << "a failed retry is only logged";

    // A refused change that already matches needs no retry.
    lines.clear();
    activation.ignores = false;
    activation.refuses = true;
    activation.current = ActivationPolicy::accessory;
    delegate->applyActivationPolicy(false);
    EXPECT_EQ(countOf(QStringLiteral("policy_set_failed")), 0);
}

TEST_F(AppDelegateTest, LaunchResetsHiddenDockIconWithoutMenuBarIconAndInstallsStatusItem) {
    defaults->setBool(QStringLiteral("settings.hideDockIcon"), true);
    defaults->setBool(QStringLiteral("settings.menuBarIconVisible"), false);
    make()->finishLaunching();
    EXPECT_EQ(defaults->boolValue(QStringLiteral("settings.hideDockIcon")), false);
    EXPECT_TRUE(statusItem.exists());
    EXPECT_FALSE(statusItem.isVisible());
    EXPECT_EQ(statusItem.iconPath, QStringLiteral(":/icon.svg"));
    EXPECT_EQ(statusItem.iconWidth, 20);
    EXPECT_EQ(statusItem.iconHeight, 16);
}

TEST_F(AppDelegateTest, MenuBarIconIsSixteenHighWithItsWidthScaled) {
    EXPECT_EQ(AppDelegate::menuBarIconSize({40, 32}), QSize(20, 16));
    EXPECT_EQ(AppDelegate::menuBarIconSize({25, 24}), QSize(17, 16));
    EXPECT_EQ(AppDelegate::menuBarIconSize({30, 0}), QSize(21, 16));
}

TEST_F(AppDelegateTest, LaunchWaitersRunAfterTheLaunchStepsInOrder) {
    auto delegate = make();
    QStringList ran;
    delegate->runAfterLaunch([&] { ran << QStringLiteral("a"); });
    delegate->runAfterLaunch([&] { ran << QStringLiteral("b"); });
    EXPECT_TRUE(ran.isEmpty());
    delegate->finishLaunching();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    delegate->runAfterLaunch([&] { ran << QStringLiteral("c"); });
    EXPECT_EQ(ran.size(), 3) << "after the launch a waiter runs at once";
}

TEST_F(AppDelegateTest, EndOfSessionShowsTheWindowAndWipesOnlyForADeletedAccount) {
    auto delegate = make();
    int opened = 0;
    fakes.windows.on.openMainWindow = [&] { ++opened; };
    delegate->finishLaunching();

    NotificationCenter::defaultCenter().post(AppNotifications::kAuthDidClear,
                                             {{QStringLiteral("reason"), QStringLiteral("sessionExpired")}});
    scheduler().settle();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(logWipes, 0);

    delegate->setWindowVisible(false);
    wipeSucceeds = false;
    NotificationCenter::defaultCenter().post(AppNotifications::kAuthDidClear,
                                             {{QStringLiteral("reason"), QStringLiteral("accountDeleted")}});
    scheduler().settle();
    EXPECT_EQ(logWipes, 1);
    EXPECT_EQ(recorded<TelemetryEvent::WipeIncomplete>(), 1);
    EXPECT_EQ(opened, 2);

    // Visible already, no reason: nothing more.
    NotificationCenter::defaultCenter().post(AppNotifications::kAuthDidClear);
    scheduler().settle();
    EXPECT_EQ(opened, 2);
}

// A later start of the program asks the running copy for its window: logged as a reopen, held
// back by the update launch gate, and brought to the front even when it is open.
TEST_F(AppDelegateTest, ALaterStartReopensTheWindowUnlessTheLaunchGateHoldsIt) {
    auto delegate = make();
    int opened = 0;
    fakes.windows.on.openMainWindow = [&] { ++opened; };
    delegate->setLaunchGateActive(true);
    delegate->handleShowMainWindowRequest();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(countOf(QStringLiteral("reopen")), 1);
    EXPECT_EQ(lines.back().fields, (DiagFields{{QStringLiteral("sender"), QStringLiteral("nil")},
                                               {QStringLiteral("sichtbar"), QStringLiteral("0")}}));

    delegate->setLaunchGateActive(false);
    delegate->handleShowMainWindowRequest();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(delegate->windowVisible());
    EXPECT_GE(activation.activations, 1);
    delegate->handleShowMainWindowRequest();
    EXPECT_EQ(lines.back().fields.at(QStringLiteral("sichtbar")), QStringLiteral("1"));
    EXPECT_EQ(opened, 2);
}

TEST_F(AppDelegateTest, WithoutAWindowOpenerTheOwnProgramIsStartedAtMostOncePerSecond) {
    auto delegate = make();
    delegate->showMainWindow();
    delegate->showMainWindow();
    EXPECT_EQ(bundleOpens, 1);
    scheduler().advance(std::chrono::milliseconds(1001));
    delegate->showMainWindow();
    EXPECT_EQ(bundleOpens, 2);
}

TEST_F(AppDelegateTest, TerminationQuestions) {
    auto delegate = make();
    EXPECT_TRUE(delegate->shouldTerminate()) << "before the bootstrap there is no update gate";
    fakes.program.on.allowsUpdateTermination = [] { return false; };
    EXPECT_FALSE(delegate->shouldTerminate());

    struct Case {
        bool signedIn, onboarded, gate, terminates;
    };
    const Case cases[] = {
        {true, true, false, false}, {true, true, true, false},   {false, true, false, true},
        {true, false, false, true}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.signedIn << c.onboarded << c.gate);
        token = c.signedIn ? std::optional(QStringLiteral("t")) : std::nullopt;
        defaults->setBool(QStringLiteral("hasCompletedOnboarding"), c.onboarded);
        delegate->setLaunchGateActive(c.gate);
        EXPECT_EQ(delegate->shouldTerminateAfterLastWindowClosed(), c.terminates);
    }
}

} // namespace zv::test
