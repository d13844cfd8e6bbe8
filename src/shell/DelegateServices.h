#pragma once
// The application delegate's peers that the shell answers with the program's services: the
// diagnostics log, the telemetry and the hang probe; the program itself (its main menu and its
// updater); and the desktop notifications' clicks and the agent loop. Each holds its services
// weakly where they may go first and answers as an absent peer then.

#include "shell/AppDelegatePeers.h"

#include <QPointer>

#include <memory>

namespace zv {

class AgentLoopManager;
class AppMainMenuPruner;
class HangProbe;
class NativeNotificationEscalator;
class SessionStore;
class TelemetryBuffer;
class TelemetryUploader;
class UpdaterController;
class ZVDiag;

class ApplicationDelegateDiagnostics final : public DelegateDiagnostics {
public:
    struct Services {
        ZVDiag* diag = nullptr;
        HangProbe* hangProbe = nullptr;
        std::weak_ptr<TelemetryBuffer> buffer;
        QPointer<SessionStore> session;
        TelemetryUploader* uploader = nullptr;
    };
    explicit ApplicationDelegateDiagnostics(Services services) : services_(std::move(services)) {}

    void log(const QString& event, const DiagFields& fields) override;
    void record(const TelemetryEvent& event, Stored stored) override;
    void count(TelemetryCounter counter) override;
    void startHangProbe() override;
    void wipeLogs() override;
    bool wipeTelemetryBuffer() override;
    std::optional<QString> storedSessionToken() const override;
    // An upload still out at quit is given up by the uploader's teardown, so it cannot hold the quit.
    void flushTelemetry(std::optional<QString> token) override;

private:
    Services services_;
};

class ApplicationDelegateProgram final : public DelegateProgram {
public:
    explicit ApplicationDelegateProgram(AppMainMenuPruner* pruner) : pruner_(pruner) {}

    // The take-over of older copies and the move into an applications folder ran in the start-up
    // before the delegate (main), so nothing is left for them here.
    void takeOverOlderInstances() override;
    void moveToApplicationsIfNeeded() override;
    // Reached only when the main window cannot come up; Linux has no bundle to open anew, which is
    // said once.
    void openOwnBundle() override;
    void installMainMenuPruner() override;
    void refreshMainMenuPruner() override;
    // Unbound, or once the updater is gone, nothing holds a termination.
    bool allowsUpdateTermination() const override;
    // The updater's safety gates are installed: it answers the termination question from now on.
    void bindUpdater(QPointer<UpdaterController> updater);
    bool updaterBound() const { return bound_; }

private:
    AppMainMenuPruner* pruner_ = nullptr;
    QPointer<UpdaterController> updater_;
    bool bound_ = false;
    bool reopenReported_ = false;
};

class ApplicationDelegateAgentNotices final : public DelegateAgentNotices {
public:
    ApplicationDelegateAgentNotices(NativeNotificationEscalator* escalator, AgentLoopManager* loop);

    bool deliverDictationNoticeClicks(AppDelegate& delegate) override;
    void deliverAgentNoticeClicks(AppDelegate& delegate) override;
    void agentLoopAttachAndStart() override;
    void agentLoopOpenPanel(QUuid item) override;
    void agentLoopShutdown() override;

private:
    QPointer<NativeNotificationEscalator> escalator_;
    QPointer<AgentLoopManager> loop_;
};

} // namespace zv
