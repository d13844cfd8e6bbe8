#pragma once
// The application delegate's peers as the application object implements them with its own
// services: the diagnostics and telemetry, the program (main-menu pruner and updater), the
// notification clicks and the agent loop, and the main window and the status menu's panels. Each
// holds its services weakly where they may go first and answers as the unavailable peer then.

#include "shell/AppDelegatePeers.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace zv {

class AgentLoopManager;
class AppDelegate;
class AppMainMenuPruner;
class Application;
class DictationController;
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
    void record(const TelemetryEvent& event, std::function<void()> stored) override;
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

    void takeOverOlderInstances() override;
    // Linux has no applications folder and no reopening of a bundle: each says so once.
    void moveToApplicationsIfNeeded() override;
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
    bool movingReported_ = false;
    bool reopenReported_ = false;
};

class ApplicationDelegateAgentNotices final : public DelegateAgentNotices {
public:
    ApplicationDelegateAgentNotices(NativeNotificationEscalator* escalator, AgentLoopManager* loop);

    bool setOnOpen(std::function<void()> onOpen) override;
    void setAgentItemHandler(std::function<void(QUuid)> handler) override;
    void agentLoopAttachAndStart() override;
    void agentLoopOpenPanel(QUuid item) override;
    void agentLoopShutdown() override;

private:
    QPointer<NativeNotificationEscalator> escalator_;
    QPointer<AgentLoopManager> loop_;
};

class ApplicationDelegateWindows final : public DelegateWindows {
public:
    explicit ApplicationDelegateWindows(Application& app) : app_(app) {}

    // Shows the main window; from its first appearance on, the window reports its own visibility
    // to the delegate, and the presence in the task bar follows it.
    bool openMainWindow() override;
    // Only while no dictation runs (the quick dictionary also only while dictation is enabled),
    // and only through the panels the controller has; nothing before the controller is bound.
    void openQuickDictionary() override;
    void openFeedback() override;
    void bindDelegate(QPointer<AppDelegate> delegate) { delegate_ = std::move(delegate); }
    void bindController(QPointer<DictationController> controller) { controller_ = std::move(controller); }

private:
    Application& app_;
    QPointer<AppDelegate> delegate_;
    QPointer<DictationController> controller_;
    std::unique_ptr<QObject> subscription_;
};

// The four, as the application object owns them; they outlive the delegate.
struct ApplicationDelegatePeers {
    ApplicationDelegateDiagnostics diagnostics;
    ApplicationDelegateProgram program;
    ApplicationDelegateAgentNotices agentNotices;
    ApplicationDelegateWindows windows;
};

} // namespace zv
