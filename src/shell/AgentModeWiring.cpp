#include "shell/AgentModeWiring.h"

#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "session/DictationSession.h"

namespace zv {

bool agentMicrophoneOpen(const DictationSession* session) {
    if (!session)
        return false;
    const DictationSession::Phase phase = session->phase();
    return phase == DictationSession::Phase::connecting || phase == DictationSession::Phase::recording ||
           session->hasRunningTail();
}

AgentLoopManagerCommands agentMenuCommands(AgentLoopManager* agentLoop) {
    AgentLoopManagerCommands commands;
    const QPointer<AgentLoopManager> loop(agentLoop);
    commands.inboxPausiert = [inbox = QPointer<AgentInboxStore>(agentLoop ? &agentLoop->store() : nullptr)] {
        return inbox && inbox->pausiert();
    };
    commands.eingangAktiv = [loop] { return loop && loop->eingangAktiv(); };
    commands.wartendeAnzahl = [loop] { return loop ? loop->wartendeUebersicht() : 0; };
    commands.pauseBeenden = [loop] {
        if (loop)
            loop->pauseBeenden();
    };
    commands.pauseUmschaltenManuell = [loop] {
        if (loop)
            loop->pauseUmschaltenManuell();
    };
    commands.panelOeffnen = [loop] {
        if (loop)
            loop->panelOeffnen();
    };
    return commands;
}

} // namespace zv
