// The shell: the application's delegate with its status item, the status menu, and the one-time
// wiring of the stores that runs once the event loop is up. The launch steps of the delegate run
// there too, so a window, a menu or a termination question always meets wired stores.

#include "app/Application.h"
#include "app/ApplicationDelegatePeers.h"
#include "app/ApplicationSeams.h"
#include "notices/NativeNotificationEscalator.h"
#include "notices/NotificationReporter.h"

#include "agent/AgentInboxStore.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "audio/AudioInputDevices.h"
#include "controller/ControllerAgentDiktat.h"
#include "controller/DictationEntries.h"
#include "controller/DictationPipeline.h"
#include "devices/DictationDeviceController.h"
#include "diagnostics/HangProbe.h"
#include "diagnostics/SettingsTelemetry.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldAnchor.h"
#include "foundation/MainQueue.h"
#include "foundation/Observe.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "networking/AppCompatibilityGate.h"
#include "services/AnnouncementService.h"
#include "session/DictationSession.h"
#include "session/SignedInAccount.h"
#include "shell/AgentModeWiring.h"
#include "shell/AppDelegate.h"
#include "shell/Bootstrap.h"
#include "shell/DelegateUpdateTermination.h"
#include "shell/MainMenu.h"
#include "shell/StatusMenu.h"
#include "shell/UpdaterController.h"
#include "stores/AccountStore.h"
#include "stores/AppRouter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "views/ApplicationWindows.h"
#include "views/MainMenuModel.h"
#include "views/agentpanel/AgentPanelPresenter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>

namespace zv {

void Application::requestTerminate() {
    if (appDelegate_ && !appDelegate_->shouldTerminate())
        return;
    QCoreApplication::quit();
}

bool Application::showMainWindowAtLaunch() {
    if (!engine_)
        return false;
    if (!appDelegate_ || !updater_ || updater_->launchGatePassed())
        return showMainWindow();
    // The launch gate's first update check may still replace this copy: the window waits for it.
    windowAwaitsLaunchGate_ = true;
    return true;
}

void Application::startShell() {
    AppDelegate::Dependencies deps;
    deps.defaults = defaults_.get();
    deps.statusItem = platform_.statusItem.get();
    deps.activation = platform_.activation.get();
    deps.menuBarIconPath = QStringLiteral(":/app/BrandSymbol.svg");
    deps.menuBarIconAsset = QSize(20, 16);
    // The main window's menu bar: the application, Edit and Window menus with the application's
    // own commands, kept pruned.
    mainMenuBar_ = std::make_unique<MainMenuBar>();
    buildStandardMainMenus(*mainMenuBar_);
    mainMenuModel_ = std::make_unique<MainMenuModel>(*mainMenuBar_);
    mainMenuPruner_ = std::make_unique<AppMainMenuPruner>(*mainMenuBar_);
    // A click on a notice's desktop notification opens the main window, one on an agent item's
    // the agent panel at the item; clicks before launch finished are replayed then.
    delegatePeers_.reset(new ApplicationDelegatePeers{
        ApplicationDelegateDiagnostics(
            {diag_.get(), hangProbe_.get(), telemetryBuffer_, session_.get(), uploader_.get()}),
        ApplicationDelegateProgram(mainMenuPruner_.get()),
        ApplicationDelegateAgentNotices(noticeEscalator_.get(), agentLoop_.get()),
        ApplicationDelegateWindows(*this)});
    appDelegate_ = std::make_unique<AppDelegate>(
        std::move(deps), AppDelegate::Peers{delegatePeers_->diagnostics, delegatePeers_->program,
                                            delegatePeers_->agentNotices, delegatePeers_->windows});

    startMainMenuCommands();
    delegatePeers_->windows.bindDelegate(appDelegate_.get());
    // A sign-in callback while signed out shows the main window.
    QObject::connect(session_.get(), &SessionStore::mainWindowRequested, appDelegate_.get(),
                     &AppDelegate::showMainWindow);
    updateTermination_->setDelegate(appDelegate_.get());

    followGuiApplication();

    bootstrap_ = std::make_unique<Bootstrap>();
    addStoreBootSteps(*bootstrap_);
    addMenuBootSteps(*bootstrap_);
    addDeviceAndAgentBootSteps(*bootstrap_);

    appDelegate_->willFinishLaunching();
    // Both run once the event loop is up, the launch steps first; either order is allowed.
    MainQueue::instance().post([delegate = QPointer<AppDelegate>(appDelegate_.get())] {
        if (delegate)
            delegate->finishLaunching();
    });
    MainQueue::instance().post(
        [boot = bootstrap_.get(), delegate = QPointer<AppDelegate>(appDelegate_.get())] {
            if (delegate)
                boot->run();
        });

    started(QStringLiteral("shell"), [this] {
        if (platform_.statusItem) {
            platform_.statusItem->setMenuSource(nullptr);
            if (menuController_)
                platform_.statusItem->disconnect(menuController_.get());
        }
        bootstrap_.reset();
        menuController_.reset();
        mainMenuPruner_.reset();
        mainMenuCommands_.reset();
        mainMenuUpdateCheck_.reset();
        mainMenuModel_.reset();
        appDelegate_.reset();
        delegatePeers_.reset();
        mainMenuBar_.reset();
    });
}

// The application's own main-menu commands: the window commands on the main window, the update
// check and the notices.
void Application::startMainMenuCommands() {
    // The menu's update check is the update controller's; its answer becomes a notice.
    mainMenuUpdateCheck_ = std::make_unique<UpdaterMenuCheck>(updater_.get());
    mainMenuCommands_ = std::make_unique<AppMainMenuCommands>(*mainMenuUpdateCheck_);
    mainMenuCommands_->router = router_.get();
    mainMenuCommands_->appDelegate = appDelegate_.get();
    AppMainMenuCommands* commands = mainMenuCommands_.get();
    QObject::connect(commands, &AppMainMenuCommands::terminateRequested, commands,
                     [this] { requestTerminate(); });
    QObject::connect(commands, &AppMainMenuCommands::hideApplicationRequested, commands,
                     [] { hideApplicationWindows(); });
    QObject::connect(commands, &AppMainMenuCommands::toggleFullScreenOfKeyWindowRequested, commands, [this] {
        if (mainWindow_ && mainWindow_->isActive())
            mainWindow_->setWindowStates(mainWindow_->windowStates() ^ Qt::WindowFullScreen);
    });
    QObject::connect(commands, &AppMainMenuCommands::closeKeyWindowRequested, commands, [this] {
        if (mainWindow_ && mainWindow_->isActive())
            mainWindow_->close();
    });
    QObject::connect(commands, &AppMainMenuCommands::aboutPanelRequested, commands,
                     [this] { showAboutPanel(); });
    // Notices go through the controller's reporter, which exists once the one-time wiring has
    // configured the controller; before that they are dropped.
    QObject::connect(
        commands, &AppMainMenuCommands::noticeReported, commands,
        [controller = QPointer<DictationPipeline>(controller_.get())](const NotificationEvent& notice) {
            if (controller && controller->isConfigured())
                controller->seams().notices.postInFront(notice);
        });
    mainMenuCommands_->installInto(*mainMenuBar_);
}

// Closing the last window, becoming active and quitting reach the delegate and the stores.
void Application::followGuiApplication() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!gui)
        return;
    // Closing the last window ends the run only when the delegate says so.
    gui->setQuitOnLastWindowClosed(false);
    QObject::connect(gui, &QGuiApplication::lastWindowClosed, appDelegate_.get(), [this] {
        if (appDelegate_->shouldTerminateAfterLastWindowClosed())
            requestTerminate();
    });
    QObject::connect(gui, &QGuiApplication::applicationStateChanged, appDelegate_.get(),
                     [this](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             return;
                         appDelegate_->didBecomeActive();
                         settingsTelemetry_->handleDidBecomeActive();
                         account_->handleDidBecomeActive();
                         announcements_->refreshIfStale();
                     });
    QObject::connect(gui, &QCoreApplication::aboutToQuit, appDelegate_.get(),
                     [delegate = appDelegate_.get()] { delegate->willTerminate(); });
}

