// The shell inside the application object: the launch steps and the bootstrap run once the event
// loop is up, in their order, and the status menu they install follows the sign-in.

#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "platform/statusitem/sim/SimStatusItem.h"
#include "platform/updates/sim/SimSoftwareUpdater.h"
#include "session/DictationSession.h"
#include "shell/AppDelegate.h"
#include "shell/Bootstrap.h"
#include "shell/StatusMenu.h"
#include "shell/UpdaterController.h"
#include "stores/SessionStore.h"
#include "support/TestEnvironment.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ShellApplicationTest {

std::unique_ptr<Application> simulatedApp() {
    return std::make_unique<Application>(
        Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
}

const MenuEntry* entry(const MenuModel& model, const QString& title) {
    for (const MenuEntry& e : model)
        if (e.title == title)
            return &e;
    return nullptr;
}

} // namespace detail_ShellApplicationTest

TEST(ShellApplication, BootstrapRunsOnceInItsOrderAfterTheLaunchSteps) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    EXPECT_FALSE(app->bootstrap().hasRun()) << "it waits for the event loop";
    EXPECT_FALSE(app->appDelegate().launchFinished());
    scheduler().settle();
    EXPECT_TRUE(app->appDelegate().launchFinished());
    QStringList expected;
    for (const char* step :
         {"session expiry", "controller configuration", "navigation requests", "panel openers",
          "store bindings", "confirmed account deletion", "status menu", "dictation devices",
          "device quit clean-up", "agent mode", "agent panel settings", "update gates",
          "compatibility recheck", "required updates", "launch gate", "update launch gate", "announcements",
          "main-menu pruning"})
        expected << QString::fromLatin1(step);
    EXPECT_EQ(app->bootstrap().stepsRun(), expected);
    EXPECT_FALSE(app->bootstrap().run()) << "a second run does nothing";
    EXPECT_EQ(app->bootstrap().stepsRun().size(), 18);
    ASSERT_TRUE(app->menuController());
    EXPECT_EQ(app->appDelegate().menuController(), app->menuController());

    // The session's expiry now drops the session through the session store.
    ASSERT_TRUE(app->dictationSession()->onAuthExpired);
    EXPECT_TRUE(app->lifecycle().contains(QStringLiteral("start shell")));
    app->stop();
    EXPECT_TRUE(app->lifecycle().contains(QStringLiteral("stop shell")));
}

TEST(ShellApplication, StatusMenuRowsFollowSignInAndOnboarding) {
    using detail_ShellApplicationTest::entry;
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    auto* item = dynamic_cast<sim::SimStatusItem*>(app->platform().statusItem.get());
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->exists());
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->iconPath, QStringLiteral(":/app/BrandSymbol.svg"));

    item->open();
    EXPECT_FALSE(entry(item->shownMenu, QStringLiteral("Diktat starten"))->enabled);
    EXPECT_FALSE(entry(item->shownMenu, QStringLiteral("Feld verankern")));
    item->close();

    AuthResponse reply;
    reply.token = QStringLiteral("tok");
    reply.user = UserProfile{7, 1, QStringLiteral("a@b.at"), QStringLiteral("A"), QStringLiteral("user")};
    bool stored = false;
    app->session().persistSession(reply, [&](bool ok) { stored = ok; });
    scheduler().settle();
    ASSERT_TRUE(stored);
    item->open();
    EXPECT_FALSE(entry(item->shownMenu, QStringLiteral("Diktat starten"))->enabled) << "not onboarded yet";
    item->close();

    app->userDefaults().setBool(QStringLiteral("hasCompletedOnboarding"), true);
    item->open();
    EXPECT_TRUE(entry(item->shownMenu, QStringLiteral("Diktat starten"))->enabled);
    EXPECT_TRUE(entry(item->shownMenu, QStringLiteral("Zum Wörterbuch hinzufügen…"))->enabled);
    EXPECT_TRUE(entry(item->shownMenu, QStringLiteral("Feld verankern"))->enabled);
    EXPECT_TRUE(entry(item->shownMenu, QStringLiteral("Rückmeldung senden…"))->enabled);
    EXPECT_FALSE(entry(item->shownMenu, QStringLiteral("Letztes Transkript einfügen"))->enabled)
        << "no transcript yet";
    item->close();

    app->dictationSession()->setPhase(DictationSession::Phase::recording);
    item->open();
    const MenuEntry* stop = entry(item->shownMenu, QStringLiteral("Diktat stoppen"));
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->enabled);
    EXPECT_FALSE(entry(item->shownMenu, QStringLiteral("Feld verankern"))->enabled);
    item->close();
    app->dictationSession()->setPhase(DictationSession::Phase::idle);
}

TEST(ShellApplication, OrderlyQuitLeavesTheCleanShutdownFlag) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    EXPECT_EQ(app->userDefaults().boolValue(QStringLiteral("diagnostics.cleanShutdown")), false);
    app->appDelegate().willTerminate();
    EXPECT_EQ(app->userDefaults().boolValue(QStringLiteral("diagnostics.cleanShutdown")), true);
}

TEST(ShellApplication, WindowWaitsForTheLaunchGateAndUpdatesAskTheDelegate) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    auto* machinery = dynamic_cast<sim::SimSoftwareUpdater*>(app->platform().softwareUpdater.get());
    ASSERT_TRUE(machinery);
    ASSERT_TRUE(app->showMainWindowAtLaunch());
    scheduler().settle();
    ASSERT_TRUE(app->updater().hasUpdater()) << "started by the bootstrap";
    EXPECT_EQ(machinery->checks, 1) << "the launch gate's check";
    EXPECT_TRUE(app->appDelegate().launchGateActive);
    EXPECT_TRUE(!app->mainWindow() || !app->mainWindow()->isVisible()) << "hidden while the gate holds";
    // A later start's request to show the window waits too.
    app->appDelegate().handleShowMainWindowRequest();
    EXPECT_TRUE(!app->mainWindow() || !app->mainWindow()->isVisible());

    scheduler().advance(UpdaterController::kLaunchGateWait);
    EXPECT_FALSE(app->appDelegate().launchGateActive);
    ASSERT_TRUE(app->mainWindow());
    EXPECT_TRUE(app->mainWindow()->isVisible());
    // Its menu bar shows the pruned main menu: the application, Edit and Window menus.
    const auto* menuBar = app->mainWindow()->findChild<QObject*>(QStringLiteral("MainMenuBar"));
    ASSERT_TRUE(menuBar);
    EXPECT_EQ(menuBar->property("count").toInt(), 3);

    // The machinery's quit for an install goes through the delegate's termination question.
    ASSERT_TRUE(machinery->config && machinery->config->requestTermination);
    ASSERT_TRUE(app->appDelegate().allowsUpdateTermination);
    EXPECT_TRUE(app->appDelegate().shouldTerminate()) << "no install handed over";

    // The safety gates read the live dictation and the controller's own answers.
    EXPECT_TRUE(app->updater().isSafeToInstall());
    app->controllerHasPendingHistoryOrDelivery = [] { return true; };
    EXPECT_FALSE(app->updater().isSafeToInstall());
    app->controllerHasPendingHistoryOrDelivery = [] { return false; };
    EXPECT_TRUE(app->updater().isSafeToInstall());
    app->dictationSession()->setPhase(DictationSession::Phase::recording);
    EXPECT_FALSE(app->updater().isSafeToInstall());
    app->dictationSession()->setPhase(DictationSession::Phase::idle);
    app->stop();
}

} // namespace zv::test
