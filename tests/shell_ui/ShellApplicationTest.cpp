// The shell inside the application object: the launch steps and the bootstrap run once the event
// loop is up, in their order, and the status menu they install follows the sign-in.

#include "app/Application.h"
#include "app/ApplicationDelegatePeers.h"
#include "components/ControlAccessibility.h"
#include "controller/DictationPipeline.h"
#include "diagnostics/TelemetryUploader.h"
#include "foundation/AppInfo.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "networking/AccountTypes.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/events/KeyCodes.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/hid/sim/SimHid.h"
#include "platform/pasteboard/Pasteboard.h"
#include "platform/privacy/sim/SimPrivacySettings.h"
#include "platform/relaunch/sim/SimRelauncher.h"
#include "platform/statusitem/sim/SimStatusItem.h"
#include "platform/updates/sim/SimSoftwareUpdater.h"
#include "session/DictationSession.h"
#include "shell/AgentModeWiring.h"
#include "shell/AppDelegate.h"
#include "shell/Bootstrap.h"
#include "shell/MainMenu.h"
#include "shell/StatusMenu.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/AssistiveTechnology.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/DelegateFakes.h"
#include "support/SessionProbe.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/MainMenuModel.h"
#include "views/agentpanel/AgentPanelPresenter.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QShortcut>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ShellApplicationTest {

std::unique_ptr<Application> simulatedApp(NoticeSeam* notices = nullptr, FormPanelSeam* forms = nullptr) {
    Application::Options options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
    options.notices = notices;
    options.forms = forms;
    return std::make_unique<Application>(std::move(options));
}

void signIn(Application& app) {
    AuthResponse reply;
    reply.token = QStringLiteral("tok");
    reply.user = UserProfile{7, 1, QStringLiteral("a@b.at"), QStringLiteral("A"), QStringLiteral("user")};
    bool stored = false;
    app.session().persistSession(reply, [&](bool ok) { stored = ok; });
    scheduler().settle();
    ASSERT_TRUE(stored);
}

const MenuEntry* entry(const MenuModel& model, const QString& title) {
    for (const MenuEntry& e : model)
        if (e.title == title)
            return &e;
    return nullptr;
}

// The item of the application menu with this title.
MainMenuItemPtr appMenuItem(Application& app, const QString& title) {
    for (const MainMenuItemPtr& item : app.mainMenuBar().menu->items.front()->submenu->items)
        if (item->title == title)
            return item;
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

    // The session's expiry drops the session through the session store; the controller's
    // configuration, which comes after, leaves that to the wiring.
    detail_ShellApplicationTest::signIn(*app);
    ASSERT_TRUE(test::SessionProbe::accountPeer(*app->dictationSession()));
    app->dictationSession()->account().authExpired();
    EXPECT_FALSE(app->session().isSignedIn());
    EXPECT_TRUE(app->lifecycle().contains(QStringLiteral("start shell")));
    app->stop();
    EXPECT_TRUE(app->lifecycle().contains(QStringLiteral("stop shell")));
}

