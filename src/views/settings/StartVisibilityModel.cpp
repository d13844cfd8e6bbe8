#include "views/settings/StartVisibilityModel.h"

#include "foundation/UserDefaults.h"
#include "platform/loginitems/LoginItem.h"
#include "stores/SettingsKeys.h"

namespace zv {

StartVisibilityModel::StartVisibilityModel(UserDefaults& defaults, LoginItem& loginItem, bool offersDockIcon)
    : defaults_(defaults), loginItem_(loginItem), launchAtLogin_(loginItem.isEnabled()),
      offersDockIcon_(offersDockIcon) {
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == SettingsKey::hideDockIcon || key == SettingsKey::menuBarIconVisible)
            Q_EMIT iconsChanged();
    });
}

bool StartVisibilityModel::hideDockIcon() const {
    return defaults_.boolValue(SettingsKey::hideDockIcon).value_or(false);
}

bool StartVisibilityModel::hideMenuBarIcon() const {
    return !defaults_.boolValue(SettingsKey::menuBarIconVisible).value_or(true);
}

void StartVisibilityModel::refresh() {
    setLaunchAtLoginState(loginItem_.isEnabled());
}

void StartVisibilityModel::setLaunchAtLogin(bool enabled) {
    (void)loginItem_.setEnabled(enabled);
    // What the login item holds now, also when the change failed; the switch is told even when
    // the value stays, so that a refused flip springs back.
    launchAtLogin_ = loginItem_.isEnabled();
    Q_EMIT launchAtLoginChanged();
}

void StartVisibilityModel::setHideDockIcon(bool hide) {
    defaults_.setBool(SettingsKey::hideDockIcon, hide);
    if (hide)
        defaults_.setBool(SettingsKey::menuBarIconVisible, true);
    Q_EMIT iconChoiceMade();
}

void StartVisibilityModel::setHideMenuBarIcon(bool hide) {
    defaults_.setBool(SettingsKey::menuBarIconVisible, !hide);
    if (hide)
        defaults_.setBool(SettingsKey::hideDockIcon, false);
    Q_EMIT iconChoiceMade();
}

void StartVisibilityModel::setLaunchAtLoginState(bool enabled) {
    if (launchAtLogin_ == enabled)
        return;
    launchAtLogin_ = enabled;
    Q_EMIT launchAtLoginChanged();
}

} // namespace zv
