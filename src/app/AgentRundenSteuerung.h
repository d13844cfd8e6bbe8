#pragma once
// The dictation controller's answers the agent voice round's environment reads: whether the
// running agent capture belongs to the voice round, and whether the wireless headset's output is
// already open. Read through this one place so a move of the controller changes only it.

#include <QPointer>

#include <functional>
#include <memory>

namespace zv {

class AgentLoopManager;
class AgentModeSeam;
class DictationController;

struct AgentRundenSteuerung {
    QPointer<DictationController> controller;
    // False once the controller is gone.
    bool captureHoerrunde() const;
    bool funkAusgabeOffen() const;
};

// Agent mode as the controller asks it: whether it is on, its panel's claim on the speech key,
// the agent shortcut and the end of a capture still waiting to start.
std::unique_ptr<AgentModeSeam> makeApplicationAgentMode(AgentLoopManager* loop,
                                                        std::function<DictationController*()> controller);

} // namespace zv