TEST(ShellApplication, BootstrapJoinsTheControllerToTheWindowThePanelsTheDevicesAndAgentMode) {
    using Kind = SettingsCategory::Kind;
    test::FakeForms forms; // before the app: it outlives the controller
    auto app = detail_ShellApplicationTest::simulatedApp(nullptr, &forms);
    DictationPipeline& controller = app->dictationPipeline();
    EXPECT_FALSE(controller.isConfigured()) << "configured by the one-time wiring, not before";
    auto* hid = dynamic_cast<sim::SimHidBus*>(app->platform().hid.get());
    ASSERT_NE(hid, nullptr);
    EXPECT_EQ(hid->activeManagers(), 0u) << "the device drivers start with the one-time wiring";
    scheduler().settle();
    EXPECT_TRUE(controller.isConfigured());
    EXPECT_GT(hid->activeManagers(), 0u);
    scheduler().advance(UpdaterController::kLaunchGateWait); // the window may show from now on

    // Navigation: the router moves, the window comes up in every case.
    AppRouter& router = app->router();
    NavigationSeam* navigation = &controller.seams().navigation;
    const std::vector<std::pair<std::function<void()>, MainDestination>> pages = {
        {[navigation] { navigation->showAccount(); }, MainDestination::konto},
        {[navigation] { navigation->showHistory(); }, MainDestination::start},
        {[navigation] { navigation->showTranslation(); }, MainDestination::uebersetzung}};
    for (const auto& [slot, page] : pages) {
        router.setSelectedTab(MainDestination::woerterbuch);
        router.setSettingsCategory(SettingsCategory{Kind::allgemein, {}});
        if (app->mainWindow())
            app->mainWindow()->hide();
        ASSERT_TRUE(navigation->showsMicrophoneSettings()) << "the navigation requests are wired";
        slot();
        EXPECT_EQ(router.selectedTab(), page);
        EXPECT_FALSE(router.settingsCategory()) << "the settings layer closes";
        ASSERT_TRUE(app->mainWindow());
        EXPECT_TRUE(app->mainWindow()->isVisible());
    }
    const qint64 opened = router.settingsOpenCount();
    navigation->showMicrophoneSettings();
    navigation->showMicrophoneSettings();
    EXPECT_EQ(router.settingsOpenCount(), opened + 2) << "every request counts, the same category too";
    EXPECT_EQ(router.settingsCategory(), (SettingsCategory{Kind::audioEingang, {}}));
    navigation->showModuleSetup(QStringLiteral("medizin"));
    ASSERT_TRUE(router.moduleSetupRequest());
    EXPECT_EQ(router.moduleSetupRequest()->slug, QStringLiteral("medizin"));
    EXPECT_TRUE(router.moduleSetupRequest()->withWelcome);

    // The panels open only while no dictation runs (the quick dictionary only while enabled).
    int quick = 0, feedback = 0;
    forms.on.showQuickDictionary = [&] { ++quick; };
    forms.on.showFeedbackPanel = [&](FeedbackContext context) {
        EXPECT_EQ(context, FeedbackContext::Menu);
        ++feedback;
    };
    test::admissionWrites(test::runs(controller)).setEnabled(true);
    app->appDelegate().windows().openQuickDictionary();
    app->appDelegate().windows().openFeedback();
    EXPECT_EQ(std::pair(quick, feedback), std::pair(1, 1));
    app->dictationSession()->setPhase(DictationSession::Phase::recording);
    app->appDelegate().windows().openQuickDictionary();
    app->appDelegate().windows().openFeedback();
    EXPECT_EQ(std::pair(quick, feedback), std::pair(1, 1)) << "busy";
    app->dictationSession()->setPhase(DictationSession::Phase::idle);
    test::admissionWrites(test::runs(controller)).setEnabled(false);
    app->appDelegate().windows().openQuickDictionary();
    EXPECT_EQ(quick, 1) << "switched off";
    ASSERT_FALSE(dynamic_cast<test::UnavailableNavigation*>(&controller.seams().navigation))
        << "quitting puts the device lights out";
    controller.seams().navigation.quitDeviceCleanup();

    // Agent mode: the microphone follows the dictation, the token the sign-in; a refused token
    // ends the session only while it is the current one.
    const AgentModeBindings* agent = app->agentModeBindings();
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->controller, &controller);
    EXPECT_EQ(agent->settings, &app->settings());
    EXPECT_FALSE(agent->microphoneOpen());
    for (auto phase : {DictationSession::Phase::connecting, DictationSession::Phase::recording}) {
        app->dictationSession()->setPhase(phase);
        EXPECT_TRUE(agent->microphoneOpen());
    }
    app->dictationSession()->setPhase(DictationSession::Phase::refining);
    EXPECT_FALSE(agent->microphoneOpen());
    app->dictationSession()->setPhase(DictationSession::Phase::idle);
    EXPECT_FALSE(agent->token());
    detail_ShellApplicationTest::signIn(*app);
    EXPECT_EQ(agent->token(), QStringLiteral("tok"));
    agent->onUnauthorized(QStringLiteral("older"));
    EXPECT_TRUE(app->session().isSignedIn());
    agent->onUnauthorized(QStringLiteral("tok"));
    EXPECT_FALSE(app->session().isSignedIn());
    EXPECT_FALSE(agent->token());

    AgentPanelPresenter* agentPanel = app->agentPanel();
    ASSERT_TRUE(agentPanel);
    app->mainWindow()->hide();
    const qint64 before = router.settingsOpenCount();
    Q_EMIT agentPanel->einstellungenAngefragt();
    EXPECT_EQ(router.settingsOpenCount(), before + 1);
    EXPECT_EQ(router.settingsCategory(), (SettingsCategory{Kind::agentModus, {}}));
    EXPECT_TRUE(app->mainWindow()->isVisible());
    app->stop();
}

