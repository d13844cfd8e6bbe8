// The design system's process-wide parts: the appearance every window follows, the opener of
// outside links, the fetcher of announcement images, and the gallery of the shared controls.

#include "app/Application.h"

#include "assistant/AssistantSessionController.h"
#include "audio/AudioInputDevices.h"
#include "audio/CaptureDiagnostics.h"
#include "audio/CaptureLevelProbeEngine.h"
#include "audio/LevelProbe.h"
#include "components/AnnouncementImages.h"
#include "components/Appearance.h"
#include "components/ConfirmModalModel.h"
#include "components/Env.h"
#include "components/FloatingTooltip.h"
#include "components/LanguagePicker.h"
#include "components/Links.h"
#include "components/MainShortcutFieldModel.h"
#include "components/ScreenGeometry.h"
#include "components/SettingMarks.h"
#include "components/WindowKeyTap.h"
#include "controller/DictationPipeline.h"
#include "diagnostics/DiagnosticsExport.h"
#include "foundation/DispatchQueue.h"
#include "history/HistoryStore.h"
#include "models/WebSite.h"
#include "networking/AppCompatibilityGate.h"
#include "services/AutoDictionaryObserver.h"
#include "shell/MainMenu.h"
#include "shell/PrivacyPanes.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/SessionStore.h"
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
#include "views/PanelWindows.h"
#include "views/ReplacementsPageModel.h"
#include "views/RootViewModel.h"
#include "views/StylePageModels.h"
#include "views/assistant/AnswerPanelWindow.h"
#include "views/assistant/AnswerViewModel.h"
#include "views/assistant/AssistantBadgeWindow.h"
#include "views/forms/FormPanels.h"
#include "views/notices/NoticeReport.h"
#include "views/notices/NotificationManagerPresenter.h"
#include "views/onboarding/OnboardingStepServices.h"
#include "views/start/HeroModel.h"
#include "views/start/StartPageModel.h"
#include "views/textmodules/TextModuleLibraryModel.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickWindow>

