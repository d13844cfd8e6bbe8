#pragma once
// The application's delegate: the launch steps before and after the event loop starts, the
// application's presence in the task bar and the status area, bringing the main window up, clicks
// on desktop notifications, the end of a session, and the answers to the termination questions.

#include "base/Clock.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "platform/activation/Activation.h"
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

        // Diagnostics: a log line of the category app, a telemetry event with the completion that
        // runs once it is stored, a daily counter.
        std::function<void(const QString& event, const DiagFields& fields)> log;
        std::function<void(const TelemetryEvent& event, std::function<void()> stored)> record;
        std::function<void(TelemetryCounter counter)> count;
        std::function<void()> startHangProbe;
        std::function<void()> wipeLogs;
        // False when the telemetry buffer could not be wiped.
        std::function<bool()> wipeTelemetryBuffer;
        // The stored session's token (none when signed out) and an upload with it.
        std::function<std::optional<QString>()> storedSessionToken;
        std::function<void(std::optional<QString> token)> flushTelemetry;

        // The instance registry and the mover: each may end the process.
        std::function<void()> takeOverOlderInstances;
        std::function<void()> moveToApplicationsIfNeeded;
        // The notification escalator: `setOnOpen` installs the dictation-notice click handler and
        // answers whether a click arrived before it (then the handler runs at once);
        // `setAgentItemHandler` installs the agent-notice click handler.
        std::function<bool(std::function<void()> onOpen)> escalatorSetOnOpen;
        std::function<void(std::function<void(QUuid)> handler)> escalatorSetAgentItemHandler;
        // The agent loop manager.
        std::function<void()> agentLoopAttachAndStart;
        std::function<void(QUuid item)> agentLoopOpenPanel;
        std::function<void()> agentLoopShutdown;
        // The main-menu pruner.
        std::function<void()> installMainMenuPruner;
        std::function<void()> refreshMainMenuPruner;
        // Starts this program anew with activation (a second start asks the running one to show
        // its window).
        std::function<void()> openOwnBundle;
    };

    static constexpr Duration kPolicyRetryDelay = std::chrono::milliseconds(300);
    static constexpr Duration kSyntheticReopenSpacing = std::chrono::seconds(1);

    explicit AppDelegate(Dependencies deps);
    ~AppDelegate() override;

    // ---- Set by the root view and the bootstrap ----
    std::function<void()> openMainWindow;
    std::function<void()> openQuickDictionary;
    std::function<void()> openFeedback;
    bool launchGateActive = false;
    std::function<bool()> allowsUpdateTermination;
    bool windowVisible = false;
    bool statusMenuTransient = false;

    bool launchFinished() const { return launchFinished_; }
    // Work that must run after the finish-launching steps; runs at once when they already ran.
    void runAfterLaunch(std::function<void()> work);
    MenuBarController* menuController() const { return menuController_; }

    // ---- The application's life cycle ----
    void willFinishLaunching();
    void finishLaunching();
    void didBecomeActive();
    // The user started the program again (or clicked its launcher); `sender` is the command name
    // of the process that asked, when known. True when handled.
    bool shouldHandleReopen(bool hasVisibleWindows, const std::optional<QString>& sender);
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

private:
    void reopenOwnBundle();
    void log(const QString& event, const DiagFields& fields = {});

    Dependencies deps_;
    bool launchFinished_ = false;
    std::vector<std::function<void()>> launchWaiters_;
    std::optional<std::uint64_t> authClearObserver_;
    bool statusItemCreated_ = false;
    QPointer<MenuBarController> menuController_;
    Duration lastSyntheticReopen_{0};
};

} // namespace zv