TEST(ShellApplication, ALanguageChangeOffersTheRestartThatRelaunchesThroughTheHelper) {
    DelegateFakes fakes; // outlives the application
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    auto* relauncher = dynamic_cast<sim::SimRelauncher*>(app->platform().relauncher.get());
    ASSERT_TRUE(relauncher);
    int terminations = 0;
    fakes.program.on.allowsUpdateTermination = [&] {
        ++terminations;
        return false; // the test keeps running
    };
    app->appDelegate().setProgram(fakes.program);
    SettingsStore& settings = app->settings();
    ConfirmCenter& confirm = app->confirmCenter();
    const AppUILanguage current = settings.uiLanguage();
    const AppUILanguage other = current == AppUILanguage::de ? AppUILanguage::en : AppUILanguage::de;

    settings.setUiLanguage(current);
    EXPECT_FALSE(confirm.request()) << "the language already set changes nothing";

    settings.setUiLanguage(other);
    ASSERT_TRUE(confirm.request());
    const ConfirmRequest first = *confirm.request();
    EXPECT_EQ(first.title, QStringLiteral("Neustart erforderlich"));
    EXPECT_EQ(first.message,
              QStringLiteral("Die Anzeigesprache wird nach einem Neustart von %1 übernommen.")
                  .arg(QCoreApplication::applicationName().isEmpty() ? QStringLiteral("ZelvanVoice")
                                                                     : QCoreApplication::applicationName()));
    ASSERT_EQ(first.actions.size(), 1u);
    EXPECT_EQ(first.actions[0].label, QStringLiteral("Jetzt neu starten"));
    EXPECT_EQ(first.cancelLabel, QStringLiteral("Später"));
    EXPECT_FALSE(settings.uiLanguageNeedsRestart()) << "lowered, so the next change is seen";

    // "Later" only closes it; switching back offers the restart again.
    confirm.dismiss(first.id);
    settings.setUiLanguage(current);
    ASSERT_TRUE(confirm.request());
    EXPECT_NE(confirm.request()->id, first.id);

    // The helper cannot start: the program keeps running.
    relauncher->helperStarts = false;
    confirm.answer(confirm.request()->id, confirm.request()->actions[0].id);
    scheduler().settle();
    EXPECT_EQ(relauncher->helpersStarted, 0);
    EXPECT_EQ(terminations, 0);

    // Restart now: the helper waits for this process, which then ends normally.
    relauncher->helperStarts = true;
    settings.setUiLanguage(other);
    confirm.answer(confirm.request()->id, confirm.request()->actions[0].id);
    EXPECT_EQ(relauncher->helpersStarted, 1);
    EXPECT_EQ(terminations, 0) << "the end comes from the main queue";
    scheduler().settle();
    EXPECT_EQ(terminations, 1);
    app->stop();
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

TEST(ShellApplication, StatusMenuRowsReachTheDictationPipeline) {
    using Phase = DictationSession::Phase;
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    detail_ShellApplicationTest::signIn(*app);
    app->userDefaults().setBool(QStringLiteral("hasCompletedOnboarding"), true);
    DictationPipeline& controller = app->dictationPipeline();
    controller.applyEnableRule(); // as the end of onboarding does
    scheduler().settle();
    MenuBarController* menu = app->menuController();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(test::runs(controller).enabled());
    const std::shared_ptr<DictationSession> session = app->dictationSession();

    // The toggle starts a dictation through the admission, and a second one ends the start.
    menu->perform(QStringLiteral("toggleDictation"), std::nullopt);
    EXPECT_NE(session->phase(), Phase::idle) << "started";
    menu->perform(QStringLiteral("toggleDictation"), std::nullopt);
    EXPECT_NE(session->phase(), Phase::connecting);
    // The cancel closes the capture and the stream (real I/O) within its bounded waits.
    for (int i = 0; i < 40 && session->phase() != Phase::idle; ++i) {
        scheduler().pumpUntil([&] { return session->phase() == Phase::idle; }, std::chrono::milliseconds(50));
        scheduler().advance(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(session->phase(), Phase::idle) << "the start still connecting was ended";

    // The last transcript is pasted into the focused field half a second after the choice.
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
    auto* events = dynamic_cast<sim::SimKeyEvents*>(app->platform().keyEvents.get());
    ASSERT_TRUE(desktop && events);
    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    desktop->focus(desktop->addTextField(desktop->addWindow(100), QString()));
    HistoryStore::DictationInput input;
    input.rawText = input.finalText = QStringLiteral("Zuletzt diktiert");
    input.createdAt = scheduler().clock().wall();
    bool recorded = false;
    app->history().recordDictation(input, [&](bool ok) { recorded = ok; });
    scheduler().settle();
    ASSERT_TRUE(recorded);
    events->clearPosted();
    menu->perform(QStringLiteral("pasteLast"), std::nullopt);
    const auto pasted = [&] {
        return std::any_of(events->posted().begin(), events->posted().end(),
                           [](const RawKeyEvent& e) { return e.code == keys::V && e.down; });
    };
    EXPECT_FALSE(pasted());
    scheduler().advance(MenuBarController::kDelayedCommand);
    scheduler().advance(std::chrono::milliseconds(200)); // the chord's keys follow one another
    EXPECT_TRUE(pasted()) << "the paste chord went to the focused field";
    EXPECT_EQ(app->platform().pasteboard->string(), QStringLiteral("Zuletzt diktiert"));

    // Anchoring: the row anchors the focused field, its label shows, and the release row frees it.
    menu->perform(QStringLiteral("holdField"), std::nullopt);
    scheduler().advance(MenuBarController::kDelayedCommand);
    ASSERT_TRUE(test::anchoring(controller).fieldAnchor()) << "anchored through the menu";
    auto* item = dynamic_cast<sim::SimStatusItem*>(app->platform().statusItem.get());
    ASSERT_TRUE(item);
    item->open();
    bool labelled = false;
    for (const MenuEntry& e : item->shownMenu)
        labelled = labelled || e.title.startsWith(QStringLiteral("Verankert: "));
    EXPECT_TRUE(labelled);
    item->close();
    menu->perform(QStringLiteral("releaseFieldAnchor"), std::nullopt);
    EXPECT_FALSE(test::anchoring(controller).fieldAnchor());
    app->stop();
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
    EXPECT_TRUE(app->appDelegate().launchGateActive());
    EXPECT_TRUE(!app->mainWindow() || !app->mainWindow()->isVisible()) << "hidden while the gate holds";
    // A later start's request to show the window waits too.
    app->appDelegate().handleShowMainWindowRequest();
    EXPECT_TRUE(!app->mainWindow() || !app->mainWindow()->isVisible());

    scheduler().advance(UpdaterController::kLaunchGateWait);
    EXPECT_FALSE(app->appDelegate().launchGateActive());
    ASSERT_TRUE(app->mainWindow());
    EXPECT_TRUE(app->mainWindow()->isVisible());
    // Its menu bar shows the pruned main menu: the application, Edit and Window menus.
    auto* menuBar = app->mainWindow()->findChild<QQuickItem*>(QStringLiteral("MainMenuBar"));
    ASSERT_TRUE(menuBar);
    EXPECT_EQ(menuBar->property("count").toInt(), 3);
    auto titleAt = [&](int i) {
        QQuickItem* title = nullptr;
        QMetaObject::invokeMethod(menuBar, "titleAt", Q_RETURN_ARG(QQuickItem*, title), Q_ARG(int, i));
        return title;
    };
    auto menuOf = [&](int i) {
        QObject* menu = nullptr;
        QMetaObject::invokeMethod(menuBar, "menuAt", Q_RETURN_ARG(QObject*, menu), Q_ARG(int, i));
        return menu;
    };
    ASSERT_TRUE(titleAt(2));
    EXPECT_EQ(titleAt(2)->property("text").toString(), QStringLiteral("Fenster"));
    {
        // Assistive technology, once active, reads the bar and each title as the style's bar:
        // menu bars, the titles named by their texts.
        AssistiveTechnologyOn screenReader;
        ASSERT_TRUE(attachedAccessible(menuBar));
        EXPECT_EQ(attachedAccessible(menuBar)->property("role").toInt(), int(QAccessible::MenuBar));
        for (int i = 0; i < 3; ++i) {
            QObject* read = attachedAccessible(titleAt(i));
            ASSERT_TRUE(read) << i;
            EXPECT_EQ(read->property("role").toInt(), int(QAccessible::MenuBar)) << i;
            EXPECT_EQ(read->property("name").toString(), titleAt(i)->property("text").toString()) << i;
        }
    }
    // A menu is made when it first opens; the items' shortcuts exist before.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(menuOf(i)) << i;
    QStringList shortcuts;
    for (const QShortcut* shortcut : app->mainWindow()->findChildren<QShortcut*>())
        for (const QKeySequence& keys : shortcut->keys())
            shortcuts << keys.toString();
    EXPECT_TRUE(shortcuts.contains(QStringLiteral("Ctrl+M"))) << shortcuts.join(u' ').toStdString();
    EXPECT_EQ(shortcuts.count(QStringLiteral("Ctrl+M")), 1);

    // A click opens the Window menu with what pruning left of it; the keys move to the menu
    // before it and close it, and the next click opens it again.
    QQuickWindow* window = app->mainWindow();
    window->requestActivate();
    QCoreApplication::processEvents();
    auto minimisedByKeys = [&] {
        QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
        const bool minimised = window->windowStates() & Qt::WindowMinimized;
        window->showNormal();
        window->requestActivate();
        QCoreApplication::processEvents();
        return minimised;
    };
    EXPECT_TRUE(minimisedByKeys());
    auto centre = [](QQuickItem* e) { return e->mapToScene(QPointF(e->width() / 2, e->height() / 2)); };
    auto shown = [&](int i) { return menuOf(i) && menuOf(i)->property("visible").toBool(); };
    auto hover = [&](QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, at, window->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
    };
    sendClick(window, centre(titleAt(2)));
    ASSERT_TRUE(shown(2));
    QObject* windowMenu = menuOf(2);
    EXPECT_EQ(windowMenu->property("count").toInt(), 6) << "what pruning left of the Window menu";
    EXPECT_EQ(windowMenu->property("title").toString(), QStringLiteral("Fenster"));
    EXPECT_EQ(windowMenu->property("parent").value<QQuickItem*>(), titleAt(2)) << "it opens under its title";
    // The list and panel the menu got as it opened outlast a garbage collection.
    app->qmlEngine().collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(windowMenu->property("background").value<QObject*>());
    auto* list = windowMenu->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(list && list->inherits("QQuickListView"));
    ASSERT_FALSE(window->grabWindow().isNull()) << "a frame lays the open menu out";
    EXPECT_GT(list->height(), 6 * 20.0);
    EXPECT_GE(windowMenu->property("width").toDouble(), 200.0);
    EXPECT_FALSE(menuOf(0)) << "only the opened menu is made";
    sendKey(window, Qt::Key_Left);
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(1));
    EXPECT_GT(menuOf(1)->property("count").toInt(), 0);
    sendKey(window, Qt::Key_Escape);
    EXPECT_FALSE(shown(1));
    sendClick(window, centre(titleAt(1)));
    EXPECT_TRUE(shown(1));
    sendClick(window, centre(titleAt(1)));
    EXPECT_FALSE(shown(1));
    sendClick(window, centre(titleAt(2)));
    EXPECT_TRUE(shown(2));
    EXPECT_EQ(menuOf(2), windowMenu) << "a menu once made is kept";
    EXPECT_EQ(windowMenu->property("count").toInt(), 6);
    // Right from the last menu goes round to the first; the pointer on another title opens that
    // one, where the desktop shows hover effects.
    sendKey(window, Qt::Key_Right);
    EXPECT_TRUE(shown(0)) << "the application menu";
    EXPECT_FALSE(shown(2));
    const bool hoverEffects = QGuiApplication::styleHints()->useHoverEffects();
    QGuiApplication::styleHints()->setUseHoverEffects(true);
    hover(centre(titleAt(1)));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(0));
    // Up on the first item closes the menu; its title keeps the highlight and the keys.
    sendKey(window, Qt::Key_Down);
    sendKey(window, Qt::Key_Up);
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(menuBar->property("currentIndex").toInt(), 1);
    EXPECT_EQ(window->activeFocusItem(), titleAt(1));
    sendKey(window, Qt::Key_Right);
    EXPECT_EQ(menuBar->property("currentIndex").toInt(), 2);
    EXPECT_FALSE(shown(2)) << "the keys move the highlight without opening";
    sendKey(window, Qt::Key_Escape);
    EXPECT_EQ(menuBar->property("currentIndex").toInt(), -1);
    EXPECT_FALSE(menuBar->hasActiveFocus());
    hover(QPointF(600, 300));
    QGuiApplication::styleHints()->setUseHoverEffects(hoverEffects);
    sendClick(window, centre(titleAt(0)));
    EXPECT_TRUE(shown(0)) << "the application menu opens on a click";
    EXPECT_GT(menuOf(0)->property("count").toInt(), 0);
    // A change of the menus while one is open: the open menu closes and goes, the bar names the
    // menus as they stand, the menu opens again with the new item, and its key works at once.
    const int items = menuOf(0)->property("count").toInt();
    auto added = std::make_shared<MainMenuItem>();
    added->title = QStringLiteral("Verkleinern");
    added->action = QStringLiteral("performMiniaturize:");
    added->keyEquivalent = QStringLiteral("j");
    added->modifiers = Command;
    app->mainMenuBar().addItem(*app->mainMenuBar().menu->items.front()->submenu, added);
    scheduler().settle();
    EXPECT_FALSE(menuOf(0)) << "the open menu went with the change";
    EXPECT_EQ(menuBar->property("count").toInt(), 3);
    sendClick(window, centre(titleAt(0)));
    ASSERT_TRUE(shown(0));
    EXPECT_EQ(menuOf(0)->property("count").toInt(), items + 1);
    QMetaObject::invokeMethod(menuOf(0), "close");
    QTest::keyClick(window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(window->windowStates() & Qt::WindowMinimized) << "the new item's key";
    window->showNormal();
    window->requestActivate();
    QCoreApplication::processEvents();
    // The Window menu's key equivalent minimises the window before and after the menu was open.
    EXPECT_TRUE(minimisedByKeys());

    // The machinery's quit for an install goes through the delegate's termination question.
    ASSERT_TRUE(machinery->config && machinery->config->termination);
    const auto* program = dynamic_cast<const ApplicationDelegateProgram*>(&app->appDelegate().program());
    ASSERT_TRUE(program && program->updaterBound());
    EXPECT_TRUE(app->appDelegate().shouldTerminate()) << "no install handed over";

    // The safety gates read the live dictation and the controller's own answers.
    const UpdateSafetyGates& gates = app->updater().gates();
    EXPECT_TRUE(gates.isSafeToInstall());
    // A history write still in flight is pending history.
    HistoryStore::DictationInput written;
    written.rawText = written.finalText = QStringLiteral("Hallo");
    app->history().recordDictation(written);
    EXPECT_FALSE(gates.isSafeToInstall());
    scheduler().settle();
    EXPECT_TRUE(gates.isSafeToInstall());
    app->dictationSession()->setPhase(DictationSession::Phase::recording);
    EXPECT_FALSE(gates.isSafeToInstall());
    app->dictationSession()->setPhase(DictationSession::Phase::idle);
    app->stop();
}

TEST(ShellApplication, MainMenuChecksForUpdatesThroughTheControllerAndShowsTheAboutPanel) {
    using detail_ShellApplicationTest::appMenuItem;
    std::vector<NotificationEvent> notices;
    test::FakeNotice fakeNotices; // before the app: it outlives the controller
    fakeNotices.on.postNotice = [&](const NotificationEvent& e) { notices.push_back(e); };
    auto app = detail_ShellApplicationTest::simulatedApp(&fakeNotices);
    auto* machinery = dynamic_cast<sim::SimSoftwareUpdater*>(app->platform().softwareUpdater.get());
    ASSERT_TRUE(machinery);
    const MainMenuItemPtr check = appMenuItem(*app, QStringLiteral("Nach Updates suchen…"));
    ASSERT_TRUE(check && check->command);
    check->command->perform();
    EXPECT_TRUE(notices.empty()) << "before the one-time wiring the controller posts nothing";

    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    const int checks = machinery->checks;
    check->command->perform();
    EXPECT_EQ(machinery->checks, checks + 1);
    ASSERT_TRUE(machinery->driver);
    machinery->driver->showUpdateNotFound({}, [] {});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Du nutzt die neueste Version"));
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::updateCheck);
    EXPECT_EQ(notices[0].iconName, ZVIcon::info);
    check->command->perform();
    machinery->driver->showUpdateFound({QStringLiteral("2.0"), QStringLiteral("200")},
                                       {UpdateStage::notDownloaded, true},
                                       std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, machinery));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, QStringLiteral("Update 2.0 wird geladen"));

    // The about item brings up one panel with the name, version and build.
    const MainMenuItemPtr about = appMenuItem(*app, QStringLiteral("Über ZelvanVoice"));
    ASSERT_TRUE(about && about->command);
    EXPECT_FALSE(app->aboutPanel());
    about->command->perform();
    ASSERT_TRUE(app->aboutPanel());
    QQuickWindow* panel = app->aboutPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->title(), QStringLiteral("Über ZelvanVoice"));
    const auto* version = panel->findChild<QObject*>(QStringLiteral("AboutVersion"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->property("text").toString(),
              QStringLiteral("Version %1 (%2)")
                  .arg(AppInfo::current().shortVersion, AppInfo::current().buildNumber));
    panel->hide();
    about->command->perform();
    EXPECT_EQ(app->aboutPanel(), panel);
    EXPECT_TRUE(panel->isVisible());
    app->stop();
}

