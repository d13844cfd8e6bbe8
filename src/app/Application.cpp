#include "app/Application.h"

#include "app/ApplicationDelegatePeers.h"
#include "components/ConfirmModalModel.h"
#include "components/FloatingTooltip.h"
#include "components/Links.h"
#include "components/MainShortcutFieldModel.h"
#include "components/SettingMarks.h"
#include "components/WindowKeyTap.h"
#include "views/forms/FormPanels.h"
#include "views/livepill/LivePillPresenter.h"
#include "views/onboarding/OnboardingStepServices.h"
#include "views/recorder/RecorderPresenter.h"

#include "components/AnnouncementImages.h"
#include "components/Appearance.h"
#include "components/LanguagePicker.h"
#include "components/TextStyle.h"
#include "models/Language.h"
#include "models/WebSite.h"
#include "notices/NativeNotificationEscalator.h"
#include "notices/NotificationReporter.h"
#include "shell/AgentModeWiring.h"
#include "shell/DelegateUpdateTermination.h"
#include "views/AccountMessagePresenter.h"
#include "views/AccountPageModel.h"
#include "views/ActivationModel.h"
#include "views/AnnouncementBannerModel.h"
#include "views/AppBlockedOverlayModel.h"
#include "views/CommandReferenceModel.h"
#include "views/ComponentGalleryModel.h"
#include "views/DictationModePageModel.h"
#include "views/DictionaryPageModel.h"
#include "views/LiveTranslationModel.h"
#include "views/MainWindowModel.h"
#include "views/MainWindowViews.h"
#include "views/ModeStage.h"
#include "views/ReplacementsPageModel.h"
#include "views/RootViewModel.h"
#include "views/StylePageModels.h"
#include "views/agentpanel/AgentPanelLoopAnschluss.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"
#include "views/assistant/AnswerPanelWindow.h"
#include "views/assistant/AnswerViewModel.h"
#include "views/assistant/AssistantBadgeWindow.h"
#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/notices/NoticeReport.h"
#include "views/notices/NoticeStackModel.h"
#include "views/notices/NotificationManagerPresenter.h"
#include "views/onboarding/OnboardingFlowModel.h"
#include "views/onboarding/OwnerFeaturesModel.h"
#include "views/onboarding/PermissionsStepModel.h"
#include "views/settings/ModuleSettingsModel.h"
#include "views/settings/SettingsViewModels.h"
#include "views/start/HeroModel.h"
#include "views/start/StartPageModel.h"
#include "views/textmodules/TextModuleEditorModel.h"
#include "views/textmodules/TextModuleLibraryModel.h"

#include "agent/AgentInboxStore.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentRundenStille.h"
#include "agent/AgentSocketServer.h"
#include "app/Log.h"
#include "app/QmlEngineSetup.h"
#include "assistant/AssistantSessionController.h"
#include "audio/AudioInputDevices.h"
#include "audio/CaptureEngine.h"
#include "audio/CaptureLevelProbeEngine.h"
#include "audio/HeldRecordings.h"
#include "audio/LevelProbe.h"
#include "audio/MicrophoneOccupancy.h"
#include "audio/OtherAudioControl.h"
#include "audio/OtherAudioSilencer.h"
#include "audio/SideRecording.h"
#include "audio/Tones.h"
#include "controller/ControllerAgentDiktat.h"
#include "devices/DictationDeviceController.h"
#include "devices/DictationPhaseFeed.h"
#include "diagnostics/HangProbe.h"
#include "diagnostics/SettingsTelemetry.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryDefaults.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetryMilestones.h"
#include "diagnostics/TelemetrySink.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditOverrideService.h"
#include "editing/EditPathCache.h"
#include "editing/SettingsShortcutKeys.h"
#include "fields/FieldPasteTargets.h"
#include "fields/FrontmostContext.h"
#include "fields/Interruption.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryRecordingFiles.h"
#include "history/HistoryStore.h"
#include "history/ShadowCompareService.h"
#include "networking/APIClient.h"
#include "networking/ApiTelemetry.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "notices/AgentNotice.h"
#include "rescue/NetworkRecoveryMonitor.h"
#include "rescue/RescueTranscribeService.h"
#include "rescue/ServiceComparisonSource.h"
#include "rescue/ShadowFetchService.h"
#include "services/AnnouncementService.h"
#include "services/AutoDictionaryObserver.h"
#include "shell/AppDelegate.h"
#include "shell/Bootstrap.h"
#include "shell/MainMenu.h"
#include "shell/PrivacyPanes.h"
#include "shell/StatusMenu.h"
#include "shell/UpdateGates.h"
#include "shell/UpdatePolicyService.h"
#include "shell/UpdaterController.h"
#include "stores/AccountMessageStore.h"
#include "stores/AccountStore.h"
#include "stores/AppRouter.h"
#include "stores/DictionaryStore.h"
#include "stores/LibraryTextModules.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "stores/StoreWiring.h"
#include "stores/TextModuleStore.h"
#include "views/MainMenuModel.h"
#include "views/agentpanel/AgentKartenAktionen.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <QTranslator>

