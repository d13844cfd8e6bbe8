#include "components/Appearance.h"

#include "foundation/UserDefaults.h"
#include "platform/appearance/DesktopAppearance.h"
#include "stores/SettingsKeys.h"

namespace zv {

namespace detail_Appearance {

bool prefersDark(std::optional<DesktopColorScheme> scheme) {
    return scheme && *scheme == DesktopColorScheme::preferDark;
}

} // namespace detail_Appearance

Appearance::Appearance(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<DesktopAppearance> desktop)
    : defaults_(std::move(defaults)), desktop_(std::move(desktop)) {
    connect(defaults_.get(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == SettingsKey::appearanceMode)
            Q_EMIT modeChanged();
    });
}

Appearance::~Appearance() {
    stop();
}

void Appearance::start() {
    if (started_ || !desktop_)
        return;
    started_ = true;
    desktop_->readColorScheme([self = QPointer(this)](std::optional<DesktopColorScheme> scheme) {
        if (self)
            self->setSystemDark(detail_Appearance::prefersDark(scheme));
    });
    connect(desktop_.get(), &DesktopAppearance::colorSchemeChanged, this, &Appearance::desktopSchemeChanged,
            Qt::UniqueConnection);
    desktop_->watch();
}

void Appearance::desktopSchemeChanged(DesktopColorScheme scheme) {
    setSystemDark(detail_Appearance::prefersDark(scheme));
}

void Appearance::stop() {
    if (!started_)
        return;
    started_ = false;
    desktop_->stopWatching();
}

QString Appearance::storedMode() const {
    return defaults_->stringValue(SettingsKey::appearanceMode).value_or(QStringLiteral("system"));
}

AppearanceMode Appearance::appearanceMode() const {
    return appearanceModeFromStored(defaults_->stringValue(SettingsKey::appearanceMode));
}

int Appearance::requestedScheme() const {
    switch (appearanceMode()) {
    case AppearanceMode::light:
        return ZVEnv::Light;
    case AppearanceMode::dark:
        return ZVEnv::Dark;
    case AppearanceMode::system:
        break;
    }
    return ZVEnv::System;
}

void Appearance::choose(int mode) {
    if (mode < 0 || mode > int(AppearanceMode::dark))
        return;
    defaults_->setString(SettingsKey::appearanceMode, toRaw(AppearanceMode(mode)));
}

void Appearance::setSystemDark(bool dark) {
    EnvRoot::instance().setSystemScheme(dark ? ColorScheme::dark : ColorScheme::light);
    if (systemDark_ == dark)
        return;
    systemDark_ = dark;
    Q_EMIT systemDarkChanged();
}

} // namespace zv