// The Edit menu of the app's own bar, as the window shows it after pruning: the standard editing
// commands with the usual Linux keys, acting on the text field that has the focus.
TEST(ShellApplication, EditMenuEditsTheFocusedTextField) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    MainMenuModel model(app->mainMenuBar());
    scheduler().settle();
    int edit = -1;
    for (qsizetype m = 0; m < model.menus().size(); ++m)
        if (model.menus().at(m).toMap().value(QStringLiteral("title")) == QStringLiteral("Bearbeiten"))
            edit = int(m);
    ASSERT_GE(edit, 0);
    QStringList items;
    std::map<QString, int> index;
    const QVariantList entries = model.menus().at(edit).toMap().value(QStringLiteral("items")).toList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        const QString title = entry.value(QStringLiteral("title")).toString();
        items << title + QLatin1Char(' ') + entry.value(QStringLiteral("shortcut")).toString();
        index[title] = int(i);
    }
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("Widerrufen Ctrl+Z"), QStringLiteral("Wiederholen Ctrl+Shift+Z"),
                           QStringLiteral("Ausschneiden Ctrl+X"), QStringLiteral("Kopieren Ctrl+C"),
                           QStringLiteral("Einsetzen Ctrl+V"), QStringLiteral("Alles auswählen Ctrl+A")}));

    QQuickWindow window;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextInput { width: 200; height: 20; text: \"Hallo Welt\" }", QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* field = qobject_cast<QQuickItem*>(made.get());
    ASSERT_TRUE(field) << component.errorString().toStdString();
    field->setParentItem(window.contentItem());
    field->forceActiveFocus();
    ASSERT_EQ(window.activeFocusItem(), field);
    const auto run = [&](const char* title) {
        return model.trigger(edit, index.at(QString::fromUtf8(title)), &window);
    };
    const auto text = [&] { return field->property("text").toString(); };

    EXPECT_TRUE(run("Alles auswählen"));
    EXPECT_EQ(field->property("selectedText").toString(), QStringLiteral("Hallo Welt"));
    EXPECT_TRUE(run("Ausschneiden"));
    EXPECT_EQ(text(), QString());
    EXPECT_TRUE(run("Widerrufen"));
    EXPECT_EQ(text(), QStringLiteral("Hallo Welt"));
    EXPECT_TRUE(run("Wiederholen"));
    EXPECT_EQ(text(), QString());
    EXPECT_TRUE(run("Einsetzen"));
    EXPECT_EQ(text(), QStringLiteral("Hallo Welt"));
    field->setProperty("cursorPosition", 0);
    EXPECT_TRUE(run("Einsetzen"));
    EXPECT_EQ(text(), QStringLiteral("Hallo WeltHallo Welt"));
    app->stop();
}