namespace zv {

Q_LOGGING_CATEGORY(lcApp, "at.qelto.zelvan.zodi.App")

namespace detail_Application {

// Installs `instance` behind its shared() accessor until the returned teardown runs, which first
// uninstalls and then destroys the instance.
template <class T> std::function<void()> installed(std::unique_ptr<T>& owner) {
    auto scope = std::make_shared<typename SharedInstance<T>::Scope>(owner.get());
    return [&owner, scope]() mutable {
        scope.reset();
        owner.reset();
    };
}

QString withoutTrailingSlash(const QUrl& url) {
    return url.adjusted(QUrl::StripTrailingSlash | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace detail_Application

Application::Application() : Application(Options{}) {}

Application::Application(Options options)
    : service_(std::move(options.service)), restoreRecoveryList_(options.restoreRecoveryList),
      noticesStandIn_(options.notices), formsStandIn_(options.forms),
      platform_(makePlatform(options.platform)) {
    start();
}

AgentInboxStore& Application::agentInbox() {
    return agentLoop_->store();
}

AgentIntegrations& Application::agentIntegrations() {
    return agentLoop_->integrations();
}

Application::~Application() {
    stop();
}

void Application::stop() {
    while (!stages_.empty()) {
        const std::unique_ptr<StartedStage> stage = std::move(stages_.back());
        stages_.pop_back();
        Q_EMIT stage->stopping();
        lifecycle_ << QStringLiteral("stop ") + stage->name;
    }
}

void Application::start() {
    using namespace detail_Application;
    const ApplicationPaths paths(AppInfo::current().bundleIdentifier);
    const QString routerURL = APIClient::routerURLFor(service_.baseUrl);

    // Temporary files of atomic writes cut off by a crash or a kill are gone before anything reads.
    removeAtomicWriteLeftovers(paths.applicationSupport(), Scheduler::current().wallNow());

    // Defaults first: one writer per defaults file, and telemetry keeps its keys in it too.
    defaults_ = std::make_shared<UserDefaults>(paths.defaultsFile());
    setTelemetryDefaults(defaults_);
    started(QStringLiteral("defaults"), [this] {
        setTelemetryDefaults(nullptr);
        defaults_->flush();
        defaults_.reset();
    });
    // Before any text is made and before the engine's thread loads anything (the default locale
    // may only change while no other thread reads it): the interface's language follows the
    // defaults the program entry settled at launch.
    startInterfaceLanguage();
    // The main window's QML loads on the engine's thread while the stores are built, and the
    // interface font on a thread of its own once they are (nothing here sets text, and the two
    // would share the processor with the stores); the first window waits for both. The engine
    // only loads here: the views bind to the stores, so no window is made before them.
    engine_ = std::make_unique<QQmlEngine>();
    setUpQmlEngine(*engine_);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        mainWindowLoad_ = std::make_unique<QQmlComponent>(
            engine_.get(), viewUrl(QStringLiteral("MainWindow.qml")), QQmlComponent::Asynchronous);
    }

    startTelemetry(paths, routerURL);
    startServiceClient(routerURL);
    startStores(paths);
    startAccountMessages();
    startAgentLoop(paths);

    router_ = std::make_unique<AppRouter>();
    started(QStringLiteral("router"), [this] { router_.reset(); });

    startAudio(paths);
    startText();
    startBridge(paths);
    startDevices();
    // The field layer outlives the key tap, which feeds its input counters from its own thread.
    startFields();
    startHotkeys();
    startDictationSession(paths);
    startHistory(paths);
    startDictionary();
    startTextModules(paths);
    startRescue();
    startPaste();
    startEditing();
    startController();
    startReadAloud(paths);
    startAgentRound();
    startLanguageRestart();
    startRecoveryListRestore();
    routeBridgeEventsToController();
    startUpdates(paths);
    startInstance();
    startShell();

    // The front end last: it binds to the stores, and goes first at the end. The permission
    // requests of its pages go to the platform.
    permissionAccess_ = std::make_unique<PlatformPermissionAccess>(
        platform_.microphonePermission.get(), platform_.accessibility.get(), platform_.privacy.get());
    started(QStringLiteral("permission access"), [this] { permissionAccess_.reset(); });
    startViews();
    startTextModuleViews();
    startSettingsViews();
    startModuleViews();
    startOnboarding();
    startMainWindowHandOver();
    QObject::connect(engine_.get(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    started(QStringLiteral("QML engine"), [this] {
        gallery_.reset();
        aboutPanel_.reset();
        mainWindow_.reset();
        mainWindowLoad_.reset();
        engine_.reset();
    });
    startFloatingTooltip();
    startScreens();
    startAnswerPanel();
    startAgentPanelView();
    startAgentCards();
    startForms();
    startDictationPanels();
    startAgentPanel();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        preloadInterfaceFonts();
}

// Telemetry: context, buffer, the diagnostic log, the uploader, milestones, hang probe.
void Application::startTelemetry(const ApplicationPaths& paths, const QString& routerURL) {
    using namespace detail_Application;
    telemetryContext_ = std::make_unique<TelemetryContext>();
    started(QStringLiteral("telemetry context"), installed(telemetryContext_));

    const QString diagnostics = paths.supportSubfolder(QStringLiteral("Diagnostics"));
    TelemetryBuffer::Config bufferConfig;
    bufferConfig.path = diagnostics + QStringLiteral("/dq.sqlite");
    bufferConfig.defaults = defaults_;
    telemetryBuffer_ = TelemetryBuffer::create(std::move(bufferConfig), ZVDiag::storeFailureReport());
    {
        auto scope = std::make_shared<SharedPointerInstance<TelemetryBuffer>::Scope>(telemetryBuffer_);
        started(QStringLiteral("telemetry buffer"), [this, scope]() mutable {
            scope.reset();
            telemetryBuffer_.reset();
        });
    }

    ZVDiag::Config diagConfig;
    diagConfig.folder = paths.supportSubfolder(QStringLiteral("Diagnostics"));
    // Events go to the installed buffer, and each stored one asks the installed uploader to send.
    diag_ = std::make_unique<ZVDiag>(std::move(diagConfig), installedTelemetryRoute());
    started(QStringLiteral("diagnostic log"), installed(diag_));

    TelemetryUploader::Config uploaderConfig;
    uploaderConfig.endpoint = routerURL + QStringLiteral("?r=diag");
    uploader_ = std::make_unique<TelemetryUploader>(std::move(uploaderConfig), installedTelemetryRoute());
    started(QStringLiteral("telemetry uploader"), installed(uploader_));

    milestones_ = std::make_unique<TelemetryMilestones>(defaults_, *diag_);
    started(QStringLiteral("telemetry milestones"), installed(milestones_));

    hangProbe_ = std::make_unique<HangProbe>(
        HangProbe::Config{defaults_, diagnostics + QStringLiteral("/HangProbe.log")});
    hangProbe_->startIfEnabled();
    started(QStringLiteral("hang probe"), installed(hangProbe_));
}

// The service: compatibility gate and API client, pointed at the configured service.
void Application::startServiceClient(const QString& routerURL) {
    using namespace detail_Application;
    gate_ = std::make_unique<AppCompatibilityGate>();
    QObject::connect(gate_.get(), &AppCompatibilityGate::hardBlockReceived, gate_.get(), recordHardBlock,
                     Qt::DirectConnection);
    started(QStringLiteral("compatibility gate"), installed(gate_));
    client_ = std::make_unique<APIClient>(routerURL, gate_.get());
    started(QStringLiteral("API client"), installed(client_));
}

// The stores: keychain, settings, session, account and dictionary.
void Application::startStores(const ApplicationPaths& paths) {
    using namespace detail_Application;
    keychain_ = std::make_unique<KeychainStore>(*platform_.keychain, paths.bundleIdentifier());
    started(QStringLiteral("keychain"), [this] { keychain_.reset(); });

    settings_ = std::make_unique<SettingsStore>(*defaults_);
    started(QStringLiteral("settings"), [this] { settings_.reset(); });

    SessionStore::Dependencies sessionDeps;
    sessionDeps.keychain = keychain_.get();
    sessionDeps.defaults = defaults_.get();
    sessionDeps.client = client_.get();
    sessionDeps.webBaseURL = withoutTrailingSlash(service_.baseUrl);
    // The sign-in page speaks the language this run's interface speaks, not one chosen for the
    // next start.
    sessionDeps.webPathPrefix = webLanguagePathPrefix(toRaw(interfaceLanguage_));
    // The sign-in page and every other outside address open in the desktop's default programs.
    desktopOpener_ = std::make_unique<DesktopOpener>();
    session_ = std::make_unique<SessionStore>(std::move(sessionDeps), *desktopOpener_);
    QObject::connect(
        session_.get(), &SessionStore::sessionUserPublished, session_.get(),
        [context = telemetryContext_.get()](const std::optional<QString>& id) { context->setUserID(id); });
    // The uploader sends the stored session's token with an idle flush.
    uploader_->setStoredToken(session_.get());
    started(QStringLiteral("session"), [this] {
        uploader_->setStoredToken(nullptr);
        session_.reset();
    });
    // A secure store found unusable later than at start (a write to a locked keyring) warns too.
    QObject::connect(platform_.keychain.get(), &FallbackKeychain::memoryOnlyStarted, session_.get(),
                     &SessionStore::credentialsWentMemoryOnly);
    if (platform_.keychain->isMemoryOnly())
        session_->credentialsWentMemoryOnly();
    QObject::connect(platform_.keychain.get(), &Keychain::waitsForUserChanged, session_.get(),
                     &SessionStore::setWaitsForKeychain);

    account_ = std::make_unique<AccountStore>(*client_, *defaults_);
    dictionaryLearning_ = std::make_unique<SettingsDictionaryLearning>();
    dictionary_ = std::make_unique<DictionaryStore>(
        DictionaryStore::Setup{.defaults = defaults_, .client = client_.get()}, *dictionaryLearning_);
    // The account and the dictionary follow the session once the stored one has been read from
    // the keychain (bound earlier, the dictionary would take the moment before for a sign-out).
    // So does the account's input of the tester gate: the gate decides only once it has both, so
    // a tester's stored choices are never judged by the moment before the sign-in is back. The
    // service's account answer carries no tester entitlement, so that input stays false and the
    // gate opens through the profile's role.
    session_->restore([session = QPointer<SessionStore>(session_.get()),
                       account = QPointer<AccountStore>(account_.get()),
                       dictionary = QPointer<DictionaryStore>(dictionary_.get()),
                       settings = QPointer<SettingsStore>(settings_.get())] {
        if (session && account)
            account->attach(*session);
        if (session && dictionary)
            dictionary->configure(session, account);
        if (settings)
            settings->testerAccountEntitlementChanged(false);
    });
    started(QStringLiteral("account"), [this] { account_.reset(); });
    started(QStringLiteral("dictionary"), [this] {
        dictionary_.reset();
        dictionaryLearning_.reset();
    });
}

// The announcements, the account messages and the settings telemetry.
void Application::startAccountMessages() {
    using namespace detail_Application;
    AnnouncementService::Config announcementConfig;
    announcementConfig.host = withoutTrailingSlash(service_.baseUrl.adjusted(QUrl::RemovePath));
    announcementConfig.allowedLinkDomains = {service_.baseUrl.host()};
    announcements_ =
        std::make_unique<AnnouncementService>(*defaults_, std::move(announcementConfig), *settings_);
    for (auto signal :
         {&SettingsStore::testerUIActiveChanged, &SettingsStore::testerShowLiveAnnouncementsChanged})
        QObject::connect(settings_.get(), signal, announcements_.get(),
                         &AnnouncementService::settingsChanged);
    started(QStringLiteral("announcements"), [this] { announcements_.reset(); });

    accountMessageRoutes_ = std::make_unique<ClientAccountMessageRoutes>(*client_);
    accountMessages_ = std::make_unique<AccountMessageStore>(*defaults_, *accountMessageRoutes_);
    connectAccountMessages(*accountMessages_, session_.get(), account_.get());
    if (announcements_)
        QObject::connect(announcements_.get(), &AnnouncementService::revisionChanged, accountMessages_.get(),
                         &AccountMessageStore::announcementsChanged);
    started(QStringLiteral("account messages"), [this] {
        accountMessages_.reset();
        accountMessageRoutes_.reset();
    });

    SettingsTelemetry::Config settingsTelemetryConfig;
    settingsTelemetryConfig.diag = diag_.get();
    settingsTelemetry_ =
        std::make_unique<SettingsTelemetry>(std::move(settingsTelemetryConfig), installedTelemetryRoute());
    settingsTelemetrySubscription_ =
        connectSettingsTelemetry(*settingsTelemetry_, *settings_, *platform_.loginItem);
    {
        auto teardown = installed(settingsTelemetry_);
        started(QStringLiteral("settings telemetry"), [this, teardown] {
            settingsTelemetrySubscription_.reset();
            teardown();
        });
    }
}

// Agent mode: the loop with its inbox, the socket the companion talks to and the agent
// tools' integrations. It starts receiving once launch has finished and the switch is on.
void Application::startAgentLoop(const ApplicationPaths& paths) {
    const std::optional<AgentInboxPersistence> persistence = AgentInboxPersistence::standard(paths);
    AgentLoopManager::Config agent;
    agent.store =
        std::make_unique<AgentInboxStore>(persistence, AgentCapabilityMatrix::claudeCode(), defaults_.get());
    AgentIntegrations::Config integrations;
    integrations.home = paths.homeDirectory();
    if (persistence)
        integrations.verzeichnis = persistence->directory;
    integrations.spawner = platform_.spawner;
    agentTelemetrie_ = std::make_unique<DiagTelemetrySink>(*diag_);
    agent.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), *agentTelemetrie_);
    agent.home = paths.homeDirectory();
    agent.defaults = defaults_.get();
    agentDiktat_ = std::make_unique<ControllerAgentDiktat>();
    agentPanelAnschluss_ = std::make_unique<AgentPanelLoopAnschluss>();
    agentLoop_ = std::make_unique<AgentLoopManager>(std::move(agent), *agentTelemetrie_, *agentDiktat_,
                                                    *agentPanelAnschluss_, *platform_.fileWatcher);
    // An announced item goes to the desktop through the escalator, which comes up with the
    // notices after the loop and goes before it.
    QObject::connect(&agentLoop_->announcer(), &AgentAnnouncer::benachrichtigungFaellig, agentLoop_.get(),
                     [this](const AgentInboxItem& item, const std::optional<QString>& sessionName) {
                         if (noticeEscalator_)
                             notifyAgentItem(*noticeEscalator_, item, sessionName);
                     });
    // The agent panel's presenter shows the grabber while the intake runs.
    QObject::connect(agentLoop_.get(), &AgentLoopManager::eingangAktivChanged, agentLoop_.get(), [this] {
        if (agentPanel_)
            agentPanel_->eingangGeaendert(agentLoop_->eingangAktiv());
    });
    started(QStringLiteral("agent loop"), [this] {
        // Receiving ends and a change still waiting for its delayed write is written now.
        agentLoop_->empfangBeenden();
        if (agentLoop_->store().persistence())
            agentLoop_->store().persistierenJetzt();
        agentLoop_.reset();
    });
}

void Application::startAudio(const ApplicationPaths& paths) {
    // Recordings are written, finalised and pruned on one file queue; side recordings a crash
    // or a full disk left beyond their limits are pruned before the first dictation writes.
    audioFileQueue_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.audio-io"));
    heldRecordings_ = std::make_shared<HeldRecordings>(platform_.audioFiles);
    SideRecording::sweep(audioFileQueue_, paths);
    started(QStringLiteral("audio files"), [this] {
        // Files still being finalised reach the disk before the queues shut down.
        auto drained = std::make_shared<Latch>();
        audioFileQueue_->post([drained] { drained->countDown(); });
        Scheduler::current().wait(*drained, kAudioTeardownBudget);
        audioFileQueue_.reset();
        heldRecordings_.reset();
    });

    captureEngine_ = CaptureEngine::create(platform_.audioCapture, sharedCaptureDiagnostics());
    started(QStringLiteral("capture engine"), [this] {
        auto done = std::make_shared<Latch>();
        captureEngine_->shutdown([done] { done->countDown(); });
        Scheduler::current().wait(*done, kAudioTeardownBudget);
        captureEngine_.reset();
    });

    inputDevices_ = std::make_unique<AudioInputDevices>(platform_.audioCapture, platform_.lid);
    started(QStringLiteral("audio input devices"), [this] { inputDevices_.reset(); });

    tones_ = std::make_unique<DictationTones>(*defaults_, platform_.tonePlayback);
    started(QStringLiteral("dictation tones"), [this] { tones_.reset(); });

    // Mutes of the output and of other programs' streams outlive a crash: what an earlier run
    // left muted is unmuted now.
    otherAudioControl_ = std::make_unique<OtherAudioControl>(*defaults_, platform_.soundServer);
    otherAudioControl_->launchRestore();
    started(QStringLiteral("other audio control"), [this] { otherAudioControl_.reset(); });

    otherAudioSilencer_ =
        std::make_unique<OtherAudioSilencer>(*defaults_, platform_.soundServer, *otherAudioControl_);
    otherAudioSilencer_->launchRestore();
    started(QStringLiteral("other audio silencer"), [this] {
        // A hold still in place (or being built) is undone before the process ends.
        otherAudioSilencer_->releaseWaiting();
        otherAudioSilencer_.reset();
    });

    microphoneOccupancy_ = std::make_unique<MicrophoneOccupancy>(platform_.soundServer);
    started(QStringLiteral("microphone occupancy"), [this] {
        QObject::disconnect(microphoneOccupancy_.get(), &MicrophoneOccupancy::changed, nullptr, nullptr);
        microphoneOccupancy_->stop();
        microphoneOccupancy_.reset();
    });

    levelProbe_ = std::make_unique<MicLevelProbe>(
        std::make_unique<CaptureLevelProbeEngine>(platform_.audioCapture, sharedCaptureDiagnostics()));
    started(QStringLiteral("level probe"), [this] {
        levelProbe_->stop();
        levelProbe_.reset();
    });

    playbackEngines_.start(platform_.audioFiles, platform_.audioPlayback);
    started(QStringLiteral("normalised playback"), [this] { playbackEngines_.stop(); });
}

QVariantMap Application::viewProperties(const QString& viewFile) const {
    if (viewFile == QLatin1String("MainWindow.qml") && mainWindowViews_)
        return mainWindowViewProperties();
    if (viewFile == QLatin1String("textmodules/TextModuleEditorPage.qml") && textModuleEditor_)
        return {
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(textModuleEditor_.get()))}};
    if (viewFile.startsWith(QLatin1String("settings/")) && settingsViews_)
        if (auto properties = settingsViews_->viewProperties(viewFile))
            return *properties;
    if (auto properties = pageViewProperties(viewFile))
        return *properties;
    if (auto properties = panelViewProperties(viewFile))
        return *properties;
    return {};
}

// The main window's view models: the root and the menu bar's model each under its own
// property (a window may be made with a root of its own, and the menu bar's model is read from
// the window), the others as one object.
QVariantMap Application::mainWindowViewProperties() const {
    return {{QStringLiteral("mainMenu"), QVariant::fromValue(static_cast<QObject*>(mainMenuModel_.get()))},
            {QStringLiteral("root"), QVariant::fromValue(static_cast<QObject*>(rootViewModel_.get()))},
            {QStringLiteral("views"), QVariant::fromValue(static_cast<QObject*>(mainWindowViews_.get()))}};
}

// The pages of the main window and the module settings.
std::optional<QVariantMap> Application::pageViewProperties(const QString& viewFile) const {
    if (viewFile.startsWith(QLatin1String("settings/")) && moduleViews_) {
        const auto pickers = QVariant::fromValue(static_cast<QObject*>(moduleViews_->first()));
        if (viewFile == QLatin1String("settings/ModuleSettingsPage.qml"))
            return QVariantMap{
                {QStringLiteral("pickers"), pickers},
                {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))}};
        if (viewFile == QLatin1String("settings/DictationDeviceKeyTable.qml"))
            return QVariantMap{{QStringLiteral("rows"), QVariantList{}}};
        if (viewFile.startsWith(QLatin1String("settings/Module")) &&
            viewFile.endsWith(QLatin1String("Picker.qml")))
            return QVariantMap{{QStringLiteral("pickers"), pickers}};
    }
    if (viewFile.startsWith(QLatin1String("module-setup/")) && moduleSetup_) {
        static const QStringList withCard{
            QStringLiteral("ModuleSetupCard.qml"),      QStringLiteral("SetupStepFrame.qml"),
            QStringLiteral("SetupWelcomePage.qml"),     QStringLiteral("SetupPlacePage.qml"),
            QStringLiteral("SetupPunctuationPage.qml"), QStringLiteral("SetupFieldsPage.qml"),
            QStringLiteral("SetupVocabularyPage.qml"),  QStringLiteral("SetupDonePage.qml")};
        if (withCard.contains(viewFile.section(QLatin1Char('/'), -1)))
            return QVariantMap{
                {QStringLiteral("card"), QVariant::fromValue(static_cast<QObject*>(moduleSetup_->card()))}};
    }
    if (viewFile == QLatin1String("start/StartPage.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(startPageModel_.get()))},
            {QStringLiteral("hero"), QVariant::fromValue(static_cast<QObject*>(heroModel_.get()))},
            {QStringLiteral("shortcuts"),
             QVariant::fromValue(static_cast<QObject*>(mainShortcutFields_.get()))}};
    if (viewFile == QLatin1String("start/ComparisonSection.qml"))
        return QVariantMap{{QStringLiteral("comparison"),
                            QVariant::fromValue(static_cast<QObject*>(startPageModel_->comparison()))}};
    if (viewFile == QLatin1String("start/AudioPlayerView.qml")) {
        // A player of nothing: it shows 0:00 / 0:00 and never opens a file.
        static NoPlaybackEngine nothing;
        auto* idle = new RecordingPlayback(QString(), nothing, startPageModel_.get());
        return QVariantMap{{QStringLiteral("playback"), QVariant::fromValue(static_cast<QObject*>(idle))}};
    }
    if (viewFile == QLatin1String("start/HeroSection.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(heroModel_.get()))},
            {QStringLiteral("shortcuts"),
             QVariant::fromValue(static_cast<QObject*>(mainShortcutFields_.get()))}};
    if (viewFile == QLatin1String("ActivationView.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(activationModel_.get()))}};
    if (viewFile == QLatin1String("AppBlockedOverlay.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(blockedOverlay_.get()))}};
    if (viewFile == QLatin1String("main/CommandReferenceDialog.qml"))
        return QVariantMap{{QStringLiteral("model"),
                            QVariant::fromValue(static_cast<QObject*>(commandReferenceModel_.get()))}};
    if (viewFile == QLatin1String("main/LiveTranslationPage.qml"))
        return QVariantMap{
            {QStringLiteral("model"),
             QVariant::fromValue(static_cast<QObject*>(liveTranslationModel_.get()))},
            {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))}};
    if (viewFile == QLatin1String("main/AccountPage.qml") ||
        viewFile == QLatin1String("main/DeleteAccountSheet.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(accountPageModel_.get()))}};
    if (viewFile == QLatin1String("main/DictionaryPage.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(dictionaryPageModel_.get()))},
            {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))}};
    if (viewFile == QLatin1String("main/AnnouncementBannerView.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(announcementBanner_.get()))}};
    if (viewFile == QLatin1String("main/DictationModePage.qml"))
        return QVariantMap{
            {QStringLiteral("model"),
             QVariant::fromValue(static_cast<QObject*>(dictationModePageModel_.get()))},
            {QStringLiteral("previews"),
             QVariant::fromValue(static_cast<QObject*>(modeStagePreviews_.get()))},
            {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))}};
    if (viewFile == QLatin1String("main/ZVModeStagePreview.qml"))
        return QVariantMap{{QStringLiteral("previews"),
                            QVariant::fromValue(static_cast<QObject*>(modeStagePreviews_.get()))}};
    if (viewFile == QLatin1String("textmodules/TextModuleLibraryPage.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(textModuleLibrary_.get()))}};
    if (viewFile == QLatin1String("main/ReplacementsPage.qml"))
        return QVariantMap{{QStringLiteral("model"),
                            QVariant::fromValue(static_cast<QObject*>(replacementsPageModel_.get()))}};
    if (viewFile == QLatin1String("main/Sidebar.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(mainWindowModel_.get()))}};
    if (viewFile == QLatin1String("main/WritingStylePage.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(writingStyleModel_.get()))},
            {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))}};
    if (viewFile == QLatin1String("main/EnhancementPage.qml"))
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(enhancementModel_.get()))},
            {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))}};
    if (viewFile == QLatin1String("gallery/ComponentGallery.qml") && galleryModel_)
        return QVariantMap{
            {QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(galleryModel_.get()))},
            {QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(settingMarks_.get()))},
            {QStringLiteral("shortcuts"),
             QVariant::fromValue(static_cast<QObject*>(mainShortcutFields_.get()))},
            {QStringLiteral("languages"),
             QVariant::fromValue(static_cast<QObject*>(languageSelector_.get()))}};
    return std::nullopt;
}

