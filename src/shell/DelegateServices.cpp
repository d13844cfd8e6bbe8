#include "shell/DelegateServices.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentPanelActions.h"
#include "diagnostics/HangProbe.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/ZVDiag.h"
#include "notices/NativeNotificationEscalator.h"
#include "shell/AppDelegate.h"
#include "shell/MainMenu.h"
#include "shell/UpdaterController.h"
#include "stores/SessionStore.h"

#include <QLoggingCategory>

#include <utility>

namespace zv {

Q_LOGGING_CATEGORY(lcDelegateServices, "at.qelto.zelvan.zodi.App")

void ApplicationDelegateDiagnostics::log(const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(DiagCategory::app, event, fields);
}

void ApplicationDelegateDiagnostics::record(const TelemetryEvent& event, Stored stored) {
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

void ApplicationDelegateProgram::takeOverOlderInstances() {}

void ApplicationDelegateProgram::moveToApplicationsIfNeeded() {}

void ApplicationDelegateProgram::openOwnBundle() {
    if (!std::exchange(reopenReported_, true))
        qCInfo(lcDelegateServices) << "Neustart mit Aktivierung ohne Hauptfenster nicht verfügbar.";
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

bool ApplicationDelegateAgentNotices::deliverDictationNoticeClicks(AppDelegate& delegate) {
    if (!escalator_)
        return false;
    QObject::connect(escalator_, &NativeNotificationEscalator::openRequested, &delegate,
                     &AppDelegate::handleDictationNoticeClick);
    escalator_->deliverNoticeClicks();
    return escalator_->takePendingOpen();
}

void ApplicationDelegateAgentNotices::deliverAgentNoticeClicks(AppDelegate& delegate) {
    if (!escalator_)
        return;
    QObject::connect(escalator_, &NativeNotificationEscalator::agentItemOpenRequested, &delegate,
                     &AppDelegate::handleAgentNoticeClick);
    escalator_->deliverAgentItemClicks();
    if (const std::optional<QUuid> waiting = escalator_->takePendingAgentItem())
        delegate.handleAgentNoticeClick(*waiting);
}

void ApplicationDelegateAgentNotices::agentLoopAttachAndStart() {
    if (!loop_)
        return;
    if (escalator_) {
        QObject::connect(loop_, &AgentLoopManager::benachrichtigungenGebraucht, escalator_,
                         &NativeNotificationEscalator::requestAuthorizationOnce, Qt::UniqueConnection);
        QObject::connect(loop_, &AgentLoopManager::benachrichtigungenZurueckziehen, escalator_,
                         &NativeNotificationEscalator::withdraw, Qt::UniqueConnection);
    }
    loop_->inBetriebNehmen();
}

void ApplicationDelegateAgentNotices::agentLoopOpenPanel(QUuid item) {
    if (loop_)
        loop_->panelActions().panelOeffnen(item);
}

void ApplicationDelegateAgentNotices::agentLoopShutdown() {
    if (loop_)
        loop_->herunterfahren();
}

} // namespace zv