// The one-time wiring of the stores, the controller's configuration and its peers.
void Application::addStoreBootSteps(Bootstrap& boot) {
    QPointer<SessionStore> session(session_.get());
    QPointer<AccountStore> account(account_.get());
    QPointer<SettingsStore> settings(settings_.get());
    QPointer<AppRouter> router(router_.get());
    QPointer<AppDelegate> delegate(appDelegate_.get());
    std::weak_ptr<DictationSession> dictation(dictationSession_);

    boot.add(QStringLiteral("session expiry"), [dictation, session] {
        if (auto live = dictation.lock())
            live->setAccount(std::make_shared<SignedInAccount>(session.data()));
    });
    // The controller joins the stores and, when it is meant to run, enables itself (key tap,
    // permission checks) before anything below is wired.
    boot.add(QStringLiteral("controller configuration"), [this] { configureController(); });
    // The controller's requests for a place in the main window: the router moves (while it
    // exists), then the window comes up in every case.
    boot.add(QStringLiteral("navigation requests"), [this, router, delegate] {
        if (controller_ && controllerSeams_)
            controllerSeams_->navigation.wire(router, delegate);
    });
    // The delegate opens the quick dictionary and the feedback form only while no dictation runs,
    // and only through the panels the controller has.
    boot.add(QStringLiteral("panel openers"), [this, delegate] {
        if (!delegate)
            return;
        delegatePeers_->windows.bindController(controller_.get());
    });
    boot.add(QStringLiteral("store bindings"), [settings, session] {
        if (!settings)
            return;
        if (session)
            observe(session.data(), &SessionStore::session, &SessionStore::sessionChanged, settings.data(),
                    [settings](const std::optional<Session>& value) {
                        if (settings)
                            settings->testerSessionChanged(value);
                    });
    });
    boot.add(QStringLiteral("confirmed account deletion"), [session, delegate] {
        auto complete = [session] {
            if (session)
                session->completeAccountDeletion(AccountDeletionSignal::Launch{}, std::nullopt);
        };
        if (delegate)
            delegate->runAfterLaunch(std::move(complete));
    });
}

