#include "agent/AgentModeSettings.h"

#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"

namespace zv {

namespace detail_AgentModeSettings {

template <class E> E gelesen(const UserDefaults* defaults, const QString& key, E fallback) {
    if (!defaults)
        return fallback;
    const std::optional<QString> raw = defaults->stringValue(key);
    if (!raw)
        return fallback;
    return fromRaw<E>(*raw).value_or(fallback);
}

} // namespace detail_AgentModeSettings

int agentSekunden(AgentHoerPause value) {
    switch (value) {
    case AgentHoerPause::kurz:
        return 2;
    case AgentHoerPause::normal:
        return 4;
    case AgentHoerPause::lang:
        return 7;
    }
    return 4;
}

int agentSekunden(AgentHoerWartezeit value) {
    switch (value) {
    case AgentHoerWartezeit::kurz:
        return 5;
    case AgentHoerWartezeit::normal:
        return 10;
    case AgentHoerWartezeit::lang:
        return 15;
    }
    return 10;
}

int agentSekunden(AgentBedenkzeit value) {
    switch (value) {
    case AgentBedenkzeit::kurz:
        return 15;
    case AgentBedenkzeit::normal:
        return 30;
    case AgentBedenkzeit::lang:
        return 45;
    }
    return 30;
}

bool AgentModeSettings::flag(const QString& key, bool fallback) const {
    return defaults_ ? defaults_->boolValue(key).value_or(fallback) : fallback;
}

bool AgentModeSettings::agentModusAktiv() const {
    return flag(SettingsKey::agentModusAktiv, false);
}

bool AgentModeSettings::freisprechen() const {
    return flag(SettingsKey::agentFreisprechen, false);
}

bool AgentModeSettings::fertigMitteilungen() const {
    return flag(SettingsKey::agentFertigMitteilungen, false);
}

bool AgentModeSettings::automatischePause() const {
    return flag(SettingsKey::agentAutoPause, true);
}

bool AgentModeSettings::panelFolgtSpaces() const {
    return flag(SettingsKey::agentPanelFolgtSpaces, true);
}

AgentVorleseUmfang AgentModeSettings::vorleseUmfang() const {
    return detail_AgentModeSettings::gelesen(defaults_, SettingsKey::agentVorleseUmfang,
                                             AgentVorleseUmfang::kurz);
}

AgentHoerPause AgentModeSettings::hoerPause() const {
    return detail_AgentModeSettings::gelesen(defaults_, SettingsKey::agentHoerPause, AgentHoerPause::normal);
}

AgentHoerWartezeit AgentModeSettings::hoerWartezeit() const {
    return detail_AgentModeSettings::gelesen(defaults_, SettingsKey::agentHoerWartezeit,
                                             AgentHoerWartezeit::normal);
}

AgentBedenkzeit AgentModeSettings::bedenkzeit() const {
    return detail_AgentModeSettings::gelesen(defaults_, SettingsKey::agentBedenkzeit,
                                             AgentBedenkzeit::normal);
}

} // namespace zv
