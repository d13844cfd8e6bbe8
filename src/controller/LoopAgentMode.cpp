#include "controller/LoopAgentMode.h"

#include "agent/AgentLoopManager.h"
#include "controller/DictationPipeline.h"

namespace zv {

LoopAgentMode::LoopAgentMode(AgentLoopManager* loop) : loop_(loop) {}

bool LoopAgentMode::active() const {
    return loop_ && loop_->eingangAktiv();
}

bool LoopAgentMode::panelTakesSpeechKey() {
    return loop_ && loop_->presenter().sprechtasteUebernehmen();
}

void LoopAgentMode::openPanel() {
    if (loop_)
        loop_->panelPerTaste();
}

void LoopAgentMode::flushPendingCapture() {
    if (controller_)
        controller_->dropPendingAgentCapture();
}

} // namespace zv
