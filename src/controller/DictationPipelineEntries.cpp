// What the menus, the dictation devices, the settings and agent mode reach of the controller: each
// entry hands the call to the part that owns its concern, so nothing outside holds a part.

#include "controller/DictationPipeline.h"

#include "controller/DictationDelivery.h"
#include "controller/LiveDictationDriver.h"
#include "fields/FieldTextAccessor.h"

namespace zv {

void DictationPipeline::toggleDictation() {
    admission().toggle();
}

void DictationPipeline::toggleFieldAnchor() {
    anchoring().toggleFieldAnchor();
}

void DictationPipeline::focusFieldAnchorCommand() {
    anchoring().focusFieldAnchorCommand();
}

void DictationPipeline::releaseFieldAnchorForUser() {
    anchoring().releaseFieldAnchor(AnchorReleaseReason::user, true);
}

void DictationPipeline::deviceRecordPressed(std::optional<DictationDeviceProduct> product,
                                            RejectCallback answer) {
    admission().deviceRecordPressed(product, std::move(answer));
}

bool DictationPipeline::deviceAssistantPressed(std::optional<DictationDeviceProduct> product,
                                               RejectCallback answer) {
    return admission().deviceAssistantPressed(product, std::move(answer));
}

void DictationPipeline::fieldStepFromDevice(bool forward,
                                            DictationDeviceController::RejectCompletion answer) {
    anchoring().fieldStepFromDevice(forward, std::move(answer));
}

void DictationPipeline::toggleFieldAnchorFromDevice(DictationDeviceController::RejectCompletion answer) {
    anchoring().toggleFieldAnchorFromDevice(std::move(answer));
}

void DictationPipeline::focusFieldAnchorFromDevice(DictationDeviceController::RejectCompletion answer) {
    anchoring().focusFieldAnchorFromDevice(std::move(answer));
}

std::optional<FieldAnchoring::ChromeExtensionState> DictationPipeline::chromeExtensionState() const {
    return anchoring().chromeExtensionState();
}

std::optional<FieldAnchoring::SafariExtensionState> DictationPipeline::safariExtensionState() const {
    return anchoring().safariExtensionState();
}

void DictationPipeline::refreshSafariExtensionState() {
    anchoring().refreshSafariExtensionState();
}

void DictationPipeline::openSafariExtensionSettings() {
    anchoring().openSafariExtensionSettings();
}

void DictationPipeline::setBrowserBridgeRunning(bool running) {
    anchoring().setBridgeRunning(running);
}

std::shared_ptr<BrowserBridgeEvents> DictationPipeline::browserBridgeEvents() {
    return anchoring().browserBridgeEvents();
}

std::shared_ptr<AssistantDictation> DictationPipeline::makeAssistantDictation() {
    return results().makeAssistantDictation();
}

std::shared_ptr<AnswerInserter> DictationPipeline::makeAnswerInserter() {
    return results().makeAnswerInserter();
}

void DictationPipeline::connectAssistant(AssistantSessionController& assistant) {
    results().connectAssistant(assistant);
}

void DictationPipeline::runEditCommandsThroughDelivery() {
    QObject::connect(&delivery(), &DictationDelivery::heldCommandRefused, &liveDriver(),
                     &LiveDictationDriver::postCommandRefusalNotice, Qt::UniqueConnection);
    results().runEditCommandsThroughHeldCommands();
}

void DictationPipeline::ownPanelBecameKey() {
    returnHold().ownPanelBecameKey();
}

bool DictationPipeline::agentCaptureCanStart() const {
    return agentCapture().canStart();
}

void DictationPipeline::beginAgentCapture(AgentVoiceCapture::Request request, bool wirelessOutputOpen,
                                          bool listeningRound) {
    AgentVoiceCapture& capture = agentCapture();
    capture.request(std::move(request));
    capture.setWirelessOutputOpen(wirelessOutputOpen);
    sounds().setListeningRound(listeningRound);
    admission().beginAgentCapture();
}

bool DictationPipeline::agentCapturePending() const {
    return agentCapture().hasPending();
}

void DictationPipeline::stopAgentCapture() {
    agentCapture().stop();
}

void DictationPipeline::dropPendingAgentCapture() {
    agentCapture().dropPending();
}

void DictationPipeline::withdrawPendingAgentCapture() {
    agentCapture().withdrawPending();
}

bool DictationPipeline::hideAgentCaptureForPrompt() {
    return agentCapture().hideForPrompt();
}

void DictationPipeline::resumeAgentCaptureAfterPrompt(std::function<void()> done) {
    agentCapture().resumeAfterPrompt(std::move(done));
}

void DictationPipeline::onAgentCaptureFirstFrame(std::function<void()> callback) {
    agentCapture().onFirstFrame(std::move(callback));
}

void DictationPipeline::onAgentCaptureFailure(std::function<void()> callback) {
    agentCapture().onFailure(std::move(callback));
}

bool DictationPipeline::agentCaptureDisplaced() const {
    return agentCapture().wasDisplaced();
}

} // namespace zv
