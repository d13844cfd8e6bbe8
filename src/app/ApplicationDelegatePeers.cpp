#include "app/ApplicationDelegatePeers.h"

#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "app/Log.h"
#include "controller/DictationController.h"
#include "diagnostics/HangProbe.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/ZVDiag.h"
#include "notices/NativeNotificationEscalator.h"
#include "shell/AppDelegate.h"
#include "shell/MainMenu.h"
#include "shell/UpdaterController.h"
#include "stores/SessionStore.h"

#include <QQuickWindow>

#include <utility>

namespace zv {

void ApplicationDelegateDiagnostics::log(const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(DiagCategory::app, event, fields);
}

void ApplicationDelegateDiagnostics::record(const TelemetryEvent& event, std::function<void()> stored) {
    if (services_.diag)
        services_.diag->record(event, std::nullopt, std::move(stored));
}

void ApplicationDelegateDiagnostics::count(TelemetryCounter counter) {
    if (services_.diag)
        services_.diag->count(counter);
}

void ApplicationDelegateDiagnostics::startHangProbe() {
    if (services_.hangProbe)
        services_.hangProbe->startIfEnabled();
}

void ApplicationDelegateDiagnostics::wipeLogs() {
    if (services_.diag)
        services_.diag->clear();
}

bool ApplicationDelegateDiagnostics::wipeTelemetryBuffer() {
    const std::shared_ptr<TelemetryBuffer> buffer = services_.buffer.lock();
    return buffer && buffer->wipe();
}

std::optional<QString> ApplicationDelegateDiagnostics::storedSessionToken() const {
    if (services_.session && services_.session->session())
        return services_.session->session()->token;
    return std::nullopt;
}

void ApplicationDelegateDiagnostics::flushTelemetry(std::optional<QString> token) {
    if (services_.uploader)
        services_.uploader->flush(std::move(token));
}

void ApplicationDelegateProgram::takeOverOlderInstances() {
    // The older copies were replaced before start-up (the single-instance step of main), so the
    // delegate finds nothing left to take over.
}

void ApplicationDelegateProgram::moveToApplicationsIfNeeded() {
    // A Linux installation has no applications folder to move into: the program stays where the
    // package manager put it.
    if (!std::exchange(movingReported_, true))
        qCInfo(lcApp) << "Verschieben in den Programme-Ordner entfällt unter Linux.";
}

void ApplicationDelegateProgram::openOwnBundle() {
    // Without a main window there is nothing a second start could bring up here.
    if (!std::exchange(reopenReported_, true))
        qCInfo(lcApp) << "Neustart mit Aktivierung ohne Hauptfenster nicht verfügbar.";
}

void ApplicationDelegateProgram::installMainMenuPruner() {
    if (pruner_)
        pruner_->install();
}

void ApplicationDelegateProgram::refreshMainMenuPruner() {
    if (pruner_)
        pruner_->refresh();
}

bool ApplicationDelegateProgram::allowsUpdateTermination() const {
    return !bound_ || !updater_ || updater_->allowsTermination();
}

void ApplicationDelegateProgram::bindUpdater(QPointer<UpdaterController> updater) {
    updater_ = std::move(updater);
    bound_ = true;
}

ApplicationDelegateAgentNotices::ApplicationDelegateAgentNotices(NativeNotificationEscalator* escalator,
                                                                 AgentLoopManager* loop)
    : escalator_(escalator), loop_(loop) {}

bool ApplicationDelegateAgentNotices::setOnOpen(std::function<void()> onOpen) {
    if (!escalator_)
        return false;
    escalator_->setOnOpen(std::move(onOpen));
    return escalator_->takePendingOpen();
}

void ApplicationDelegateAgentNotices::setAgentItemHandler(std::function<void(QUuid)> handler) {
    if (escalator_)
        escalator_->setOnOpenAgentItem(std::move(handler));
}

void ApplicationDelegateAgentNotices::agentLoopAttachAndStart() {
    if (!loop_)
        return;
    loop_->eskalationAnbinden(escalator_);
    loop_->inBetriebNehmen();
}

void ApplicationDelegateAgentNotices::agentLoopOpenPanel(QUuid item) {
    if (loop_)
        loop_->panelOeffnen(item);
}

void ApplicationDelegateAgentNotices::agentLoopShutdown() {
    if (loop_)
        loop_->herunterfahren();
}

bool ApplicationDelegateWindows::openMainWindow() {
    if (!app_.showMainWindow())
        return true;
    QQuickWindow* window = app_.mainWindow();
    if (window && !subscription_) {
        subscription_ = std::make_unique<QObject>();
        QObject::connect(window, &QWindow::visibleChanged, subscription_.get(),
                         [delegate = delegate_](bool visible) {
                             if (!delegate)
                                 return;
                             delegate->setWindowVisible(visible);
                             delegate->applyActivationPolicy(false);
                         });
    }
    return true;
}

void ApplicationDelegateWindows::openQuickDictionary() {
    if (controller_ && controller_->isIdle() && controller_->current().enabled)
        controller_->seams().forms->showQuickDictionary();
}

void ApplicationDelegateWindows::openFeedback() {
    if (controller_ && controller_->isIdle())
        controller_->seams().forms->showFeedback(FeedbackContext::Menu);
}

} // namespace zv
