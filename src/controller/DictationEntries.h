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
// session store's redemption and the history's writes, each while it lives. Agent mode's work
// holds no install back.
class DictationUpdateGateInputs final : public UpdateGateInputs {
public:
    DictationUpdateGateInputs(std::weak_ptr<DictationSession> dictation, DictationPipeline* controller,
                              SessionStore* sessions, HistoryStore* history);

    std::optional<DictationSession::Phase> dictationPhase() const override;
    std::optional<int> pendingRecordingClosures() const override;
    bool controllerAlive() const override;
    std::optional<bool> hasPendingHistoryOrDelivery() const override;
    std::optional<bool> hasUnfinishedWork() const override;
    std::optional<bool> blocksAutomaticInstall() const override;
    std::optional<bool> isRedeeming() const override;
    std::optional<bool> historyHasPendingWork() const override;
    bool hasOpenAgentWork() const override { return false; }
    bool readAloudActive() const override { return false; }

private:
    std::weak_ptr<DictationSession> dictation_;
    QPointer<DictationPipeline> controller_;
    QPointer<SessionStore> sessions_;
    QPointer<HistoryStore> history_;
};

// The devices' presses go to `controller`'s entries.
void connectDictationDevices(DictationDeviceController& devices, DictationPipeline* controller);

} // namespace zv
