#pragma once
// Agent mode's settings as the user defaults hold them, read at each call so that a change
// applies to the next read, with their defaults.

#include "models/AgentSettings.h"

#include <QString>

namespace zv {

class UserDefaults;

// Seconds of the voice round's timing settings.
int agentSekunden(AgentHoerPause value);
int agentSekunden(AgentHoerWartezeit value);
int agentSekunden(AgentBedenkzeit value);

class AgentModeSettings {
public:
    // The defaults outlive the settings; without them every read answers its default.
    explicit AgentModeSettings(UserDefaults* defaults) : defaults_(defaults) {}

    UserDefaults* defaults() const { return defaults_; }

    // "settings.agentModusAktiv", "settings.agentFreisprechen" and
    // "settings.agentFertigMitteilungen": false when missing.
    bool agentModusAktiv() const;
    bool freisprechen() const;
    bool fertigMitteilungen() const;
    // "agent.autoPause" and "settings.agentPanelFolgtSpaces": true when missing.
    bool automatischePause() const;
    bool panelFolgtSpaces() const;
    AgentVorleseUmfang vorleseUmfang() const;
    AgentHoerPause hoerPause() const;
    AgentHoerWartezeit hoerWartezeit() const;
    AgentBedenkzeit bedenkzeit() const;

private:
    bool flag(const QString& key, bool fallback) const;

    UserDefaults* defaults_;
};

} // namespace zv
