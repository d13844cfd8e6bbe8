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
#include "controller/DictationPipeline.h"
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
    // The tester page: diagnostics through the export (mail or save panel), the updater's manual
    // check and the hands-free probe, which listens only through the on-device recogniser.
    auto diagnosticsExport = std::make_shared<DiagnosticsExport>(DiagnosticsExport::Config{
        .mail = platform_.mailComposer.get(), .savePanel = platform_.savePanel.get()});
    handsFreeProbes_ = std::make_unique<LiveHandsFreeProbes>(
        HandsFreeProbeSources{platform_.onDeviceRecognizer, platform_.audioCapture, platform_.soundServer,
                              settings_.get(), inputDevices_.get(), vorleser_.get()});

    SettingsViewModels::Parts parts;
    parts.layerActions = std::make_unique<DictationSettingsLayerActions>(
        controller_.get(), forms_, service_.baseUrl, webLanguagePathPrefix(toRaw(interfaceLanguage_)));
    parts.layer = std::make_unique<SettingsLayerModel>(*router_, *settings_, *parts.layerActions);
    parts.startVisibility = std::make_unique<StartVisibilityModel>(*defaults_, *platform_.loginItem,
                                                                   platform_.activation->hasDockIcon());
    if (AppDelegate* delegate = appDelegate_.get())
        QObject::connect(parts.startVisibility.get(), &StartVisibilityModel::iconChoiceMade, delegate,
                         [delegate] {
                             delegate->reconcileDockIconSetting();
                             delegate->installStatusItem();
                             delegate->applyActivationPolicy(false);
                         });
    parts.privacy = std::make_unique<PrivacyPageModel>(*settings_, *confirmCenter_);
    parts.permissions = std::make_unique<PermissionsModel>(*permissionAccess_);
    parts.general = std::make_unique<GeneralPageModel>(*settings_, *appearance_, windowKeyTap_.get());
    QObject::connect(parts.general.get(), &GeneralPageModel::soundPreviewRequested, parts.general.get(),
                     [this] {
                         if (tones_)
                             tones_->preview();
                     });
    parts.audioInput = std::make_unique<AudioInputPageModel>(*settings_, *inputDevices_);
    parts.shortcuts = mainShortcutFields_.get();
    parts.languages = languageSelector_.get();
    parts.marks = settingMarks_.get();
    parts.agent = std::make_unique<AgentModusPageModel>(*settings_, *defaults_, *confirmCenter_,
                                                        agentLoop_.get(), vorleser_.get());
    parts.tester = std::make_unique<TesterPageModel>(*settings_, *settingMarks_, *platform_.loginItem,
                                                     updater_.get(), devices_.get(), *handsFreeProbes_);
    QObject::connect(parts.tester.get(), &TesterPageModel::diagnosticsRequested, parts.tester.get(),
                     [this, diagnosticsExport] {
                         if (!diag_)
                             return;
                         diag_->exportText([diagnosticsExport](QString text) {
                             MainQueue::instance().async([diagnosticsExport, text = std::move(text)] {
                                 diagnosticsExport->send(text);
                             });
                         });
                     });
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
    started(QStringLiteral("settings views"), [this] {
        settingsViews_.reset();
        handsFreeProbes_.reset();
    });
}

} // namespace zv