// The Window menu's "ZelvanVoice ausblenden" hides every window of the application, the about
// panel with the main window, and leaves the floating panels alone; "Alle nach vorne bringen"
// brings the windows forward with the one it was chosen in on top and active.
TEST(ShellApplication, TheWindowMenuHidesAndBringsForwardEveryWindowOfTheApplication) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    ASSERT_TRUE(app->showMainWindow());
    QQuickWindow* window = app->mainWindow();
    auto* model = window->property("mainMenu").value<MainMenuModel*>();
    ASSERT_TRUE(model);
    int windowMenu = -1;
    for (qsizetype m = 0; m < model->menus().size(); ++m)
        if (model->menus().at(m).toMap().value(QStringLiteral("title")) == QStringLiteral("Fenster"))
            windowMenu = int(m);
    ASSERT_GE(windowMenu, 0);
    const auto run = [&](const QString& title) {
        const QVariantList items = model->items(windowMenu);
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).toMap().value(QStringLiteral("title")).toString() == title)
                return model->trigger(windowMenu, i, window);
        return false;
    };
    ASSERT_TRUE(app->showAboutPanel());
    QQuickWindow* about = app->aboutPanel();
    // A floating panel of the application, as a notice shows one.
    QQuickWindow floating;
    floating.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    floating.show();
    about->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return QGuiApplication::focusWindow() == about; }))
        << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title().toStdString() : "none");

    EXPECT_TRUE(run(QStringLiteral("Alle nach vorne bringen")));
    EXPECT_TRUE(scheduler().pumpUntil([&] { return QGuiApplication::focusWindow() == window; }));
    EXPECT_TRUE(about->isVisible());

    EXPECT_TRUE(run(QStringLiteral("ZelvanVoice ausblenden")));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(floating.isVisible()) << "a floating panel goes with what it shows";
    ASSERT_TRUE(app->showMainWindow());
    EXPECT_TRUE(window->isVisible());
    app->stop();
}

