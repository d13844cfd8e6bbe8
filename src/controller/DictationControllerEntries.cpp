// What the menus, the dictation devices, the settings and agent mode reach of the controller: each
// entry hands the call to the part that owns its concern, so nothing outside holds a part.

#include "controller/DictationController.h"

#include "controller/DictationDelivery.h"
#include "controller/LiveDictationDriver.h"
#include "fields/FieldTextAccessor.h"

namespace zv {

void DictationController::toggleDictation() {
    admission().toggle();
}

void DictationController::toggleFieldAnchor() {
    anchoring().toggleFieldAnchor();
}

void DictationController::focusFieldAnchorCommand() {
    anchoring().focusFieldAnchorCommand();
}

void DictationController::releaseFieldAnchorForUser() {
    anchoring().releaseFieldAnchor(AnchorReleaseReason::user, true);
}

void DictationController::deviceRecordPressed(std::optional<DictationDeviceProduct> product,
                                              RejectCallback answer) {
    admission().deviceRecordPressed(product, std::move(answer));
}

bool DictationController::deviceAssistantPressed(std::optional<DictationDeviceProduct> product,
                                                 RejectCallback answer) {
    return admission().deviceAssistantPressed(product, std::move(answer));
}

void DictationController::fieldStepFromDevice(bool forward,
                                              std::function<void(TelemetryEvent::DeviceRejection)> answer) {
    anchoring().fieldStepFromDevice(forward, std::move(answer));
}

void DictationController::toggleFieldAnchorFromDevice(
    std::function<void(TelemetryEvent::DeviceRejection)> answer) {
    anchoring().toggleFieldAnchorFromDevice(std::move(answer));
}

void DictationController::focusFieldAnchorFromDevice(
    std::function<void(TelemetryEvent::DeviceRejection)> answer) {
    anchoring().focusFieldAnchorFromDevice(std::move(answer));
}

std::optional<FieldAnchoring::ChromeExtensionState> DictationController::chromeExtensionState() const {
    return anchoring().chromeExtensionState();
}

std::optional<FieldAnchoring::SafariExtensionState> DictationController::safariExtensionState() const {
    return anchoring().safariExtensionState();
}

void DictationController::refreshSafariExtensionState() {
    anchoring().refreshSafariExtensionState();
}

void DictationController::openSafariExtensionSettings() {
    anchoring().openSafariExtensionSettings();
}

void DictationController::setBrowserBridgeRunning(bool running) {
    anchoring().setBridgeRunning(running);
}

BrowserBridge::EventHandler DictationController::browserBridgeEventHandler() {
    return anchoring().browserBridgeEventHandler();
}

void DictationController::installResultCallbacks(DictationSession& session) {
    results().installResultCallbacks(session);
}

void DictationController::installTextModuleCallbacks(TextModuleStarter& starter) {
    results().installTextModuleCallbacks(starter);
}

AssistantCallbacks DictationController::makeAssistantCallbacks() {
    return results().makeAssistantCallbacks();
}

AnswerInsertResult DictationController::insertAnswer(const QString& text, std::function<void()> lateFailure) {
    return results().insertAnswer(text, std::move(lateFailure));
}

void DictationController::answerStopTargetsFromCurrentDictation(FieldTextAccessor* fieldAccess) {
    const QPointer<DictationController> self(this);
    DictationDelivery::Hooks& hooks = delivery().hooks();
    hooks.collectionStopApp = [self]() -> std::optional<RunningApplication> {
        return self ? self->current().collectionStopApplication : std::nullopt;
    };
    hooks.styleStopApp = [self]() -> std::optional<RunningApplication> {
        return self ? self->current().styleStopApplication : std::nullopt;
    };
    hooks.styleStopTargetState = [self] { return self ? self->emailStopAppState() : 0; };
    hooks.noteCollectionTargetDrift = [self] {
        if (self)
            self->delivery().noteCollectionDrift();
    };
    hooks.clickInsert = [self, fieldAccess](const QString& text, bool rich,
                                            std::optional<TargetApplication> app,
                                            std::function<void(std::optional<TextInserter::Outcome>)> done) {
        if (!self || !fieldAccess) {
            if (done)
                done(std::nullopt);
            return;
        }
        std::optional<RunningApplication> stored;
        if (app)
            stored = fieldAccess->workspace().runningApplication(app->pid);
        self->delivery().insertAfterClick(text, rich, std::move(stored), std::move(done));
    };
}

void DictationController::runEditCommandsThroughDelivery() {
    using Held = HeldCommandResult;
    const QPointer<DictationController> self(this);
    delivery().hooks().postCommandRefusal = [self](const QString& title, const std::optional<QString>& detail,
                                                   int) {
        if (self)
            self->liveDriver().postCommandRefusalNotice(title, detail);
    };
    results().setEditCommandRunner([self](const EditCommandRequest& request, std::function<void(int)> done) {
        if (!self)
            return done(1);
        self->delivery().runHeldCommand(request.action, request.arguments, [done](Held result) {
            done(result == Held::executed ? 0 : result == Held::refused ? 1 : 2);
        });
    });
}

bool DictationController::agentCaptureCanStart() const {
    return agentCapture().canStart();
}

void DictationController::beginAgentCapture(AgentVoiceCapture::Request request, bool wirelessOutputOpen,
                                            bool listeningRound) {
    AgentVoiceCapture& capture = agentCapture();
    capture.request(std::move(request));
    capture.setWirelessOutputOpen(wirelessOutputOpen);
    sounds().setListeningRound(listeningRound);
    admission().beginAgentCapture();
}

bool DictationController::agentCapturePending() const {
    return agentCapture().hasPending();
}

void DictationController::stopAgentCapture() {
    agentCapture().stop();
}

void DictationController::dropPendingAgentCapture() {
    agentCapture().dropPending();
}

void DictationController::withdrawPendingAgentCapture() {
    agentCapture().withdrawPending();
}

bool DictationController::hideAgentCaptureForPrompt() {
    return agentCapture().hideForPrompt();
}

void DictationController::resumeAgentCaptureAfterPrompt(std::function<void()> done) {
    agentCapture().resumeAfterPrompt(std::move(done));
}

void DictationController::onAgentCaptureFirstFrame(std::function<void()> callback) {
    agentCapture().onFirstFrame(std::move(callback));
}

void DictationController::onAgentCaptureFailure(std::function<void()> callback) {
    agentCapture().onFailure(std::move(callback));
}

bool DictationController::agentCaptureDisplaced() const {
    return agentCapture().wasDisplaced();
}

bool DictationController::agentCaptureListeningRound() const {
    return sounds().listeningRound();
}

bool DictationController::agentCaptureWirelessOutputOpen() const {
    return agentCapture().wirelessOutputOpen();
}

} // namespace zv
