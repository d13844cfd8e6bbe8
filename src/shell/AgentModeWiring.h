#pragma once
// What agent mode takes from the one-time wiring of the stores: the dictation pipeline its voice
// answers go through, whether the microphone is open for a dictation, the signed-in token of the
// voice stream with the answer to a refused token, and the settings. The agent loop takes them
// when it runs; each holds its store weakly and answers the default once it is gone.

#include "agent/AgentRundenStille.h"
#include "shell/StatusMenu.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class AgentInboxStore;
class AgentLoopManager;
class DictationPipeline;
class DictationSession;
class SessionStore;
class SettingsStore;

struct AgentModeBindings {
    QPointer<DictationPipeline> controller;
    QPointer<SettingsStore> settings;
    std::weak_ptr<DictationSession> dictation;
    QPointer<SessionStore> session;

    // True while the dictation connects or records, or its tail still listens for the last words.
    bool microphoneOpen() const;
    // The current session's token; none when signed out.
    std::optional<QString> token() const;
    // The service refused `token`: the session ends only when that token is still the current one.
    void onUnauthorized(const QString& token) const;
};

// The status menu's agent rows, on the loop while it lives (its inbox's pause included).
class AgentMenuCommands final : public AgentLoopManagerCommands {
public:
    explicit AgentMenuCommands(AgentLoopManager* loop);

    bool eingangAktiv() const override;
    int wartendeAnzahl() const override;
    bool inboxPausiert() const override;
    void pauseBeenden() override;
    void pauseUmschaltenManuell() override;
    void panelOeffnen() override;

private:
    QPointer<AgentLoopManager> loop_;
    QPointer<AgentInboxStore> inbox_;
};

} // namespace zv
