#pragma once
// The application object: the one composition root. It owns every long-lived store and service,
// builds each with its configuration, installs the instances that the system's code reaches
// through `shared()` accessors, joins peers through hooks, and starts them — in one order. It
// tears them down in exactly the reverse order (uninstalling each accessor before its object
// dies). The program, the screenshot tool and the UI tests all build through it.
// At the end: stop() while the queues still run (pending writes reach their files), then
// DispatchQueue::shutdownAll(), then destroy it.

#include "app/ServiceConfig.h"
#include "audio/PlaybackEngines.h"
#include "hotkeys/HotkeyMonitorPeer.h"
#include "models/Language.h"
#include "platform/Platform.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QObject;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class QTranslator;

namespace zv {

class APIClient;
class FieldPasteTargets;
class ControllerAgentDiktat;
class DiagTelemetrySink;
class DesktopOpener;
class LiveHandsFreeProbes;
class AssistantSessionController;
class SelectionCapture;
class Appearance;
class AnnouncementImageFetcher;
class ComponentGalleryModel;
class AnswerPanelWindow;
class AgentPanelLoopAnschluss;
class AgentPanelFenster;
class AgentPanelPresenter;
class AgentPopupMenuWindow;
class AssistantBadgeWindow;
class FloatingTooltipWindow;
class LivePillPresenter;
class QtScreenSource;
class RecorderPresenter;
class SettingMarks;
class ConfirmModalModel;
class WindowKeyTap;
class OnboardingStepServices;
class MainShortcutFields;
class LanguageSelectorModel;
class OnboardingDictation;
class OnboardingFlowModel;
class PermissionsStepModel;
class OwnerFeaturesModel;
class ApplicationPaths;
class FormPanels;
class FormPanelSeam;
class NoticeSeam;
class AudioInputDevices;
class HistoryRecordingFiles;
class AccountMessageStore;
class ClientAccountMessageRoutes;
class AccountStore;
class AgentInboxStore;
class AgentIntegrations;
class AgentLoopManager;
class AgentVorleser;
class AgentPanelViewModel;
struct AgentModeBindings;
class AgentSocketServer;
class FieldTextAccessor;
class PanelKeyboard;
class UserInputObserver;
class AccessibilityWaker;
class FieldAnchor;
class FrontmostContextReader;
class AnnouncementService;
class AppCompatibilityGate;
class AppRouter;
class AccountPageModel;
class CommandReferenceModel;
class DictionaryPageModel;
class ReplacementsPageModel;
class TextModuleLibraryModel;
class DictationModePageModel;
class ModeStagePreviews;
class AnnouncementBannerModel;
class HeroModel;
class StartPageModel;
class LiveTranslationModel;
class EnhancementModel;
class MainWindowModel;
class MainWindowViews;
class SettingsViewModels;
class ModuleSetupPresenter;
class AccountMessagePresenter;
class ModuleViews;
class RootViewModel;
class ActivationModel;
class AppBlockedOverlayModel;
class WritingStyleModel;
struct ApplicationSeamSet;
class NativeNotificationEscalator;
class NotificationManagerPresenter;
class LiveNoticePanelSurroundings;
class AgentKartenAktionen;
class AgentKartenAnschluss;
class AgentSitzungsZugang;
class AgentSprechfassungsDienst;
class DesktopLinkOeffner;
class AgentSessionCardsModel;
class NotificationReporter;
class NoticeReport;
class AppDelegate;
class Bootstrap;
class MenuBarController;
class SetupPractice;
class PermissionAccess;
class UpdateGateInputs;
class UpdateSafetyGates;
class DictationPipelineCommands;
class AgentLoopManagerCommands;
class MainMenuBar;
class MainMenuModel;
class AppMainMenuPruner;
struct ApplicationDelegatePeers;
class AppMainMenuCommands;
class UpdaterMenuCheck;
class BrowserBridge;
class CaptureEngine;
class ConfirmCenter;
class DictationPipeline;
class DictationDeviceController;
class DictationPhaseFeed;
class DictationSession;
class DictationTones;
class DictionaryStore;
class SettingsDictionaryLearning;
class AutoDictionaryObserver;
class TextModuleStore;
class TextModuleEditorModel;
class DispatchQueue;
class HeldRecordings;
class EditCommandExecutor;
class EditOverrideService;
class EditPathCache;
class GlobalHotkeyMonitor;
class NetworkRecoveryMonitor;
class RescueTranscribeService;
class ServiceComparisonSource;
class ShadowCompareService;
class ShadowFetchService;
class HangProbe;
class HistoryStore;
class KeySynth;
class KeychainStore;
class MicLevelProbe;
class MicrophoneOccupancy;
class OtherAudioControl;
class OtherAudioSilencer;
class AgentRundenStilleAnschluss;
class AgentRundenStilleWaechter;
class PasteboardSync;
class SessionStore;
class SettingsShortcutKeys;
class SettingsStore;
class SettingsTelemetry;
class TelemetryBuffer;
class TelemetryContext;
class TelemetryMilestones;
class TelemetryUploader;
class TextInserter;
class ObservedUserInput;
class TextModuleStarter;
class TextModuleTemplateRenderer;
class UpdaterController;
class DelegateUpdateTermination;
class RequiredUpdateService;
class RunningInstallationFacts;
class FnDictationSettings;
class CaptureLevelProbes;
class QmlPanelWindows;
class UserDefaults;
class ZVDiag;

// A part of the application that was started: it stops on `stopping`, once.
class StartedStage : public QObject {
    Q_OBJECT
public:
    explicit StartedStage(QString name) : name(std::move(name)) {}
    const QString name;
Q_SIGNALS:
    void stopping();
};

class Application {
public:
    // How long the teardown waits for the capture engine to let go of the microphone and for
    // recordings to be finalised.
    static constexpr Duration kAudioTeardownBudget = std::chrono::seconds(3);

