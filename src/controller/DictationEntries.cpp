#include "controller/DictationEntries.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "controller/DictationPipeline.h"
#include "devices/DictationDeviceController.h"
#include "history/HistoryStore.h"
#include "stores/SessionStore.h"

#include <QPointer>

namespace zv {

StatusMenuDictationCommands::StatusMenuDictationCommands(DictationPipeline* controller)
    : controller_(controller) {}

void StatusMenuDictationCommands::toggle() {
    if (controller_)
        controller_->toggleDictation();
}

void StatusMenuDictationCommands::toggleFieldAnchor() {
    if (controller_)
        controller_->toggleFieldAnchor();
}

void StatusMenuDictationCommands::focusFieldAnchorCommand() {
    if (controller_)
        controller_->focusFieldAnchorCommand();
}

void StatusMenuDictationCommands::releaseFieldAnchor() {
    if (controller_)
        controller_->releaseFieldAnchorForUser();
}

void StatusMenuDictationCommands::insertText(const QString& text, bool markup) {
    if (controller_)
        controller_->insertText(text, markup);
}

std::optional<QString> StatusMenuDictationCommands::fieldAnchorLabel() const {
    if (!controller_ || !controller_->hasFieldAnchor())
        return std::nullopt;
    return controller_->anchoredFieldLabel();
}

std::optional<DictationSession::Phase> StatusMenuDictationCommands::processingPhase() const {
    if (!controller_ || !controller_->published().processing())
        return std::nullopt;
    return controller_->phase();
}

DictationUpdateGateInputs::DictationUpdateGateInputs(std::weak_ptr<DictationSession> dictation,
                                                     DictationPipeline* controller, SessionStore* sessions,
                                                     HistoryStore* history, Agent agent)
    : dictation_(std::move(dictation)), controller_(controller), sessions_(sessions), history_(history),
      agentLoop_(agent.loop), reader_(agent.reader) {}

std::optional<DictationSession::Phase> DictationUpdateGateInputs::dictationPhase() const {
    if (const auto live = dictation_.lock())
        return controller_ ? controller_->phase() : live->phase();
    return std::nullopt;
}

std::optional<int> DictationUpdateGateInputs::pendingRecordingClosures() const {
    if (const auto live = dictation_.lock())
        return live->pendingRecordingClosures();
    return std::nullopt;
}

bool DictationUpdateGateInputs::controllerAlive() const {
    return !controller_.isNull();
}

std::optional<bool> DictationUpdateGateInputs::hasPendingHistoryOrDelivery() const {
    return controller_ ? std::optional(controller_->hasPendingHistoryOrDelivery()) : std::nullopt;
}

std::optional<bool> DictationUpdateGateInputs::hasUnfinishedWork() const {
    return controller_ ? std::optional(controller_->hasUnfinishedWork()) : std::nullopt;
}

std::optional<bool> DictationUpdateGateInputs::blocksAutomaticInstall() const {
    return controller_ ? std::optional(controller_->isBusyForAutomaticUpdate()) : std::nullopt;
}

std::optional<bool> DictationUpdateGateInputs::isRedeeming() const {
    return sessions_ ? std::optional(sessions_->isRedeeming()) : std::nullopt;
}

std::optional<bool> DictationUpdateGateInputs::historyHasPendingWork() const {
    return history_ ? std::optional(history_->hasPendingWork()) : std::nullopt;
}

bool DictationUpdateGateInputs::hasOpenAgentWork() const {
    return agentLoop_ && agentLoop_->agentBeschaeftigt();
}

bool DictationUpdateGateInputs::readAloudActive() const {
    return reader_ && reader_->liest();
}

void connectDictationDevices(DictationDeviceController& devices, DictationPipeline* target) {
    const QPointer<DictationPipeline> controller(target);
    DictationDeviceController* device = &devices;
    QObject::connect(&devices, &DictationDeviceController::recordPressed, &devices,
                     [controller](std::optional<DictationDeviceProduct> product,
                                  DictationDeviceController::PressCompletion answer) {
                         if (controller)
                             controller->deviceRecordPressed(product, std::move(answer));
                         else if (answer)
                             answer(TelemetryEvent::DeviceRejection::signedOut);
                     });
    if (target) {
        QObject::connect(&devices, &DictationDeviceController::released, target, [controller] {
            if (controller)
                controller->handleHoldKeyRelease(false);
        });
        QObject::connect(&devices, &DictationDeviceController::stopPressed, target, [controller] {
            if (controller)
                controller->handleHoldKeyRelease(false);
        });
    }
    QObject::connect(&devices, &DictationDeviceController::assistantPressed, &devices,
                     [controller, device](std::optional<DictationDeviceProduct> product,
                                          DictationDeviceController::RejectCompletion answer) {
                         if (!controller) {
                             if (answer)
                                 answer(TelemetryEvent::DeviceRejection::signedOut);
                             return;
                         }
                         DictationPipeline::RejectCallback forward =
                             [answer](std::optional<TelemetryEvent::DeviceRejection> why) {
                                 if (why && answer)
                                     answer(*why);
                             };
                         if (controller->deviceAssistantPressed(product, std::move(forward)))
                             device->releaseTakenOverByAssistant();
                     });
    QObject::connect(&devices, &DictationDeviceController::nextFieldPressed, &devices,
                     [controller](DictationDeviceController::RejectCompletion answer) {
                         if (controller)
                             controller->fieldStepFromDevice(true, std::move(answer));
                     });
    QObject::connect(&devices, &DictationDeviceController::previousFieldPressed, &devices,
                     [controller](DictationDeviceController::RejectCompletion answer) {
                         if (controller)
                             controller->fieldStepFromDevice(false, std::move(answer));
                     });
    QObject::connect(&devices, &DictationDeviceController::anchorTogglePressed, &devices,
                     [controller](DictationDeviceController::RejectCompletion answer) {
                         if (controller)
                             controller->toggleFieldAnchorFromDevice(std::move(answer));
                     });
    QObject::connect(&devices, &DictationDeviceController::anchorFocusPressed, &devices,
                     [controller](DictationDeviceController::RejectCompletion answer) {
                         if (controller)
                             controller->focusFieldAnchorFromDevice(std::move(answer));
                     });
}

} // namespace zv