// The status menu, rebuilt from the stores each time it opens.
void Application::addMenuBootSteps(Bootstrap& boot) {
    QPointer<SessionStore> session(session_.get());
    QPointer<AccountStore> account(account_.get());
    QPointer<SettingsStore> settings(settings_.get());
    QPointer<AppRouter> router(router_.get());
    QPointer<AppDelegate> delegate(appDelegate_.get());
    std::weak_ptr<DictationSession> dictation(dictationSession_);
    boot.add(QStringLiteral("status menu"), [this, session, account, settings, router, delegate, dictation] {
        if (!delegate || delegate->menuController())
            return;
        // The dictation and field-anchor rows act on the controller, which may be gone by then.
        menuDictation_ = std::make_unique<StatusMenuDictationCommands>(controller_.get());
        menuAgent_ = std::make_unique<AgentMenuCommands>(agentLoop_.get());
        menuController_ = std::make_unique<MenuBarController>(*menuDictation_, *menuAgent_);
        MenuBarController& menu = *menuController_;
        menu.session = session;
        menu.account = account;
        menu.settings = settings;
        menu.dictation = dictation;
        menu.controller = controller_.get();
        menu.history = history_.get();
        menu.router = router;
        menu.appDelegate = delegate;
        menu.defaults = defaults_.get();
        menu.inputDevices = inputDevices_.get();
        QObject::connect(&menu, &MenuBarController::terminateRequested, &menu,
                         [this] { requestTerminate(); });
        delegate->setMenuController(&menu);
    });
}

// The dictation devices, agent mode, the update gates, the announcements and the main menu's
// pruning.
void Application::addDeviceAndAgentBootSteps(Bootstrap& boot) {
    QPointer<SessionStore> session(session_.get());
    QPointer<AccountStore> account(account_.get());
    QPointer<SettingsStore> settings(settings_.get());
    QPointer<AppRouter> router(router_.get());
    QPointer<AppDelegate> delegate(appDelegate_.get());
    std::weak_ptr<DictationSession> dictation(dictationSession_);
    // The dictation devices' presses reach the controller's entries; then their drivers start, in
    // list order, and a device that could not be opened is counted.
    boot.add(QStringLiteral("dictation devices"), [this] {
        DictationDeviceController* devices = devices_.get();
        if (!devices)
            return;
        connectDictationDevices(*devices, controller_.get());
        devices->startDrivers();
    });
    // Quitting switches the dictation devices' lights off.
    boot.add(QStringLiteral("device quit clean-up"), [this] {
        if (controller_ && controllerSeams_)
            controllerSeams_->navigation.wireDevices(devices_.get());
    });
    // Agent mode's loop takes the controller, the microphone state and the voice stream's token;
    // until it runs, the socket server feeds the inbox alone.
    boot.add(QStringLiteral("agent mode"), [this, session, settings, dictation] {
        agentModeBindings_ = std::make_unique<AgentModeBindings>(
            AgentModeBindings{controller_.get(), settings, dictation, session});
        if (!agentLoop_)
            return;
        agentDiktat_->verbinden(agentModeBindings_->controller.data());
    });
    // The agent panel opens the settings on the agent-mode page.
    boot.add(QStringLiteral("agent panel settings"), [this, router, delegate] {
        if (!agentPanel_)
            return;
        QObject::disconnect(agentPanel_.get(), &AgentPanelPresenter::einstellungenAngefragt, nullptr,
                            nullptr);
        QObject::connect(agentPanel_.get(), &AgentPanelPresenter::einstellungenAngefragt, agentPanel_.get(),
                         [router, delegate] {
                             if (router)
                                 router->openSettings({SettingsCategory::Kind::agentModus, {}});
                             if (delegate)
                                 delegate->showMainWindow();
                         });
    });
    addUpdatesBootStep(boot, QStringLiteral("update gates"));
    boot.add(QStringLiteral("compatibility recheck"),
             [this] { installCompatibilityRecheck(*gate_, *session_, *account_, *client_); });
    addUpdatesBootStep(boot, QStringLiteral("required updates"));
    addUpdatesBootStep(boot, QStringLiteral("launch gate"));
    addUpdatesBootStep(boot, QStringLiteral("update launch gate"));
    boot.add(QStringLiteral("announcements"), [this] { announcements_->start(); });
    boot.add(QStringLiteral("main-menu pruning"), [pruner = mainMenuPruner_.get()] { pruner->refresh(); });
}

} // namespace zv
