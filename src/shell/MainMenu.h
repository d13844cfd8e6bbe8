#pragma once
// The main window's menu bar: a model of menus and items that the window shows, the application's
// own commands in it, and the pruner that keeps it down to the application, Edit and Window menus.

#include "models/Notification.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class UpdaterController;

class AppDelegate;
class AppRouter;

struct MainMenu;

enum MenuModifier : int { Shift = 1, Control = 2, Option = 4, Command = 8, Function = 16 };

// What a command item does when it is chosen.
class MainMenuCommand {
public:
    virtual ~MainMenuCommand() = default;
    virtual void perform() = 0;
};

// One item of a menu; items are compared by identity (the same shared object).
struct MainMenuItem {
    QString title;
    QString action; // the selector's name, e.g. "copy:"; empty for a submenu holder
    QString keyEquivalent;
    int modifiers = 0;
    bool separator = false;
    bool hidden = false;
    std::shared_ptr<MainMenu> submenu;
    // None: the item does its standard `action`, or nothing.
    std::shared_ptr<MainMenuCommand> command;
};
using MainMenuItemPtr = std::shared_ptr<MainMenuItem>;

struct MainMenu {
    QString title;
    std::vector<MainMenuItemPtr> items;
};

// The menu bar of the main window. Changes made through it are reported, as the platform reports
// added and changed items.
class MainMenuBar : public QObject {
    Q_OBJECT

public:
    std::shared_ptr<MainMenu> menu = std::make_shared<MainMenu>();
    std::shared_ptr<MainMenu> windowMenu;

    void addItem(MainMenu& target, MainMenuItemPtr item);
    void insertItem(MainMenu& target, std::size_t index, MainMenuItemPtr item);
    void removeItem(MainMenu& target, const MainMenuItemPtr& item);
    void setHidden(MainMenuItem& item, bool hidden);

Q_SIGNALS:
    void didAddItem();
    void didChangeItem();
};

// Keeps the menu bar down to the application menu, the Edit menu (without its delete items) and
// the Window menu, reduced to minimize and close, then bring-all-to-front, full screen and hide.
class AppMainMenuPruner {
public:
    explicit AppMainMenuPruner(MainMenuBar& bar);
    ~AppMainMenuPruner();

    // Observes the bar's changes (once) and refreshes.
    void install();
    // Queues one pruning pass on the main queue unless one is queued or running.
    void refresh();
    void prune();
    int passes() const { return passes_; }

    static std::shared_ptr<MainMenu> findEditMenu(const MainMenu& bar);
    static MainMenuItemPtr findItem(const MainMenu& menu, const std::optional<QString>& action,
                                    const std::optional<QString>& key, int modifiers);

private:
    void hideDeleteItems(MainMenu& edit);
    void arrangeWindowMenu(MainMenu& window);

    QPointer<MainMenuBar> bar_;
    std::unique_ptr<QObject> observers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool pruneScheduled_ = false;
    bool pruneRunning_ = false;
    int passes_ = 0;
};

// The main window's menu bar: the application, Edit and Window menus with the standard editing
// commands (they act on the focused text item of the window) and the window commands.
void buildStandardMainMenus(MainMenuBar& bar);

// The results of an update check started from the main menu.
struct AppMenuCheckResult {
    enum class Kind { foundDownloading, failed, upToDate, alreadyInProgress, updateReady };
    Kind kind = Kind::upToDate;
    std::optional<QString> version; // foundDownloading
    QString message;                // failed
};

// Starts the main menu's update check; completes with its result.
class AppMenuUpdateCheck {
public:
    // Runs once with the check's result.
    using Done = std::function<void(AppMenuCheckResult)>;

    virtual ~AppMenuUpdateCheck() = default;
    virtual void checkFromAppMenu(Done done) = 0;
};

// The main menu's update check on the update controller while it lives; without one the check fails.
class UpdaterMenuCheck final : public AppMenuUpdateCheck {
public:
    explicit UpdaterMenuCheck(UpdaterController* updater);
    void checkFromAppMenu(Done done) override;

private:
    QPointer<UpdaterController> updater_;
};

// The application's own main-menu commands. The window commands are requests its listeners carry
// out; a command nobody listens to when the items are installed gets an item that does nothing.
class AppMainMenuCommands : public QObject {
    Q_OBJECT

public:
    explicit AppMainMenuCommands(AppMenuUpdateCheck& updateCheck);

    QPointer<AppRouter> router;
    QPointer<AppDelegate> appDelegate;
    QString appDisplayName = QStringLiteral("ZelvanVoice");

    // Adds the commands to the bar: the application menu's about, settings and update-check items
    // and its quit item, and the window commands after the Window menu's own items.
    void installInto(MainMenuBar& bar);

    void openSettings();
    void checkForUpdatesFromMenu();
    void handleCheckResult(const AppMenuCheckResult& result);

Q_SIGNALS:
    void aboutPanelRequested();
    void terminateRequested();
    // The key window's close and full-screen commands; nothing happens without a key window.
    void closeKeyWindowRequested();
    void toggleFullScreenOfKeyWindowRequested();
    void hideApplicationRequested();
    // An update check's answer as a notice for the notice manager.
    void noticeReported(const NotificationEvent& notice);

private:
    // A command that runs `step` while these commands live.
    std::shared_ptr<MainMenuCommand> commandFor(void (AppMainMenuCommands::*step)());
    // The same for a request: none when nobody listens to it.
    std::shared_ptr<MainMenuCommand> requester(void (AppMainMenuCommands::*signal)());

    AppMenuUpdateCheck& updateCheck_;
};

} // namespace zv