    struct Options {
        ServiceConfig service = ServiceConfig::fromEnvironment();
        PlatformResolver platform = platformFromEnvironment();
        // ZV_RESTORE_RECOVERY_LIST=1, for a run with nobody at the screen (the end-to-end test of
        // the built program): every recording the recovery list offers is restored through the
        // list's own restore, as a click on its restore would.
        bool restoreRecoveryList = qEnvironmentVariable("ZV_RESTORE_RECOVERY_LIST") == QLatin1String("1");
        // Stand-ins for the controller's notices and forms, for a run that watches what the
        // controller tells them; none: the application's own.
        NoticeSeam* notices = nullptr;
        FormPanelSeam* forms = nullptr;
    };

    // Builds, wires and starts everything.
    Application();
    explicit Application(Options options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Tears everything down in reverse order of the start; the destructor does it too.
    void stop();

    // Creates the main window (once) and shows it. False, with the QML errors logged, when the
    // window could not be created.
    bool showMainWindow();
    // The about panel: the program's name, version and build (created once, then brought forward).
    bool showAboutPanel();
    QQuickWindow* aboutPanel() const { return aboutPanel_.get(); }
    // The start's window: shown once the update launch gate has passed, at once when it has.
    bool showMainWindowAtLaunch();
    // A URL the desktop asked this program to open (the sign-in callback), from the start's
    // arguments or from a later start.
    void openURL(const QUrl& url);
    UpdaterController& updater() { return *updater_; }
    // What agent mode's loop took from the one-time wiring; none before it ran.
    const AgentModeBindings* agentModeBindings() const { return agentModeBindings_.get(); }

    QQuickWindow* mainWindow() const { return mainWindow_.get(); }
    QQmlEngine& qmlEngine() { return *engine_; }
    UserDefaults& userDefaults() { return *defaults_; }
    const ServiceConfig& serviceConfig() const { return service_; }
    Platform& platform() { return platform_; }

    APIClient& apiClient() { return *client_; }
    SettingsStore& settings() { return *settings_; }
    GlobalHotkeyMonitor& hotkeys() { return *hotkeys_; }
    SessionStore& session() { return *session_; }
    AccountStore& account() { return *account_; }
    AccountMessageStore& accountMessages() { return *accountMessages_; }
    AnnouncementService& announcements() { return *announcements_; }
    // Agent mode: the loop owns the inbox, the socket the companion talks to and the Claude Code,
    // Codex and Grok Build integrations; it starts once launch has finished.
    AgentLoopManager& agentLoop() { return *agentLoop_; }
    // The reader-aloud of agent mode.
    AgentVorleser& vorleser() { return *vorleser_; }
    // The agent panel's content (null before start and after stop).
    AgentPanelViewModel* agentPanelView() const { return agentPanelView_.get(); }
    // The agent panel's session cards: what their buttons do, and the list they are drawn from.
    AgentKartenAktionen& agentKarten() { return *agentKarten_; }
    AgentSessionCardsModel& agentKartenListe() { return *agentKartenListe_; }
    AgentInboxStore& agentInbox();
    AgentIntegrations& agentIntegrations();
    AppRouter& router() { return *router_; }
    TelemetryUploader& telemetryUploader() { return *uploader_; }
    EditOverrideService& editOverrides() { return *editOverrides_; }
    EditPathCache& editPathCache() { return *editPathCache_; }
    EditCommandExecutor& editExecutor() { return *editExecutor_; }
    RescueTranscribeService& rescueService() { return *rescue_; }
    ShadowFetchService& shadowFetch() { return *shadowFetch_; }
    NetworkRecoveryMonitor& networkRecoveryMonitor() { return *networkMonitor_; }

    // Audio: the dictation's capture engine, the input catalogue, tones, silencing of other
    // programs, microphone occupancy and the microphone test; recordings are written on
    // audioFileQueue().
    const std::shared_ptr<CaptureEngine>& captureEngine() const { return captureEngine_; }
    AudioInputDevices& audioInputDevices() { return *inputDevices_; }
    DictationTones& dictationTones() { return *tones_; }
    OtherAudioControl& otherAudioControl() { return *otherAudioControl_; }
    OtherAudioSilencer& otherAudioSilencer() { return *otherAudioSilencer_; }
    // Keeps other programs' audio silent while an agent voice round runs; the agent loop starts it
    // whenever its reader-aloud begins an output.
    AgentRundenStilleWaechter& agentRundenStille() { return *agentRundenStille_; }
    MicrophoneOccupancy& microphoneOccupancy() { return *microphoneOccupancy_; }
    MicLevelProbe& levelProbe() { return *levelProbe_; }
    const std::shared_ptr<DispatchQueue>& audioFileQueue() const { return audioFileQueue_; }
    // The one dictation session of the run; the dictation pipeline drives it.
    const std::shared_ptr<DictationSession>& dictationSession() const { return dictationSession_; }
    // The local history with its recording files and recovery list.
    HistoryStore& history() { return *history_; }
    // The signed-in user's dictionary, replacement rules and learning.
    DictionaryStore& dictionary() { return *dictionary_; }
    AutoDictionaryObserver& autoDictionary() { return *autoDictionary_; }
    TextModuleStore& textModules() { return *textModules_; }
    TextModuleEditorModel& textModuleEditor() { return *textModuleEditor_; }
    // Players of kept recordings on this run's audio files and output; none once the application
    // object stopped.
    PlaybackEngines& playbackEngines() { return playbackEngines_; }

    // Dictation microphones and foot controls, and the dictation phase they follow.
    DictationDeviceController& dictationDevices() { return *devices_; }
    const std::shared_ptr<DictationPhaseFeed>& dictationPhase() const { return dictationPhase_; }
    // Text insertion: key synthesis, the pasteboard's save and restore, the paste path and the
    // text-module starter.
    KeySynth& keySynth() { return *keySynth_; }
    PasteboardSync& pasteboardSync() { return *pasteboardSync_; }
    TextInserter& textInserter() { return *textInserter_; }
    TextModuleStarter& textModuleStarter() { return *textModuleStarter_; }
    // The one dictation pipeline of the run.
    DictationPipeline& dictationPipeline() { return *controller_; }
    // The assistant: its answer panel, its dialog and its badge at the cursor.
    AssistantSessionController& assistant() { return *assistant_; }
    // The one confirmation dialog of the main window.
    ConfirmCenter& confirmCenter() { return *confirmCenter_; }
    // The settings pages of the content modules, and the setup card the router asks for.
    ModuleViews& moduleViews() { return *moduleViews_; }
    ModuleSetupPresenter& moduleSetup() { return *moduleSetup_; }
    AccountMessagePresenter& messagePresenter() { return *messagePresenter_; }

    // The shell: the application's delegate, the status menu and the one-time wiring of the stores.
    AppDelegate& appDelegate() { return *appDelegate_; }
    NotificationReporter& noticeReporter() { return *noticeReporter_; }
    NativeNotificationEscalator& noticeEscalator() { return *noticeEscalator_; }
    NotificationManagerPresenter& noticePresenter() { return *noticePresenter_; }
    NoticeReport& noticeReport() { return *noticeReport_; }
    MenuBarController* menuController() const { return menuController_.get(); }
    Bootstrap& bootstrap() { return *bootstrap_; }
    MainMenuBar& mainMenuBar() { return *mainMenuBar_; }
    // Asks the delegate whether the application may end now, and ends the event loop when it may.
    void requestTerminate();

    // "start <name>" and "stop <name>" for every component, in the order they happened.
    const QStringList& lifecycle() const { return lifecycle_; }

    // The required properties a view file gets from this object (the stores it declares).
    QVariantMap viewProperties(const QString& viewFile) const;
    QVariantMap mainWindowViewProperties() const;
    std::optional<QVariantMap> pageViewProperties(const QString& viewFile) const;
    std::optional<QVariantMap> panelViewProperties(const QString& viewFile) const;
    // The stored appearance and the desktop's preference that every window follows.
    Appearance& appearance() { return *appearance_; }
    // Fetches announcement images (never QML).
    AnnouncementImageFetcher& announcementImages() { return *announcementImages_; }
    // The window of every shared control, in the light or dark scheme (created once).
    bool showComponentGallery(bool dark);
    // The notch recorder and the live pill; none without a screen.
    RecorderPresenter* recorderPresenter() const { return recorder_.get(); }
    LivePillPresenter* livePillPresenter() const { return livePill_.get(); }
    QQuickWindow* componentGallery() const { return gallery_.get(); }
    ComponentGalleryModel& componentGalleryModel() { return *galleryModel_; }
    FloatingTooltipWindow* floatingTooltip() const { return floatingTooltip_.get(); }
    AnswerPanelWindow* answerPanel() const { return answerPanel_.get(); }
    // The agent panel's presenter and its popup menu (none without a desktop).
    AgentPanelPresenter* agentPanel() const { return agentPanel_.get(); }
    AgentPopupMenuWindow* agentMenu() const { return agentMenu_.get(); }
    AssistantBadgeWindow* badgeWindow() const { return badgeWindow_.get(); }
    SettingMarks& settingMarks() { return *settingMarks_; }
    ConfirmModalModel& confirmModal() { return *confirmModal_; }
    MainWindowModel& mainWindowModel() { return *mainWindowModel_; }
    StartPageModel& startPageModel() { return *startPageModel_; }
    HeroModel& heroModel() { return *heroModel_; }
    // The settings layer's and its pages' models.
    SettingsViewModels& settingsViews() { return *settingsViews_; }
    RootViewModel& rootViewModel() { return *rootViewModel_; }
    AppBlockedOverlayModel& blockedOverlay() { return *blockedOverlay_; }
    AccountPageModel& accountPageModel() { return *accountPageModel_; }
    ReplacementsPageModel& replacementsPageModel() { return *replacementsPageModel_; }
    TextModuleLibraryModel& textModuleLibrary() { return *textModuleLibrary_; }
    DictationModePageModel& dictationModePageModel() { return *dictationModePageModel_; }
    ModeStagePreviews& modeStagePreviews() { return *modeStagePreviews_; }
    AnnouncementBannerModel& announcementBanner() { return *announcementBanner_; }
    WindowKeyTap& windowKeyTap() { return *windowKeyTap_; }
    // The services of the first run's microphone, key and practice pages.
    OnboardingStepServices* onboardingSteps() const { return onboardingSteps_.get(); }
    MainShortcutFields& mainShortcutFields() { return *mainShortcutFields_; }
    LanguageSelectorModel& languageSelector() { return *languageSelector_; }
    // The first-run flow; it outlives the pages it shows.
    OnboardingFlowModel& onboardingFlow() { return *onboardingFlow_; }
    PermissionsStepModel& permissionsStep() { return *permissionsStep_; }
    // The quick dictionary and the feedback form; none without a window system.
    FormPanels* forms() const { return forms_; }

private:
    void start();
    void startAudio(const ApplicationPaths& paths);
    void startReadAloud(const ApplicationPaths& paths);
    void startText();
    void startBridge(const ApplicationPaths& paths);
    // Hands the bridge's events to the dictation pipeline once it exists.
    void routeBridgeEventsToController();
    void startDevices();
    void startHotkeys();
    void startDictationSession(const ApplicationPaths& paths);
    void startDevicePhaseFeed();
    void startFields();
    void startHistory(const ApplicationPaths& paths);
    // The dictionary follows the session once the stored one has been read; its learning is
    // joined to the settings, the history and (startDictionaryNotices) the notices of what it learnt.
    void startDictionary();
    void startTextModules(const ApplicationPaths& paths);
    void startDictionaryNotices();
    void startRescue();
    void startPaste();
    void startController();
    void startAssistant();
    void startAgentRound();
    void startAgentCards();
    void startTriggers();
    void startControllerRescue();
    void startEditing();
    void startControllerEditCommands();
    void startControllerCore();
    // The controller's seams to the application's own services.
    void startControllerSeams();
    // The notice list, its panel and the desktop notifications it escalates to.
    void startNotices();
    void startLanguageRestart();
    // The interface language of this run: its translation table and the locale of its dates and
    // language names, before any text is made.
    void startInterfaceLanguage();
    // The recovery list's restore without a person (Options::restoreRecoveryList).
    void startRecoveryListRestore();
    // Joins the controller to the stores; the one-time wiring runs it in its place.
    void configureController();
    // The notice that the history file was refused because it is a symbolic link.
    void announceRefusedHistory();
    // A dictation the history could not write (a full disk): the user learns it is held.
    void announceHeldHistoryEntry();
    void startInstance();
    void startUpdates(const ApplicationPaths& paths);
    void startTelemetry(const ApplicationPaths& paths, const QString& routerURL);
    void startServiceClient(const QString& routerURL);
    void startStores(const ApplicationPaths& paths);
    void startAccountMessages();
    void startAgentLoop(const ApplicationPaths& paths);
    void startShell();
    void startMainMenuCommands();
    void followGuiApplication();
    void addStoreBootSteps(Bootstrap& boot);
    void addMenuBootSteps(Bootstrap& boot);
    void addDeviceAndAgentBootSteps(Bootstrap& boot);
    // The design system's process-wide parts: the appearance, the link opener, the image fetcher.
    void startViews();
    void startMainWindowViews();
    void startPageViews();
    void startStartPageViews();
    void startOnboardingSteps();
    // The settings layer and its pages.
    void startSettingsViews();
    // The content modules' settings pages and the main window's slot for a module's setup card.
    void startModuleViews();
    void startTextModuleViews();
    void startOnboarding();
    // The main window's view models as one object, once they are all made.
    void startMainWindowHandOver();
    QVariantMap onboardingViewProperties(const QString& viewFile) const;
    QVariantMap agentPanelViewProperties(const QString& viewFile) const;
    void startFloatingTooltip();
    void startAnswerPanel();
    void startAgentPanelView();
    void startAgentPanel();
    void makeAgentPanelPresenter();
    void connectAgentPanelView();
    // The controller's two forms; they go before the QML engine they are made with.
    void startForms();
    void startScreens();
    void startDictationPanels();
    // Adds the update machinery's one-time step `name` to `boot`.
    void addUpdatesBootStep(Bootstrap& boot, const QString& name);
    // Records the start of `name`; `teardown` runs at stop, before the ones recorded earlier.
    template <typename Teardown> void started(const QString& name, Teardown teardown) {
        lifecycle_ << QStringLiteral("start ") + name;
        auto stage = std::make_unique<StartedStage>(name);
        QObject::connect(stage.get(), &StartedStage::stopping, stage.get(), std::move(teardown));
        stages_.push_back(std::move(stage));
    }

    ServiceConfig service_;
    bool restoreRecoveryList_ = false;
    // Options::notices and Options::forms.
    NoticeSeam* noticesStandIn_ = nullptr;
    FormPanelSeam* formsStandIn_ = nullptr;
    Platform platform_;
    std::shared_ptr<UserDefaults> defaults_;
    // Outside addresses open with the desktop's default program; it outlives every view.
    std::unique_ptr<DesktopOpener> desktopOpener_;
    std::unique_ptr<TelemetryContext> telemetryContext_;
    std::shared_ptr<TelemetryBuffer> telemetryBuffer_;
    std::unique_ptr<ZVDiag> diag_;
    std::unique_ptr<TelemetryUploader> uploader_;
    std::unique_ptr<TelemetryMilestones> milestones_;
    std::unique_ptr<HangProbe> hangProbe_;
    std::unique_ptr<AppCompatibilityGate> gate_;
    std::unique_ptr<APIClient> client_;
    std::unique_ptr<KeychainStore> keychain_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<SessionStore> session_;
    std::unique_ptr<AccountStore> account_;
    std::unique_ptr<AnnouncementService> announcements_;
    std::unique_ptr<ClientAccountMessageRoutes> accountMessageRoutes_;
    std::unique_ptr<AccountMessageStore> accountMessages_;
    std::unique_ptr<SettingsTelemetry> settingsTelemetry_;
    std::unique_ptr<QObject> settingsTelemetrySubscription_;
    // The agent loop's dictation and panel, kept as long as the loop; each forwards to its
    // object while that is up.
    std::unique_ptr<DiagTelemetrySink> agentTelemetrie_;
    std::unique_ptr<ControllerAgentDiktat> agentDiktat_;
    std::unique_ptr<AgentPanelLoopAnschluss> agentPanelAnschluss_;
    std::unique_ptr<AgentLoopManager> agentLoop_;
    std::shared_ptr<QNetworkAccessManager> vorleserNetwork_;
    std::unique_ptr<AgentSitzungsZugang> agentDienstZugang_;
    std::unique_ptr<AgentVorleser> vorleser_;
    std::unique_ptr<AgentSprechfassungsDienst> agentSprechfassungsDienst_;
    std::unique_ptr<DesktopLinkOeffner> agentLinkOeffner_;
    std::unique_ptr<AgentKartenAnschluss> agentKartenAnschluss_;
    std::unique_ptr<AgentKartenAktionen> agentKarten_;
    std::unique_ptr<AgentSessionCardsModel> agentKartenListe_;
    std::unique_ptr<AppRouter> router_;
    std::unique_ptr<EditOverrideService> editOverrides_;
    std::unique_ptr<EditPathCache> editPathCache_;
    std::unique_ptr<RescueTranscribeService> rescue_;
    std::unique_ptr<ShadowFetchService> shadowFetch_;
    std::unique_ptr<NetworkRecoveryMonitor> networkMonitor_;
    std::shared_ptr<DispatchQueue> audioFileQueue_;
    // Recordings the recorder could not write (a full disk), until the history writes them.
    std::shared_ptr<HeldRecordings> heldRecordings_;
    std::shared_ptr<CaptureEngine> captureEngine_;
    std::shared_ptr<BrowserBridge> browserBridge_;
    // The extension origins the companion serves: the build's, and the one a setting admits.
    QStringList chromeOrigins_;
    struct BridgeEventRoute;
    std::shared_ptr<BridgeEventRoute> bridgeEvents_;
    std::unique_ptr<AudioInputDevices> inputDevices_;
    std::unique_ptr<DictationTones> tones_;
    std::unique_ptr<OtherAudioControl> otherAudioControl_;
    std::unique_ptr<OtherAudioSilencer> otherAudioSilencer_;
    std::unique_ptr<AgentRundenStilleAnschluss> agentRundenStilleAnschluss_;
    std::unique_ptr<AgentRundenStilleWaechter> agentRundenStille_;
    std::unique_ptr<MicrophoneOccupancy> microphoneOccupancy_;
    std::unique_ptr<MicLevelProbe> levelProbe_;
    std::shared_ptr<DictationPhaseFeed> dictationPhase_;
    std::unique_ptr<DictationDeviceController> devices_;
    // Where the session's recordings go; outlives the session.
    std::unique_ptr<HistoryRecordingFiles> recordingFiles_;
    std::shared_ptr<DictationSession> dictationSession_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<SettingsDictionaryLearning> dictionaryLearning_;
    std::unique_ptr<DictionaryStore> dictionary_;
    std::unique_ptr<AutoDictionaryObserver> autoDictionary_;
    std::unique_ptr<TextModuleStore> textModules_;
    std::shared_ptr<QNetworkAccessManager> comparisonNetwork_;
    std::shared_ptr<ShadowCompareService> comparison_;
    std::unique_ptr<ServiceComparisonSource> comparisonSource_;
    // Players are made between the start of "normalised playback" and its stop.
    NormalisedPlaybackEngines playbackEngines_;
    SystemHotkeyPeer hotkeyPeer_;
    std::shared_ptr<GlobalHotkeyMonitor> hotkeys_;
    std::unique_ptr<QObject> hotkeySubscription_;
    std::unique_ptr<FieldTextAccessor> fields_;
    std::unique_ptr<UserInputObserver> userInput_;
    std::shared_ptr<AccessibilityWaker> accessibilityWaker_;
    std::shared_ptr<FieldAnchor> fieldAnchor_; // the anchored field, one at a time
    std::unique_ptr<FrontmostContextReader> frontmostContext_;
    std::shared_ptr<KeySynth> keySynth_;
    std::shared_ptr<PasteboardSync> pasteboardSync_;
    std::unique_ptr<FieldPasteTargets> pasteTargets_; // outlives the inserter
    std::shared_ptr<TextInserter> textInserter_;
    std::unique_ptr<TextModuleTemplateRenderer> textModuleRenderer_;
    std::unique_ptr<ObservedUserInput> userInputCounters_;
    std::shared_ptr<TextModuleStarter> textModuleStarter_;
    std::unique_ptr<ConfirmCenter> confirmCenter_;
    std::unique_ptr<SelectionCapture> selectionCapture_;
    std::unique_ptr<PanelKeyboard> panelKeyboard_; // outlives the assistant and the pipeline
    std::unique_ptr<AssistantSessionController> assistant_;
    std::unique_ptr<NativeNotificationEscalator> noticeEscalator_;
    std::unique_ptr<LiveNoticePanelSurroundings> noticeSurroundings_;
    std::unique_ptr<NotificationManagerPresenter> noticePresenter_;
    std::unique_ptr<NotificationReporter> noticeReporter_;
    std::unique_ptr<NoticeReport> noticeReport_;
    std::unique_ptr<ApplicationSeamSet> controllerSeams_;
    std::unique_ptr<DictationPipeline> controller_;
    std::unique_ptr<SettingsShortcutKeys> shortcutKeys_;
    std::unique_ptr<EditCommandExecutor> editExecutor_;
    std::unique_ptr<DelegateUpdateTermination> updateTermination_;
    std::unique_ptr<UpdateGateInputs> updateGateInputs_;
    std::unique_ptr<UpdateSafetyGates> updateGates_;
    std::unique_ptr<UpdaterController> updater_;
    std::unique_ptr<RunningInstallationFacts> installationFacts_;
    std::unique_ptr<AgentModeBindings> agentModeBindings_;
    std::unique_ptr<RequiredUpdateService> requiredUpdates_;
    std::unique_ptr<AppDelegate> appDelegate_;
    std::unique_ptr<DictationPipelineCommands> menuDictation_;
    std::unique_ptr<AgentLoopManagerCommands> menuAgent_;
    std::unique_ptr<MenuBarController> menuController_;
    std::unique_ptr<Bootstrap> bootstrap_;
    std::unique_ptr<UpdaterMenuCheck> mainMenuUpdateCheck_;
    std::unique_ptr<AppMainMenuCommands> mainMenuCommands_;
    std::unique_ptr<MainMenuBar> mainMenuBar_;
    std::unique_ptr<MainMenuModel> mainMenuModel_;
    std::unique_ptr<AppMainMenuPruner> mainMenuPruner_;
    std::unique_ptr<ApplicationDelegatePeers> delegatePeers_;
    std::unique_ptr<Appearance> appearance_;
    std::unique_ptr<AnnouncementImageFetcher> announcementImages_;
    std::unique_ptr<ComponentGalleryModel> galleryModel_;
    std::unique_ptr<FloatingTooltipWindow> floatingTooltip_;
    std::unique_ptr<AnswerPanelWindow> answerPanel_;
    std::unique_ptr<AgentPanelViewModel> agentPanelView_;
    std::unique_ptr<AgentPopupMenuWindow> agentMenu_;
    std::unique_ptr<AgentPanelFenster> agentPanelFenster_;
    std::unique_ptr<AgentPanelPresenter> agentPanel_;
    std::unique_ptr<AssistantBadgeWindow> badgeWindow_;
    std::unique_ptr<QtScreenSource> screens_;
    std::unique_ptr<QmlPanelWindows> panelWindows_;
    std::unique_ptr<RecorderPresenter> recorder_;
    std::unique_ptr<LivePillPresenter> livePill_;
    std::unique_ptr<SettingMarks> settingMarks_;
    std::unique_ptr<ConfirmModalModel> confirmModal_;
    std::unique_ptr<MainWindowModel> mainWindowModel_;
    std::unique_ptr<LiveHandsFreeProbes> handsFreeProbes_;
    std::unique_ptr<SettingsViewModels> settingsViews_;
    std::unique_ptr<PermissionAccess> permissionAccess_;
    std::unique_ptr<ModuleViews> moduleViews_;
    std::unique_ptr<SetupPractice> setupPractice_;
    std::unique_ptr<ModuleSetupPresenter> moduleSetup_;
    std::unique_ptr<AccountMessagePresenter> messagePresenter_;
    std::unique_ptr<RootViewModel> rootViewModel_;
    std::unique_ptr<ActivationModel> activationModel_;
    std::unique_ptr<AppBlockedOverlayModel> blockedOverlay_;
    std::unique_ptr<WritingStyleModel> writingStyleModel_;
    std::unique_ptr<EnhancementModel> enhancementModel_;
    std::unique_ptr<DictionaryPageModel> dictionaryPageModel_;
    std::unique_ptr<ReplacementsPageModel> replacementsPageModel_;
    std::unique_ptr<TextModuleLibraryModel> textModuleLibrary_;
    std::unique_ptr<DictationModePageModel> dictationModePageModel_;
    std::unique_ptr<ModeStagePreviews> modeStagePreviews_;
    std::unique_ptr<AnnouncementBannerModel> announcementBanner_;
    std::unique_ptr<StartPageModel> startPageModel_;
    std::unique_ptr<HeroModel> heroModel_;
    std::unique_ptr<AccountPageModel> accountPageModel_;
    std::unique_ptr<LiveTranslationModel> liveTranslationModel_;
    std::unique_ptr<TextModuleEditorModel> textModuleEditor_;
    std::unique_ptr<CommandReferenceModel> commandReferenceModel_;
    // Our windows' key events as key-tap records, for shortcut recording.
    std::unique_ptr<WindowKeyTap> windowKeyTap_;
    // Linux keeps no dictation settings of its own on the Menu key.
    std::unique_ptr<FnDictationSettings> fnDictation_;
    std::unique_ptr<CaptureLevelProbes> levelProbes_;
    std::unique_ptr<OnboardingStepServices> onboardingSteps_;
    std::unique_ptr<MainShortcutFields> mainShortcutFields_;
    std::unique_ptr<LanguageSelectorModel> languageSelector_;
    std::unique_ptr<OnboardingDictation> onboardingDictation_;
    std::unique_ptr<PermissionsStepModel> permissionsStep_;
    std::unique_ptr<OwnerFeaturesModel> ownerFeatures_;
    std::unique_ptr<OnboardingFlowModel> onboardingFlow_;
    // The main window's view models as the one object the window is made with.
    std::unique_ptr<MainWindowViews> mainWindowViews_;
    FormPanels* forms_ = nullptr; // the controller peers' own
    // The language this run's interface speaks (a choice made now applies at the next start).
    AppUILanguage interfaceLanguage_ = AppUILanguage::de;
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<QQmlEngine> engine_;
    // The main window's QML, loading on the engine's loader thread from the start until the
    // window is first made.
    std::unique_ptr<QQmlComponent> mainWindowLoad_;
    std::unique_ptr<QQuickWindow> mainWindow_;
    std::unique_ptr<QQuickWindow> aboutPanel_;
    std::unique_ptr<QQuickWindow> gallery_;

    // Loads the text styles' fonts while the main window's QML still loads; see the definition.
    void loadFontsWhileMainWindowLoads();
    // Creates a window of the views module with the properties it declares; null (errors logged)
    // when it cannot be made. `loaded` runs once the view's QML is in, before the window is made.
    std::unique_ptr<QQuickWindow> makeWindow(const QString& viewFile, const QVariantMap& properties,
                                             const std::function<void()>& loaded = {}) const;

    bool windowAwaitsLaunchGate_ = false;
    QStringList lifecycle_;
    // The parts started, in order; each one's teardown runs on its `stopping`.
    std::vector<std::unique_ptr<StartedStage>> stages_;
};

} // namespace zv