TEST(ShellApplication, PermissionNoticesOpenTheDesktopPrivacySettings) {
    std::vector<NotificationEvent> notices;
    test::FakeNotice fakeNotices; // before the app: it outlives the controller
    fakeNotices.on.postNotice = [&](const NotificationEvent& e) { notices.push_back(e); };
    auto app = detail_ShellApplicationTest::simulatedApp(&fakeNotices);
    scheduler().settle();
    auto* privacy = dynamic_cast<sim::SimPrivacySettings*>(app->platform().privacy.get());
    ASSERT_TRUE(privacy);
    DictationPipeline& controller = app->dictationPipeline();
    AdmissionStage::handleMicrophoneAccessDenied(&test::admission(controller),
                                                 [](std::optional<TelemetryEvent::DeviceRejection>) {});
    test::admission(controller).reportAccessibilityMissing();
    ASSERT_EQ(notices.size(), 2u);
    for (const NotificationEvent& notice : notices) {
        ASSERT_EQ(notice.actions.size(), 1u) << notice.title.value_or(QString()).toStdString();
        notice.actions[0].perform([](bool) {});
    }
    scheduler().settle();
    EXPECT_EQ(privacy->opened,
              (std::vector<PrivacyPane>{PrivacyPane::microphone, PrivacyPane::accessibility}));
    app->stop();
}

