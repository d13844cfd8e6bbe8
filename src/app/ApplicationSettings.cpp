// The settings layer over the main window and its pages: their models, joined to the stores, the
// delegate and the platform's login item, permissions, sounds and input devices.

#include "app/Application.h"

#include "app/ApplicationForms.h"
#include "audio/AudioInputDevices.h"
#include "audio/Tones.h"
#include "components/Appearance.h"
#include "components/SettingMarks.h"
#include "controller/DictationController.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/PrivacyPanes.h"
#include "stores/SettingsKeys.h"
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

    SettingsViewModels::Parts parts;
    parts.layer = std::make_unique<SettingsLayerModel>(*router_, *settings_, std::move(layerHooks));
    parts.startVisibility = std::make_unique<StartVisibilityModel>(*defaults_, *platform_.loginItem, [this] {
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
