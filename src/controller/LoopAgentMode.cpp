#include "controller/LoopAgentMode.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentPanelActions.h"
#include "controller/DictationPipeline.h"

namespace zv {

LoopAgentMode::LoopAgentMode(AgentLoopManager* loop, AgentPanelAnschluss* panel)
    : loop_(loop), panel_(panel) {}

bool LoopAgentMode::active() const {
    return loop_ && loop_->eingangAktiv();
}

bool LoopAgentMode::panelTakesSpeechKey() {
    return loop_ && panel_ && panel_->sprechtasteUebernehmen();
}

void LoopAgentMode::openPanel() {
    if (loop_)
        loop_->panelActions().panelPerTaste();
}

void LoopAgentMode::flushPendingCapture() {
    if (controller_)
        controller_->dropPendingAgentCapture();
}

} // namespace zv
