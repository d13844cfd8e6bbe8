// The settings layer over the main window and its pages: their models, joined to the stores, the
// delegate and the platform's login item, permissions, sounds and input devices.

#include "app/Application.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"

#include "audio/AudioInputDevices.h"
#include "audio/Tones.h"
#include "components/Appearance.h"
#include "components/Links.h"
#include "components/SettingMarks.h"
#include "controller/DictationController.h"
#include "diagnostics/DiagnosticsExport.h"
#include "diagnostics/FreisprechSonde.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/AppInfo.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "models/Language.h"
#include "models/WebSite.h"
#include "platform/audio/SoundServer.h"
#include "shell/AppDelegate.h"
#include "shell/PrivacyPanes.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "views/forms/FormPanels.h"
#include "views/settings/SettingsViewModels.h"

#include <QGuiApplication>

namespace zv {

void Application::startSettingsViews() {
    SettingsLayerModel::Hooks layerHooks;
    layerHooks.dictationIdle = [this] { return controller_ && controller_->isIdle(); };
    layerHooks.showFeedback = [this] {
        if (forms_)
            forms_->showFeedback(FeedbackContext::Settings);
    };
    // The support page on the web site, with this version and the system's; an address only from
    // the https base setting, opened through the one link handler.
    layerHooks.openSupportPage = [this] {
        const AppInfo& info = AppInfo::current();
        const std::optional<QUrl> url =
            supportPageURL(service_.baseUrl, webLanguagePathPrefix(toRaw(settings_->uiLanguage())),
                           info.shortVersion, systemVersionTriple(info.osVersion));
        if (!url)
            return false;
        (void)ZVLinks().activate(url->toString(QUrl::FullyEncoded));
        return true;
    };

    PermissionsModel::Hooks permissionHooks;
    permissionHooks.microphoneStatus = [this] {
        return platform_.microphonePermission ? platform_.microphonePermission->status()
                                              : MicrophoneAuthorization::denied;
    };
    permissionHooks.requestMicrophone = [this](std::function<void()> answered) {
        if (!platform_.microphonePermission) {
            MainQueue::instance().async(std::move(answered));
            return;
        }
        platform_.microphonePermission->requestAccess([answered = std::move(answered)](bool) { answered(); });
    };
    permissionHooks.accessibilityTrusted = [this] {
        return platform_.accessibility && platform_.accessibility->isProcessTrusted();
    };
    permissionHooks.openMicrophoneSettings = [this] {
        if (platform_.privacy)
            openMicrophonePrivacySettings(*platform_.privacy);
    };
    permissionHooks.requestAccessibility = [this] {
        // Asking for the trust lets the system list the app; the answer itself is not needed.
        if (platform_.accessibility)
            (void)platform_.accessibility->isProcessTrusted();
        if (platform_.privacy)
            openAccessibilityPrivacySettings(*platform_.privacy);
    };

    AudioInputPageModel::Hooks audioHooks;
    // Runs on the page's own queue; the catalogue reads the capture backend, which may be asked
    // from any thread.
    audioHooks.inputDevices = [devices = inputDevices_.get()] {
        return devices ? devices->inputDevices() : std::vector<AudioInputDevice>{};
    };
    audioHooks.defaultInputUID = [this]() -> std::optional<QString> {
        return inputDevices_ ? inputDevices_->defaultInputUID() : std::nullopt;
    };

    // The tester page: diagnostics through the export (mail or save panel), the updater's manual
    // check and the hands-free probe, which listens only through the on-device recogniser.
    TesterPageModel::Hooks testerHooks;
    auto diagnosticsExport = std::make_shared<DiagnosticsExport>(DiagnosticsExport::Config{
        .mail = platform_.mailComposer.get(), .savePanel = platform_.savePanel.get()});
    testerHooks.sendDiagnostics = [this, diagnosticsExport] {
        if (!diag_)
            return;
        diag_->exportText([diagnosticsExport](QString text) {
            MainQueue::instance().async(
                [diagnosticsExport, text = std::move(text)] { diagnosticsExport->send(text); });
        });
    };
    // The default output as the sound server last told it; asked again with each snapshot.
    auto defaultOutput = std::make_shared<std::optional<SondenGeraet>>();
    auto refreshOutput = [server = platform_.soundServer, defaultOutput] {
        if (!server)
            return;
        server->sinks(MainQueue::instance(), [defaultOutput](SoundResult<SoundSinks> sinks) {
            if (!sinks)
                return;
            const SoundSink* sink = sinks->defaultDevice();
            *defaultOutput =
                sink ? std::optional<SondenGeraet>(SondenGeraet{sink->name, std::nullopt}) : std::nullopt;
        });
    };
    testerHooks.makeProbe = [this, defaultOutput, refreshOutput](QObject* card) -> FreisprechSonde* {
        refreshOutput();
        FreisprechSonde::Umgebung umgebung;
        umgebung.erkenner = platform_.onDeviceRecognizer;
        umgebung.aufnahme = platform_.audioCapture;
        umgebung.sprache = [settings = QPointer<SettingsStore>(settings_.get())] {
            return settings ? toRaw(settings->uiLanguage()) : QString();
        };
        umgebung.standardGeraet = [devices = inputDevices_.get(), defaultOutput,
                                   refreshOutput](bool ausgang) -> std::optional<SondenGeraet> {
            if (ausgang) {
                const std::optional<SondenGeraet> last = *defaultOutput;
                refreshOutput();
                return last;
            }
            const std::optional<QString> uid = devices ? devices->defaultInputUID() : std::nullopt;
            if (!uid)
                return std::nullopt;
            for (const AudioInputDevice& device : devices->inputDevices()) {
                if (device.uid == *uid)
                    return SondenGeraet{device.name, std::nullopt};
            }
            return SondenGeraet{};
        };
        // The probe's test sentence is read by the reader-aloud of agent mode.
        umgebung.vorlesen = [reader = QPointer<AgentVorleser>(vorleser_.get())](const QString& text) {
            if (reader)
                reader->vorlesen(text, std::nullopt, std::nullopt, nullptr);
        };
        umgebung.vorlesenStoppen = [reader = QPointer<AgentVorleser>(vorleser_.get())] {
            if (reader)
                reader->stoppen();
        };
        return new FreisprechSonde(std::move(umgebung), card);
    };

    SettingsViewModels::Parts parts;
    parts.layer = std::make_unique<SettingsLayerModel>(*router_, *settings_, std::move(layerHooks));
    parts.startVisibility = std::make_unique<StartVisibilityModel>(
        *defaults_, *platform_.loginItem, platform_.activation->hasDockIcon(), [this] {
            if (!appDelegate_)
                return;
            appDelegate_->reconcileDockIconSetting();
            appDelegate_->installStatusItem();
            appDelegate_->applyActivationPolicy(false);
        });
    parts.privacy = std::make_unique<PrivacyPageModel>(*settings_, *confirmCenter_);
    parts.permissions = std::make_unique<PermissionsModel>(std::move(permissionHooks));
    parts.general = std::make_unique<GeneralPageModel>(
        *settings_, *appearance_,
        [this] {
            if (tones_)
                tones_->preview();
        },
        windowKeyTap_.get());
    parts.audioInput = std::make_unique<AudioInputPageModel>(*settings_, std::move(audioHooks));
    parts.shortcuts = mainShortcutFields_.get();
    parts.languages = languageSelector_.get();
    parts.marks = settingMarks_.get();
    AgentModusPageModel::Hooks agentHooks;
    agentHooks.locale = [settings = QPointer<SettingsStore>(settings_.get())] {
        return settings ? toRaw(settings->uiLanguage()) : QStringLiteral("de");
    };
    agentHooks.openPanel = [loop = QPointer<AgentLoopManager>(agentLoop_.get())] {
        if (loop)
            loop->panelOeffnen();
    };
    agentHooks.playVoiceSample = [reader = QPointer<AgentVorleser>(vorleser_.get())] {
        if (reader)
            reader->stimmprobe();
    };
    parts.agent = std::make_unique<AgentModusPageModel>(*settings_, *defaults_, *confirmCenter_,
                                                        agentLoop_.get(), std::move(agentHooks));
    parts.tester = std::make_unique<TesterPageModel>(*settings_, *settingMarks_, *platform_.loginItem,
                                                     updater_.get(), devices_.get(), std::move(testerHooks));
    settingsViews_ = std::make_unique<SettingsViewModels>(std::move(parts));

    // The default markers of the settings kept outside the store follow them too.
    QObject::connect(settingsViews_->startVisibility(), &StartVisibilityModel::launchAtLoginChanged,
                     settingMarks_.get(), &SettingMarks::changed);
    QObject::connect(defaults_.get(), &UserDefaults::valueChanged, settingMarks_.get(),
                     [marks = settingMarks_.get()](const QString& key) {
                         if (key == SettingsKey::hideDockIcon || key == SettingsKey::menuBarIconVisible ||
                             key == SettingsKey::appearanceMode)
                             Q_EMIT marks->changed();
                     });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, settingsViews_.get(),
                         [views = settingsViews_.get()](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 views->applicationDidBecomeActive();
                         });
    }
    started(QStringLiteral("settings views"), [this] { settingsViews_.reset(); });
}

} // namespace zv
