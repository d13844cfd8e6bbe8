#pragma once
// Stand-ins for the status menu's peers: no field anchor, no agent inbox, and nothing happens
// when a command runs.

#include "shell/StatusMenu.h"
#include "support/AgentLoopState.h"

namespace zv::test {

class IdleDictationCommands final : public DictationPipelineCommands {
public:
    void toggle() override {}
    void toggleFieldAnchor() override {}
    void focusFieldAnchorCommand() override {}
    void releaseFieldAnchor() override {}
    void insertText(const QString&, bool) override {}
    std::optional<QString> fieldAnchorLabel() const override { return std::nullopt; }
    std::optional<DictationSession::Phase> processingPhase() const override { return std::nullopt; }
};

class IdleAgentCommands final : public AgentLoopManagerCommands {
public:
    bool eingangAktiv() const override { return false; }
    int wartendeAnzahl() const override { return 0; }
    bool inboxPausiert() const override { return false; }
    void pauseBeenden() override {}
    void pauseUmschaltenManuell() override {}
    void panelOeffnen() override {}
};

} // namespace zv::test
