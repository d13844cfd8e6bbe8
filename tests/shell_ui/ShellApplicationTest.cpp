// The shell inside the application object: the launch steps and the bootstrap run once the event
// loop is up, in their order, and the status menu they install follows the sign-in.

#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "platform/statusitem/sim/SimStatusItem.h"
#include "session/DictationSession.h"
#include "shell/AppDelegate.h"
#include "shell/Bootstrap.h"
#include "shell/StatusMenu.h"
#include "stores/SessionStore.h"
#include "support/TestEnvironment.h"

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
          "device quit clean-up", "agent mode", "agent panel settings", "update gates", "required updates",
          "launch gate", "update launch gate", "main-menu pruning"})
        expected << QString::fromLatin1(step);
    EXPECT_EQ(app->bootstrap().stepsRun(), expected);
    EXPECT_FALSE(app->bootstrap().run()) << "a second run does nothing";
    EXPECT_EQ(app->bootstrap().stepsRun().size(), 16);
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

} // namespace zv::test
