#include "shell/AgentModeWiring.h"

#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentPanelActions.h"
#include "agent/AgentPauses.h"
#include "agent/AgentRundenStille.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"

namespace zv {

bool AgentModeBindings::microphoneOpen() const {
    return agentMicrophoneOpen(dictation.lock().get());
}

std::optional<QString> AgentModeBindings::token() const {
    if (session && session->session())
        return session->session()->token;
    return std::nullopt;
}

void AgentModeBindings::onUnauthorized(const QString& refused) const {
    if (session)
        session->handleUnauthorized(refused);
}

AgentMenuCommands::AgentMenuCommands(AgentLoopManager* loop)
    : loop_(loop), inbox_(loop ? &loop->store() : nullptr) {}

bool AgentMenuCommands::eingangAktiv() const {
    return loop_ && loop_->eingangAktiv();
}

int AgentMenuCommands::wartendeAnzahl() const {
    return loop_ ? loop_->wartendeUebersicht() : 0;
}

bool AgentMenuCommands::inboxPausiert() const {
    return inbox_ && inbox_->pausiert();
}

void AgentMenuCommands::pauseBeenden() {
    if (loop_)
        loop_->pauses().pauseBeenden();
}

void AgentMenuCommands::pauseUmschaltenManuell() {
    if (loop_)
        loop_->pauses().pauseUmschaltenManuell();
}

void AgentMenuCommands::panelOeffnen() {
    if (loop_)
        loop_->panelActions().panelOeffnen();
}

} // namespace zv