// The panels, the assistant, agent mode, forms, notices and the about panel.
std::optional<QVariantMap> Application::panelViewProperties(const QString& viewFile) const {
    if (viewFile.startsWith(QLatin1String("onboarding/")) && onboardingFlow_)
        return onboardingViewProperties(viewFile);
    if (viewFile == QLatin1String("LanguageSelector.qml") && languageSelector_)
        return QVariantMap{{QStringLiteral("languages"),
                            QVariant::fromValue(static_cast<QObject*>(languageSelector_.get()))}};
    if (viewFile == QLatin1String("assistant/AssistantBadge.qml") && assistant_ && badgeWindow_)
        return QVariantMap{
            {QStringLiteral("badge"), QVariant::fromValue(static_cast<QObject*>(&assistant_->cursor()))},
            {QStringLiteral("level"),
             QVariant::fromValue(static_cast<QObject*>(badgeWindow_->levelSource()))},
            {QStringLiteral("appearance"), QVariant::fromValue(static_cast<QObject*>(appearance_.get()))}};
    if (viewFile.startsWith(QLatin1String("assistant/")) && answerPanel_) {
        QVariantMap properties{
            {QStringLiteral("view"), QVariant::fromValue(static_cast<QObject*>(answerPanel_->view()))}};
        if (viewFile == QLatin1String("assistant/AnswerPanel.qml"))
            properties.insert(QStringLiteral("appearance"),
                              QVariant::fromValue(static_cast<QObject*>(appearance_.get())));
        if (viewFile == QLatin1String("assistant/AnswerActionRow.qml")) {
            properties.insert(QStringLiteral("plainText"), QString());
            properties.insert(QStringLiteral("alwaysVisible"), true);
            properties.insert(QStringLiteral("blockHovered"), false);
        }
        return properties;
    }
    if (viewFile.startsWith(QLatin1String("agentpanel/")) && engine_) {
        const auto appearance = QVariant::fromValue(static_cast<QObject*>(appearance_.get()));
        if (viewFile == QLatin1String("agentpanel/AgentPanelWindow.qml") && agentPanel_)
            return QVariantMap{
                {QStringLiteral("presenter"), QVariant::fromValue(static_cast<QObject*>(agentPanel_.get()))},
                {QStringLiteral("appearance"), appearance}};
        if (viewFile == QLatin1String("agentpanel/AgentPopupMenu.qml") && agentMenu_)
            return QVariantMap{
                {QStringLiteral("menu"), QVariant::fromValue(static_cast<QObject*>(agentMenu_.get()))},
                {QStringLiteral("appearance"), appearance}};
        if (viewFile == QLatin1String("agentpanel/AgentEdgeGrabberView.qml")) {
            // A grabber of nothing: quiet, on the right edge.
            static AgentKeinePegel keinePegel;
            auto* grabber = new AgentEdgeGrabber({}, keinePegel, AgentGreiferSeite::rechts, engine_.get());
            return QVariantMap{
                {QStringLiteral("grabber"), QVariant::fromValue(static_cast<QObject*>(grabber))},
                {QStringLiteral("appearance"), appearance}};
        }
    }
    if (viewFile.startsWith(QLatin1String("agentpanel/")) && agentPanelView_)
        return agentPanelViewProperties(viewFile);
    if (viewFile.startsWith(QLatin1String("forms/")) && forms_)
        return forms_->viewProperties(viewFile);
    // The recorder's and the live pill's panels and views show their presenter's view model.
    const auto appearance = QVariant::fromValue(static_cast<QObject*>(appearance_.get()));
    if (recorder_) {
        const auto model = QVariant::fromValue(static_cast<QObject*>(&recorder_->viewModel()));
        if (viewFile == QLatin1String("recorder/RecorderPanel.qml"))
            return QVariantMap{{QStringLiteral("model"), model}, {QStringLiteral("appearance"), appearance}};
        if (viewFile == QLatin1String("recorder/RecorderView.qml") ||
            viewFile == QLatin1String("recorder/RecorderRightWing.qml"))
            return QVariantMap{{QStringLiteral("model"), model}};
    }
    if (livePill_) {
        const auto model = QVariant::fromValue(static_cast<QObject*>(&livePill_->viewModel()));
        if (viewFile == QLatin1String("livepill/LivePillPanel.qml"))
            return QVariantMap{{QStringLiteral("model"), model}, {QStringLiteral("appearance"), appearance}};
        if (viewFile == QLatin1String("livepill/LivePill.qml"))
            return QVariantMap{{QStringLiteral("model"), model}};
    }
    if (viewFile == QLatin1String("notices/NoticeStack.qml") && engine_) {
        // A sample stack: one card with a body and two actions, a row and one notice behind it.
        NotificationStackView sample;
        sample.expanded =
            NotificationEvent::make(NotificationRootCause::insertUnconfirmed, NotificationSeverity::warning,
                                    NotificationLifecycle::actionRequired, NotificationAutoDismiss{8},
                                    ZVIcon::info, QObject::tr("Nicht eingefügt"));
        sample.expanded.payload = NotificationBodyText{QObject::tr("Der diktierte Text liegt bereit.")};
        sample.expanded.actions = {
            NotificationAction::make(NotificationAction::Kind::insert, NotificationAction::Style::primary,
                                     QObject::tr("Einfügen"), {}),
            NotificationAction::make(NotificationAction::Kind::copy, NotificationAction::Style::secondary,
                                     QObject::tr("Kopieren"), {})};
        sample.autoDismissRemaining = 5;
        sample.compact = {NotificationEvent::make(NotificationRootCause::offline, NotificationSeverity::info,
                                                  NotificationLifecycle::terminal, NotificationUntilAction{},
                                                  ZVIcon::info, QObject::tr("Offline"))};
        sample.overflow = sample.compact;
        auto* model = new NoticeStackModel(std::move(sample), engine_.get());
        return QVariantMap{{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model))},
                           {QStringLiteral("appearanceMode"),
                            appearance_ ? appearance_->storedMode() : QStringLiteral("system")}};
    }
    if (viewFile == QLatin1String("AboutPanel.qml")) {
        return QVariantMap{
            {QStringLiteral("appName"),
             mainMenuCommands_ ? mainMenuCommands_->appDisplayName : QStringLiteral("ZelvanVoice")},
            {QStringLiteral("version"), AppInfo::current().shortVersion},
            {QStringLiteral("build"), AppInfo::current().buildNumber},
            {QStringLiteral("appearance"), QVariant::fromValue(static_cast<QObject*>(appearance_.get()))}};
    }
    return std::nullopt;
}

