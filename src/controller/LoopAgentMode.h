#pragma once
// Agent mode as a dictation asks for it: whether the agent loop takes messages in (its published
// `eingangAktiv`, whose changes the application hands to the agent key), whether its panel takes
// the speech key, opening the panel, and dropping an agent capture that waits for its dictation.

#include "controller/ControllerSeams.h"

#include <QPointer>

namespace zv {

class AgentLoopManager;
class AgentPanelAnschluss;
class DictationPipeline;

class LoopAgentMode final : public AgentModeSeam {
public:
    // `loop` may be none (agent mode is then off); the panel is the loop's and lives while it
    // does. The controller is joined once it exists.
    LoopAgentMode(AgentLoopManager* loop, AgentPanelAnschluss* panel);
    void setController(DictationPipeline* controller) { controller_ = controller; }

    bool active() const override;
    bool panelTakesSpeechKey() override;
    void openPanel() override;
    void flushPendingCapture() override;

private:
    QPointer<AgentLoopManager> loop_;
    AgentPanelAnschluss* panel_;
    QPointer<DictationPipeline> controller_;
};

} // namespace zv
