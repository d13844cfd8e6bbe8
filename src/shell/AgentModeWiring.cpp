#include "shell/AgentModeWiring.h"

#include "session/DictationSession.h"

namespace zv {

bool agentMicrophoneOpen(const DictationSession* session) {
    if (!session)
        return false;
    const DictationSession::Phase phase = session->phase();
    return phase == DictationSession::Phase::connecting || phase == DictationSession::Phase::recording ||
           session->hasRunningTail();
}

} // namespace zv