std::unique_ptr<QQuickWindow> Application::makeWindow(const QString& viewFile, const QVariantMap& properties,
                                                      const std::function<void()>& loaded) const {
    QQmlComponent component(engine_.get(), viewUrl(viewFile));
    if (loaded)
        loaded();
    // The interface fonts are in before the window is: a font added while a window exists makes
    // it drop the fonts it has matched and lay out all its text again before its next frame.
    (void)interfaceFontFamily();
    // Qt 6.4 crashes when asked to create from a component that failed to load.
    QObject* object = component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    // Asked of the C++ type: qobject_cast would have the engine build the whole meta-object of the
    // window's document (every property and function of it) before its first frame.
    auto* window = dynamic_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        qCCritical(lcApp).noquote() << viewFile << "konnte nicht erstellt werden:" << component.errorString();
        return nullptr;
    }
    return std::unique_ptr<QQuickWindow>(window);
}

bool Application::showMainWindow() {
    if (!engine_)
        return false;
    if (!mainWindow_) {
        preloadQmlLibraries();
        const QString file = QStringLiteral("MainWindow.qml");
        // The start page, which the window shows unless the router already went elsewhere, is read
        // on the engine's loader thread while this thread makes the window: the page loader's
        // synchronous request for it, made as the window completes, then finds it read instead of
        // waiting while the loader reads it. The page's modules come with the window's, so the
        // loader has nothing to ask of this thread meanwhile.
        std::unique_ptr<QQmlComponent> startPage;
        auto readStartPage = [&] {
            if (mainWindowModel_ && mainWindowModel_->page() == toRaw(MainDestination::start))
                startPage = std::make_unique<QQmlComponent>(engine_.get(),
                                                            viewUrl(QStringLiteral("start/StartPage.qml")),
                                                            QQmlComponent::Asynchronous);
        };
        loadFontsWhileMainWindowLoads();
        // Waits for the load started with the application, when it is still running.
        mainWindow_ = makeWindow(file, viewProperties(file), readStartPage);
        startPage.reset();
        mainWindowLoad_.reset();
        if (!mainWindow_)
            return false;
    }
    mainWindow_->show();
    return true;
}