TEST(ShellApplication, LaunchAndEveryActivationUploadTheTelemetry) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    scheduler().settle();
    TelemetryUploader& uploader = app->telemetryUploader();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return uploader.completedCycles() >= 1; })) << "the launch's";
    const std::uint64_t launched = uploader.completedCycles();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    scheduler().settle();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return uploader.completedCycles() > launched; }));
    app->stop();
}

TEST(ShellApplication, MainWindowHasItsSizeAndFollowsTheStoredAppearance) {
    auto app = detail_ShellApplicationTest::simulatedApp();
    app->userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    ASSERT_TRUE(app->showMainWindow());
    QQuickWindow* window = app->mainWindow();
    EXPECT_EQ(window->size(), QSize(1078, 739));
    // The sign-in is light; the main window, once the launch gate passed, follows the setting.
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    EXPECT_FALSE(window->property("darkAppearance").toBool());
    detail_ShellApplicationTest::signIn(*app);
    EXPECT_FALSE(window->property("darkAppearance").toBool()) << "the first run is light";
    app->settings().completeOnboarding();
    scheduler().settle();
    EXPECT_TRUE(window->property("darkAppearance").toBool());
    const QColor dark = window->color();
    // The menu bar goes dark with the window, and back to the style's light colours.
    const auto* menuBar = window->findChild<QQuickItem*>(QStringLiteral("MainMenuBar"));
    ASSERT_TRUE(menuBar);
    auto barColour = [&] { return menuBar->property("fill").value<QColor>(); };
    EXPECT_LT(barColour().lightness(), 80) << barColour().name().toStdString();
    // The simulated desktop has no preference: "system", and any value that is no mode, is light.
    for (const char* mode : {"light", "system", "sepia", "Dark"}) {
        app->userDefaults().setString(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        EXPECT_FALSE(window->property("darkAppearance").toBool()) << mode;
        EXPECT_NE(window->color(), dark) << mode;
        EXPECT_GT(barColour().lightness(), 180) << mode;
    }
    app->stop();
}

} // namespace zv::test