namespace zv {

void Application::startViews() {
    startMainWindowViews();
    startPageViews();
    startOnboardingSteps();
    startStartPageViews();
    started(QStringLiteral("views"), [this] {
        onboardingSteps_.reset();
        heroModel_.reset();
        startPageModel_.reset();
        commandReferenceModel_.reset();
        liveTranslationModel_.reset();
        accountPageModel_.reset();
        textModuleLibrary_.reset();
        replacementsPageModel_.reset();
        announcementBanner_.reset();
        modeStagePreviews_.reset();
        dictationModePageModel_.reset();
        dictionaryPageModel_.reset();
        enhancementModel_.reset();
        writingStyleModel_.reset();
        blockedOverlay_.reset();
        activationModel_.reset();
        rootViewModel_.reset();
        mainWindowModel_.reset();
        languageSelector_.reset();
        mainShortcutFields_.reset();
        KeyCaptureSource::setShared(nullptr);
        windowKeyTap_.reset();
        confirmModal_.reset();
        settingMarks_.reset();
        galleryModel_.reset();
        announcementImages_.reset();
        ZVLinks::setOpener(nullptr);
        appearance_->stop();
        appearance_.reset();
    });
}

// The appearance, the shortcut fields and the main window with its root, sign-in and blocking
// views.
void Application::startMainWindowViews() {
    appearance_ = std::make_unique<Appearance>(defaults_, platform_.appearance);
    appearance_->start();
    if (noticeSurroundings_)
        noticeSurroundings_->attachAppearance(appearance_.get());
    ZVLinks::setOpener(desktopOpener_.get());
    announcementImages_ = std::make_unique<AnnouncementImageFetcher>();
    galleryModel_ = std::make_unique<ComponentGalleryModel>(announcementImages_.get());
    settingMarks_ = std::make_unique<SettingMarks>(*settings_, *platform_.loginItem);
    confirmModal_ = std::make_unique<ConfirmModalModel>(*confirmCenter_);
    windowKeyTap_ = std::make_unique<WindowKeyTap>();
    KeyCaptureSource::setShared(windowKeyTap_.get());
    mainShortcutFields_ = std::make_unique<MainShortcutFields>(*settings_, windowKeyTap_.get());
    languageSelector_ = std::make_unique<LanguageSelectorModel>(*settings_);
    mainWindowModel_ = std::make_unique<MainWindowModel>(
        *router_, *settings_, controller_.get(), updater_.get(),
        mainMenuCommands_ ? mainMenuCommands_->appDisplayName : QStringLiteral("ZelvanVoice"),
        *permissionAccess_);
    // What the main window shows, the sign-in page and the blocking card of an outdated version.
    RootViewModel::Inputs rootInputs;
    rootInputs.session = session_.get();
    rootInputs.updater = updater_.get();
    rootInputs.defaults = defaults_.get();
    rootInputs.appearance = appearance_.get();
    // The first run's pages; the flow behind them lives with the application object, so a finish
    // outlasts the page it swaps away.
    rootInputs.onboardingFlow = QUrl(QStringLiteral("onboarding/OnboardingContainer.qml"));
    rootViewModel_ = std::make_unique<RootViewModel>(std::move(rootInputs));
    activationModel_ =
        std::make_unique<ActivationModel>(session_.get(), service_.baseUrl, toRaw(interfaceLanguage_));
    blockedOverlay_ = std::make_unique<AppBlockedOverlayModel>(
        gate_.get(), DiagnosticsExport::appDisplayName(),
        webSiteAddress(service_.baseUrl, QStringLiteral("/")), *updater_, *desktopOpener_);
    QObject::connect(updater_.get(), &UpdaterController::requiredInstallFellBack, blockedOverlay_.get(),
                     &AppBlockedOverlayModel::installFellBack);
    QObject::connect(updater_.get(), &UpdaterController::requiredInstallBlocked, blockedOverlay_.get(),
                     &AppBlockedOverlayModel::installBlocked);
}

void Application::startMainWindowHandOver() {
    MainWindowViews::Models models;
    models.model = mainWindowModel_.get();
    models.confirm = confirmModal_.get();
    models.settingsViews = settingsViews_.get();
    models.marks = settingMarks_.get();
    models.writingStyle = writingStyleModel_.get();
    models.enhancement = enhancementModel_.get();
    models.dictionary = dictionaryPageModel_.get();
    models.replacements = replacementsPageModel_.get();
    models.textModules = textModuleLibrary_.get();
    models.dictationMode = dictationModePageModel_.get();
    models.stagePreviews = modeStagePreviews_.get();
    models.account = accountPageModel_.get();
    models.translation = liveTranslationModel_.get();
    models.commands = commandReferenceModel_.get();
    models.modules = moduleViews_.get();
    models.moduleSetup = moduleSetup_.get();
    models.messages = messagePresenter_.get();
    models.start = startPageModel_.get();
    models.hero = heroModel_.get();
    models.announcementBanner = announcementBanner_.get();
    models.textModuleEditor = textModuleEditor_.get();
    models.shortcuts = mainShortcutFields_.get();
    models.onboardingFlow = onboardingFlow_.get();
    models.activation = activationModel_.get();
    models.blocked = blockedOverlay_.get();
    mainWindowViews_ = std::make_unique<MainWindowViews>(models);
    started(QStringLiteral("main window hand-over"), [this] { mainWindowViews_.reset(); });
}

// The pages of the main window: writing style, enhancement, dictionary, replacements, dictation
// mode, announcements, text modules, account, live translation and the command reference.
void Application::startPageViews() {
    writingStyleModel_ = std::make_unique<WritingStyleModel>(*settings_);
    enhancementModel_ = std::make_unique<EnhancementModel>(*settings_, standardEnhancementOptions());
    dictionaryPageModel_ =
        std::make_unique<DictionaryPageModel>(*dictionary_, *settings_, autoDictionary_.get());
    dictationModePageModel_ = std::make_unique<DictationModePageModel>(*settings_, defaults_);
    QObject::connect(dictationModePageModel_.get(), &DictationModePageModel::commandReferenceRequested,
                     mainWindowModel_.get(), &MainWindowModel::openCommandReference);
    modeStagePreviews_ = std::make_unique<ModeStagePreviews>(*settings_);
    // Its link is https on one of the service's own domains; it opens only on a click.
    announcementBanner_ = std::make_unique<AnnouncementBannerModel>(*announcements_, *desktopOpener_);
    replacementsPageModel_ =
        std::make_unique<ReplacementsPageModel>(*dictionary_, *confirmCenter_, *settings_, *autoDictionary_);
    textModuleLibrary_ = std::make_unique<TextModuleLibraryModel>(
        *textModules_, *confirmCenter_, *settings_, platform_.pasteboard, mainWindowModel_->appDisplayName());
    accountPageModel_ = std::make_unique<AccountPageModel>(*session_, *account_, *confirmCenter_, *history_);
    liveTranslationModel_ = std::make_unique<LiveTranslationModel>(*settings_);
    commandReferenceModel_ = std::make_unique<CommandReferenceModel>(*settings_);
}

// The start page and its hero.
void Application::startStartPageViews() {
    StartPageModel::Services start;
    start.history = history_.get();
    start.settings = settings_.get();
    start.confirm = confirmCenter_.get();
    start.defaults = defaults_;
    start.savePanel = platform_.savePanel.get();
    start.pasteboard = platform_.pasteboard;
    start.notices = noticeReport_.get();
    start.account = account_.get();
    start.announcements = announcements_.get();
    start.gate = gate_.get();
    start.appDisplayName = mainWindowModel_->appDisplayName();
    start.playback = &playbackEngines_;
    startPageModel_ = std::make_unique<StartPageModel>(std::move(start));
    QObject::connect(startPageModel_.get(), &StartPageModel::privacySettingsRequested, router_.get(),
                     [router = router_.get()] {
                         SettingsCategory category;
                         category.kind = SettingsCategory::Kind::datenschutzBackup;
                         router->openSettings(category);
                     });
    heroModel_ = std::make_unique<HeroModel>(
        *settings_, controller_.get(), devices_.get(),
        std::make_shared<AudioInputDevices>(platform_.audioCapture, platform_.lid),
        platform_.microphonePermission);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, heroModel_.get(),
                         [hero = heroModel_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 hero->applicationBecameActive();
                         });
    }
}

