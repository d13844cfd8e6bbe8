// The dictation pipeline (one for the run, built after every store and collaborator it reaches;
// it goes before them at the end) and the confirmation dialog's centre.

#include "agent/AgentLoopManager.h"
#include "app/Application.h"

#include "app/ApplicationSeams.h"

#include "assistant/AssistantSessionController.h"
#include "assistant/SelectionCapture.h"

#include "bridge/BrowserPeerVerifier.h"
#include "components/PanelKeyboard.h"
#include "controller/DictationPipeline.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/AppInfo.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "rescue/RescueTranscribeService.h"
#include "stores/AccountStore.h"
#include "stores/ConfirmCenter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "views/notices/NotificationManagerPresenter.h"

#include <QGuiApplication>
#include <QScreen>

namespace zv {

void Application::startController() {
    confirmCenter_ = std::make_unique<ConfirmCenter>();
    started(QStringLiteral("confirm center"), [this] { confirmCenter_.reset(); });

    // The assistant, the notices and the seams first: the controller may use them until it goes.
    startAssistant();
    startNotices();
    startControllerSeams();
    // The stores and the collaborators, each built before the controller and ended after it.
    const QString bundle = AppInfo::current().bundleIdentifier;
    controller_ = std::make_unique<DictationPipeline>(
        controllerSeams_->seams(noticesStandIn_, formsStandIn_),
        PipelineCollaborators{.session = *dictationSession_,
                              .settings = *settings_,
                              .store = *session_,
                              .history = *history_,
                              .account = *account_,
                              .fields = *fields_,
                              .inserter = *textInserter_,
                              .api = *client_,
                              .defaults = *defaults_,
                              .hotkey = *hotkeys_,
                              .textModuleStarter = *textModuleStarter_,
                              .editExecutor = *editExecutor_,
                              .microphonePermission = *platform_.microphonePermission,
                              .audioInputs = *inputDevices_,
                              .rescueService = *rescue_,
                              .safariServices = *platform_.safari,
                              .keySynth = SharedRef(keySynth_),
                              // Field anchoring reaches web fields through the bridge.
                              .browserBridge = SharedRef(browserBridge_),
                              .pasteboard = SharedRef(platform_.pasteboard),
                              .bundleIdentifier = bundle.isEmpty() ? std::nullopt : std::optional(bundle),
                              .chromeAllowedOrigins = chromeOrigins_});
    controllerSeams_->agentMode->setController(controller_.get());
    // A panel of the program that takes the keyboard ends a return hold: the presses held back
    // were not meant for the dictation's target.
    QObject::connect(panelKeyboard_.get(), &PanelKeyboard::panelBecameKey, controller_.get(),
                     &DictationPipeline::ownPanelBecameKey);
    // The agent key is grabbed while agent mode takes messages in, and only then.
    if (agentLoop_)
        QObject::connect(agentLoop_.get(), &AgentLoopManager::eingangAktivChanged, controller_.get(),
                         &DictationPipeline::applyAgentShortcut);
    noticeSurroundings_->attachPipeline(controller_.get());
    assistant_->setDictation(controller_->makeAssistantDictation());
    controller_->connectAssistant(*assistant_);
    assistant_->presenter().setInserter(controller_->makeAnswerInserter());
    controller_->setBrowserBridgeRunning(browserBridge_ != nullptr); // its listeners run from start-up
    started(QStringLiteral("dictation pipeline"), [this] { controller_.reset(); });
    startDevicePhaseFeed();
    startControllerRescue();
    startControllerCore();
    startTriggers();
    startDictionaryNotices();
}

// The assistant: its selection capture over the pasteboard the text inserter uses, and its
// session controller with the answer panel and the cursor badge.
void Application::startAssistant() {
    selectionCapture_ = std::make_unique<SelectionCapture>(*fields_, platform_.pasteboard, pasteboardSync_);
    // Which of the program's windows holds the keyboard, as the window system tells it: the
    // assistant, the dictation pipeline and its return-hold window ask the same.
    panelKeyboard_ = std::make_unique<PanelKeyboard>();
    assistant_ =
        std::make_unique<AssistantSessionController>(*client_, *fields_, *selectionCapture_, *panelKeyboard_);
    started(QStringLiteral("assistant"), [this] {
        assistant_.reset();
        panelKeyboard_.reset();
        selectionCapture_.reset();
    });
}

void Application::startControllerSeams() {
    controllerSeams_ = std::make_unique<ApplicationSeamSet>();
    ApplicationSeamSet& seams = *controllerSeams_;
    seams.frontApp = std::make_unique<FrontApplication>(
        FrontApplication::Services{frontmostContext_.get(), fields_.get(), editOverrides_.get(),
                                   accessibilityWaker_, platform_.privacy.get(), platform_.relauncher.get(),
                                   dictionary_.get(), textModules_.get(), platform_.activation.get()});
    seams.audio = std::make_unique<DictationAudio>(otherAudioControl_.get(), tones_.get(),
                                                   inputDevices_.get(), platform_.soundServer);
    seams.keyMonitor = std::make_unique<HotkeyReturnHold>(hotkeys_);
    seams.editing = std::make_unique<ExecutorEditing>(editExecutor_.get());
    seams.dictionary = std::make_unique<LearningDictionary>(dictionary_.get(), autoDictionary_.get());
    seams.textModules = std::make_unique<LibraryTextModules>(textModules_.get(), textModuleStarter_);
    seams.restore = std::make_unique<KeptRecordingRestore>(client_.get());
    seams.assistant =
        std::make_unique<DictationAssistant>(assistant_.get(), fields_.get(), dictationSession_);
    auto panels = std::make_unique<DictationSurfaces>(*panelKeyboard_);
    if (assistant_)
        panels->attachAssistant(&assistant_->presenter(), &assistant_->cursor());
    seams.panels = std::move(panels);
    seams.notices = std::make_unique<ReporterNotices>(noticeReporter_.get());
    seams.agentMode = std::make_unique<LoopAgentMode>(agentLoop_.get(), agentPanelAnschluss_.get());
    seams.forms = std::make_unique<FormPanels>();
    forms_ = seams.forms.get();
    started(QStringLiteral("dictation pipeline seams"), [this] {
        forms_ = nullptr;
        controllerSeams_.reset();
    });
}

} // namespace zv
