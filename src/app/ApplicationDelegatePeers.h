#pragma once
// The application delegate's peers as the application object owns them: the diagnostics, the
// program and the notification clicks from the shell (DelegateServices.h), and here the main
// window and the status menu's panels, which only the application object can bring up.

#include "shell/AppDelegatePeers.h"
#include "shell/DelegateServices.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace zv {

class AppDelegate;
class Application;
class DictationPipeline;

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
    void bindController(QPointer<DictationPipeline> controller) { controller_ = std::move(controller); }

private:
    Application& app_;
    QPointer<AppDelegate> delegate_;
    QPointer<DictationPipeline> controller_;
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
