#pragma once
// How the status menu, the dictation devices and the update gates reach the dictation pipeline:
// the menu's dictation and field-anchor rows, every button of the dictation devices, and what the
// gates read of the dictation before an install. Each entry holds the
// controller weakly: a command or press after the controller went does nothing (a press is
// answered as refused for a signed-out user).

#include "shell/StatusMenu.h"
#include "shell/UpdateGates.h"

#include <QPointer>

#include <memory>

namespace zv {

class AgentLoopManager;
class AgentVorleser;
class DictationPipeline;
class DictationDeviceController;
class HistoryStore;
class SessionStore;

// The status menu's commands on `controller`.
class StatusMenuDictationCommands final : public DictationPipelineCommands {
public:
    explicit StatusMenuDictationCommands(DictationPipeline* controller);

    void toggle() override;
    void toggleFieldAnchor() override;
    void focusFieldAnchorCommand() override;
    void releaseFieldAnchor() override;
    void insertText(const QString& text, bool markup) override;
    std::optional<QString> fieldAnchorLabel() const override;
    std::optional<DictationSession::Phase> processingPhase() const override;

private:
    QPointer<DictationPipeline> controller_;
};

// What the update gates read: the dictation session, the controller's own busy answers, the
// session store's redemption, the history's writes, agent mode's open work and the reader-aloud,
// each while it lives.
class DictationUpdateGateInputs final : public UpdateGateInputs {
public:
    struct Agent {
        AgentLoopManager* loop = nullptr;
        AgentVorleser* reader = nullptr;
    };
    DictationUpdateGateInputs(std::weak_ptr<DictationSession> dictation, DictationPipeline* controller,
                              SessionStore* sessions, HistoryStore* history, Agent agent);

    std::optional<DictationSession::Phase> dictationPhase() const override;
    std::optional<int> pendingRecordingClosures() const override;
    bool controllerAlive() const override;
    std::optional<bool> hasPendingHistoryOrDelivery() const override;
    std::optional<bool> hasUnfinishedWork() const override;
    std::optional<bool> blocksAutomaticInstall() const override;
    std::optional<bool> isRedeeming() const override;
    std::optional<bool> historyHasPendingWork() const override;
    // The agent loop has work in hand; false once it is gone.
    bool hasOpenAgentWork() const override;
    // The reader-aloud plays a voice stream or speaks with the system voice; false once it is gone.
    bool readAloudActive() const override;

private:
    std::weak_ptr<DictationSession> dictation_;
    QPointer<DictationPipeline> controller_;
    QPointer<SessionStore> sessions_;
    QPointer<HistoryStore> history_;
    QPointer<AgentLoopManager> agentLoop_;
    QPointer<AgentVorleser> reader_;
};

// The devices' presses go to `controller`'s entries.
void connectDictationDevices(DictationDeviceController& devices, DictationPipeline* controller);

} // namespace zv