// What the first run's microphone, key and practice pages reach; each page makes its own model
// from it. Device lists are read on a queue of their own.
void Application::startOnboardingSteps() {
    OnboardingStepServices::Links links;
    links.settings = settings_.get();
    links.controller = controller_.get();
    links.session = dictationSession_;
    links.devices = devices_.get();
    links.inputs = inputDevices_.get();
    fnDictation_ = std::make_unique<NoSystemFnDictation>();
    levelProbes_ = std::make_unique<CaptureLevelProbes>(platform_.audioCapture, sharedCaptureDiagnostics());
    links.microphone = platform_.microphonePermission;
    links.keys = windowKeyTap_.get();
    links.shortcuts = mainShortcutFields_.get();
    links.background = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.onboarding-devices"));
    links.appDisplayName =
        mainMenuCommands_ ? mainMenuCommands_->appDisplayName : QStringLiteral("ZelvanVoice");
    onboardingSteps_ = std::make_unique<OnboardingStepServices>(std::move(links), *permissionAccess_,
                                                                *fnDictation_, *levelProbes_);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The connection ends with the services.
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, onboardingSteps_.get(),
                         [steps = onboardingSteps_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 steps->noteApplicationActivated();
                         });
    }
}

// The one tooltip window of every view; it goes before the engine that made its bubble.
void Application::startFloatingTooltip() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    floatingTooltip_ = std::make_unique<FloatingTooltipWindow>(*engine_);
    FloatingTooltipWindow::setShared(floatingTooltip_.get());
    started(QStringLiteral("floating tooltip"), [this] {
        FloatingTooltipWindow::setShared(nullptr);
        floatingTooltip_.reset();
    });
}

// The answer panel's window, built whenever the assistant shows the panel; it goes before the
// engine that made it.
void Application::startAnswerPanel() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !assistant_ || !panelWindows_ ||
        !screens_)
        return;
    badgeWindow_ = std::make_unique<AssistantBadgeWindow>(assistant_->cursor(), *panelWindows_, *screens_);
    answerPanel_ = std::make_unique<AnswerPanelWindow>(assistant_->presenter(), *defaults_,
                                                       platform_.pasteboard.get(), *panelWindows_, *screens_);
    started(QStringLiteral("answer panel"), [this] {
        answerPanel_.reset();
        badgeWindow_.reset();
    });
}

void Application::startForms() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !controller_ || !forms_ || !screens_)
        return;
    forms_->open(FormPanels::Services{engine_.get(), screens_.get(), dictionary_.get(),
                                      selectionCapture_.get(), fields_.get(), client_.get(), session_.get(),
                                      uploader_.get(), defaults_, appearance_.get()});
    started(QStringLiteral("form panels"), [this] {
        if (forms_)
            forms_->close();
    });
}

bool Application::showComponentGallery(bool dark) {
    if (!engine_)
        return false;
    if (!gallery_) {
        const QString file = QStringLiteral("gallery/ComponentGallery.qml");
        gallery_ = makeWindow(file, viewProperties(file));
        if (!gallery_)
            return false;
    }
    gallery_->setProperty("scheme", dark ? ZVEnv::Dark : ZVEnv::Light);
    gallery_->show();
    return true;
}

} // namespace zv