// While the engine's loader thread still reads the main window's QML, this thread would only wait
// for it: it loads the interface fonts' engines meanwhile, which the window's and the start
// page's texts would otherwise load one by one as they are laid out. The loader asks this thread
// to set up each module it imports for the engine (Qt posts those requests to it as user events,
// which the synchronous wait for a component answers as they come): they are answered here
// between fonts, and the loading ends once the window's QML is in. Only with a processor to
// spare: on two, the fonts would take the loader's share, and the window would wait longer.
void Application::loadFontsWhileMainWindowLoads() {
    if (!mainWindowLoad_ || QThread::idealThreadCount() < 3)
        return;
    auto windowStillLoading = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
        return mainWindowLoad_->isLoading();
    };
    while (!interfaceFontsLoaded(std::chrono::microseconds(200))) {
        if (!windowStillLoading())
            return;
    }
    loadTextStyleFonts(windowStillLoading);
}

bool Application::showAboutPanel() {
    if (!engine_)
        return false;
    if (!aboutPanel_) {
        const QString file = QStringLiteral("AboutPanel.qml");
        aboutPanel_ = makeWindow(file, viewProperties(file));
        if (!aboutPanel_)
            return false;
    }
    // A dialog of the main window while that is shown: the window manager keeps it in front of it.
    QQuickWindow* main = mainWindow();
    aboutPanel_->setTransientParent(main && main->isVisible() ? main : nullptr);
    aboutPanel_->show();
    aboutPanel_->raise();
    aboutPanel_->requestActivate();
    return true;
}

} // namespace zv
