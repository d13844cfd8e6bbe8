#pragma once
// The dictation pipeline's answers the agent voice round's environment reads: whether the
// running agent capture belongs to the voice round, and whether the wireless headset's output is
// already open. Read through this one place so a move of the controller changes only it.

#include <QPointer>

#include <functional>
#include <memory>

namespace zv {

class AgentLoopManager;
class DictationPipeline;

struct AgentRundenSteuerung {
    QPointer<DictationPipeline> controller;
    // False once the controller is gone.
    bool captureHoerrunde() const;
    bool funkAusgabeOffen() const;
};

} // namespace zv
