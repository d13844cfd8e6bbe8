#pragma once
// The application's delegate: the launch steps before and after the event loop starts, the
// application's presence in the task bar and the status area, bringing the main window up, clicks
// on desktop notifications, the end of a session, and the answers to the termination questions.

#include "base/Clock.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "platform/activation/Activation.h"
#include "shell/AppDelegatePeers.h"
#include "shell/StatusMenu.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class StatusItem;
class UserDefaults;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The launch steps of other subsystems, the diagnostics and the platform the delegate calls.
    // Each seam that is not set is skipped.
    struct Dependencies {
        UserDefaults* defaults = nullptr;
        StatusItem* statusItem = nullptr;
        Activation* activation = nullptr;
        // The status item's image (a resource path) and its drawn size; an empty size stands for a
        // missing image.
        QString menuBarIconPath;
        QSize menuBarIconAsset;
    };

    // The peers, every one required; whoever hands them over keeps them alive longer than the
    // delegate.
    struct Peers {
        DelegateDiagnostics& diagnostics;
        DelegateProgram& program;
        DelegateAgentNotices& agentNotices;
        DelegateWindows& windows;
    };

    static constexpr Duration kPolicyRetryDelay = std::chrono::milliseconds(300);
    static constexpr Duration kSyntheticReopenSpacing = std::chrono::seconds(1);

    AppDelegate(Dependencies deps, Peers peers);
    ~AppDelegate() override;

    // ---- The peers ----
    DelegateDiagnostics& diagnostics() const { return diagnostics_; }
    DelegateProgram& program() const { return *program_; }
    DelegateAgentNotices& agentNotices() const { return agentNotices_; }
    DelegateWindows& windows() const { return windows_; }
    // Replaces the program's peer; it outlives the delegate.
    void setProgram(DelegateProgram& program) { program_ = &program; }

    // ---- Set by the root view, the status menu and the bootstrap ----
    // The updater's launch gate holds the main window back.
    bool launchGateActive() const { return launchGateActive_; }
    void setLaunchGateActive(bool active) { launchGateActive_ = active; }
    // The main window is on screen.
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible) { windowVisible_ = visible; }
    // The status menu is open and the program shows in the task bar only for it.
    bool statusMenuTransient() const { return statusMenuTransient_; }
    void setStatusMenuTransient(bool transient) { statusMenuTransient_ = transient; }

    bool launchFinished() const { return launchFinished_; }
    // Work that must run after the finish-launching steps; runs at once when they already ran,
    // else once on `launchFinishedNow`, in the order it was handed over.
    template <typename Work> void runAfterLaunch(Work work) {
        if (launchFinished_)
            work();
        else
            QObject::connect(this, &AppDelegate::launchFinishedNow, this, std::move(work),
                             Qt::SingleShotConnection);
    }
    MenuBarController* menuController() const { return menuController_; }

    // ---- The application's life cycle ----
    void willFinishLaunching();
    void finishLaunching();
    void didBecomeActive();
    // True: terminate now; false: cancel.
    bool shouldTerminate();
    bool shouldTerminateAfterLastWindowClosed() const;
    void willTerminate();

    // ---- Operations used by the menus, the bootstrap and the views ----
    void showMainWindow();
    void applyActivationPolicy(bool isRetry);
    void installStatusItem();
    void reconcileDockIconSetting();
    void setMenuController(MenuBarController* controller);
    bool menuBarIconVisibleSetting() const;
    bool keepsRunningWithoutWindows() const;
    StatusItem* statusItem() const { return deps_.statusItem; }
    Activation* activation() const { return deps_.activation; }

    void handleAuthCleared(const QVariantMap& userInfo);
    void handleShowMainWindowRequest();
    void handleDictationNoticeClick();
    void handleAgentNoticeClick(QUuid item);

    // The drawn size of the status item's image: 16 points high, the width scaled to match and
    // rounded; 21 wide when the asset has no height.
    static QSize menuBarIconSize(QSize asset);

Q_SIGNALS:
    // The finish-launching steps ran; the work handed to `runAfterLaunch` runs on it.
    void launchFinishedNow();

private:
    void reopenOwnBundle();
    void log(const QString& event, const DiagFields& fields = {});

    Dependencies deps_;
    DelegateDiagnostics& diagnostics_;
    DelegateProgram* program_;
    DelegateAgentNotices& agentNotices_;
    DelegateWindows& windows_;
    bool launchGateActive_ = false;
    bool windowVisible_ = false;
    bool statusMenuTransient_ = false;
    bool launchFinished_ = false;
    std::optional<std::uint64_t> authClearObserver_;
    bool statusItemCreated_ = false;
    QPointer<MenuBarController> menuController_;
    Duration lastSyntheticReopen_{0};
};

} // namespace zv
