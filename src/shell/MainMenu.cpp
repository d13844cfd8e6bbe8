#include "shell/MainMenu.h"

#include "foundation/MainQueue.h"
#include "shell/AppDelegate.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>

#include <tuple>

namespace zv {

namespace detail_MainMenu {

constexpr int kModifierMask = Shift | Control | Option | Command | Function;

MainMenuItemPtr command(const QString& title, const QString& key, int modifiers,
                        std::shared_ptr<MainMenuCommand> perform) {
    auto item = std::make_shared<MainMenuItem>();
    item->title = title;
    item->keyEquivalent = key;
    item->modifiers = modifiers;
    item->command = std::move(perform);
    return item;
}

// One of the application's commands; it does nothing once the commands are gone.
class OwnCommand final : public MainMenuCommand {
public:
    OwnCommand(AppMainMenuCommands* owner, void (AppMainMenuCommands::*step)())
        : owner_(owner), step_(step) {}
    void perform() override {
        if (owner_)
            (owner_.data()->*step_)();
    }

private:
    QPointer<AppMainMenuCommands> owner_;
    void (AppMainMenuCommands::*step_)();
};

bool holdsAction(const MainMenu& menu, const QString& action) {
    for (const MainMenuItemPtr& item : menu.items)
        if (item->action == action)
            return true;
    return false;
}

QString tr(const char* text) {
    return QCoreApplication::translate("AppMainMenuCommands", text);
}

} // namespace detail_MainMenu

// ---- The bar ----

void MainMenuBar::addItem(MainMenu& target, MainMenuItemPtr item) {
    target.items.push_back(std::move(item));
    Q_EMIT didAddItem();
}

void MainMenuBar::insertItem(MainMenu& target, std::size_t index, MainMenuItemPtr item) {
    target.items.insert(target.items.begin() + std::ptrdiff_t(std::min(index, target.items.size())),
                        std::move(item));
    Q_EMIT didAddItem();
}

void MainMenuBar::removeItem(MainMenu& target, const MainMenuItemPtr& item) {
    std::erase(target.items, item);
    Q_EMIT didChangeItem();
}

void MainMenuBar::setHidden(MainMenuItem& item, bool hidden) {
    if (item.hidden == hidden)
        return;
    item.hidden = hidden;
    Q_EMIT didChangeItem();
}

// ---- The pruner ----

AppMainMenuPruner::AppMainMenuPruner(MainMenuBar& bar) : bar_(&bar) {}

AppMainMenuPruner::~AppMainMenuPruner() {
    *alive_ = false;
}

void AppMainMenuPruner::install() {
    if (!observers_ && bar_) {
        observers_ = std::make_unique<QObject>();
        QObject::connect(bar_.data(), &MainMenuBar::didAddItem, observers_.get(), [this] { refresh(); });
        QObject::connect(bar_.data(), &MainMenuBar::didChangeItem, observers_.get(), [this] { refresh(); });
    }
    refresh();
}

void AppMainMenuPruner::refresh() {
    if (pruneScheduled_ || pruneRunning_)
        return;
    pruneScheduled_ = true;
    MainQueue::instance().post([this, alive = alive_] {
        if (!*alive)
            return;
        pruneScheduled_ = false;
        prune();
    });
}

std::shared_ptr<MainMenu> AppMainMenuPruner::findEditMenu(const MainMenu& bar) {
    using detail_MainMenu::holdsAction;
    for (const MainMenuItemPtr& top : bar.items) {
        const std::shared_ptr<MainMenu>& sub = top->submenu;
        if (sub && holdsAction(*sub, QStringLiteral("cut:")) && holdsAction(*sub, QStringLiteral("copy:")) &&
            holdsAction(*sub, QStringLiteral("paste:")) && holdsAction(*sub, QStringLiteral("selectAll:")))
            return sub;
    }
    return nullptr;
}

MainMenuItemPtr AppMainMenuPruner::findItem(const MainMenu& menu, const std::optional<QString>& action,
                                            const std::optional<QString>& key, int modifiers) {
    if (action)
        for (const MainMenuItemPtr& item : menu.items)
            if (item->action == *action)
                return item;
    if (key)
        for (const MainMenuItemPtr& item : menu.items)
            if (!item->separator && item->keyEquivalent.toLower() == *key &&
                (item->modifiers & detail_MainMenu::kModifierMask) == modifiers)
                return item;
    return nullptr;
}

void AppMainMenuPruner::prune() {
    if (pruneRunning_ || !bar_)
        return;
    pruneRunning_ = true;
    ++passes_;
    MainMenuBar& bar = *bar_;
    const std::shared_ptr<MainMenu> root = bar.menu;
    const std::shared_ptr<MainMenu> edit = root ? findEditMenu(*root) : nullptr;
    const std::shared_ptr<MainMenu> window = bar.windowMenu;
    if (root && !root->items.empty() && edit && window) {
        const MainMenuItemPtr appItem = root->items.front();
        for (auto it = root->items.rbegin(); it != root->items.rend(); ++it) {
            const MainMenuItemPtr& item = *it;
            const bool keep =
                item == appItem || (item->submenu && (item->submenu == edit || item->submenu == window));
            bar.setHidden(*item, !keep);
        }
        hideDeleteItems(*edit);
        arrangeWindowMenu(*window);
    }
    pruneRunning_ = false;
}

void AppMainMenuPruner::hideDeleteItems(MainMenu& edit) {
    for (auto it = edit.items.rbegin(); it != edit.items.rend(); ++it)
        if ((*it)->action == QLatin1String("delete:") || (*it)->action == QLatin1String("deleteBackward:"))
            bar_->setHidden(**it, true);
}

void AppMainMenuPruner::arrangeWindowMenu(MainMenu& window) {
    auto found = [&](std::optional<QString> action, std::optional<QString> key, int modifiers) {
        return findItem(window, action, key, modifiers);
    };
    std::vector<MainMenuItemPtr> first;
    std::vector<MainMenuItemPtr> second;
    for (const MainMenuItemPtr& item :
         {found(QStringLiteral("performMiniaturize:"), QStringLiteral("m"), Command),
          found(QStringLiteral("performClose:"), QStringLiteral("w"), Command)})
        if (item)
            first.push_back(item);
    for (const MainMenuItemPtr& item : {found(QStringLiteral("arrangeInFront:"), std::nullopt, 0),
                                        found(std::nullopt, QStringLiteral("f"), Control | Command),
                                        found(std::nullopt, QStringLiteral("h"), Command)})
        if (item)
            second.push_back(item);
    if (first.empty() && second.empty())
        return;

    std::vector<MainMenuItemPtr> kept = first;
    if (!first.empty() && !second.empty()) {
        MainMenuItemPtr separator;
        for (const MainMenuItemPtr& item : window.items)
            if (item->separator) {
                separator = item;
                break;
            }
        if (!separator) {
            separator = std::make_shared<MainMenuItem>();
            separator->separator = true;
            bar_->addItem(window, separator);
        }
        kept.push_back(separator);
    }
    kept.insert(kept.end(), second.begin(), second.end());

    for (const MainMenuItemPtr& item : window.items) {
        const bool keep = std::find(kept.begin(), kept.end(), item) != kept.end();
        bar_->setHidden(*item, !keep);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        std::vector<std::size_t> visible;
        for (std::size_t index = 0; index < window.items.size(); ++index)
            if (!window.items[index]->hidden)
                visible.push_back(index);
        if (i >= visible.size() || window.items[visible[i]] == kept[i])
            continue;
        const std::size_t target = visible[i];
        const MainMenuItemPtr item = kept[i];
        bar_->removeItem(window, item);
        bar_->insertItem(window, target, item);
    }
}

// ---- The commands ----

AppMainMenuCommands::AppMainMenuCommands(AppMenuUpdateCheck& updateCheck) : updateCheck_(updateCheck) {}

std::shared_ptr<MainMenuCommand> AppMainMenuCommands::commandFor(void (AppMainMenuCommands::*step)()) {
    return std::make_shared<detail_MainMenu::OwnCommand>(this, step);
}

std::shared_ptr<MainMenuCommand> AppMainMenuCommands::requester(void (AppMainMenuCommands::*signal)()) {
    if (!isSignalConnected(QMetaMethod::fromSignal(signal)))
        return nullptr;
    return commandFor(signal);
}

void AppMainMenuCommands::installInto(MainMenuBar& bar) {
    using detail_MainMenu::command;
    using detail_MainMenu::tr;
    if (bar.menu->items.empty()) {
        auto appItem = std::make_shared<MainMenuItem>();
        appItem->title = appDisplayName;
        appItem->submenu = std::make_shared<MainMenu>();
        bar.addItem(*bar.menu, appItem);
    }
    MainMenu& app = *bar.menu->items.front()->submenu;
    bar.addItem(app,
                command(QCoreApplication::translate("AppMainMenuCommands", "Über %1").arg(appDisplayName), {},
                        0, requester(&AppMainMenuCommands::aboutPanelRequested)));
    bar.addItem(app, command(QCoreApplication::translate("AppMainMenuCommands", "Einstellungen…"),
                             QStringLiteral(","), Command, commandFor(&AppMainMenuCommands::openSettings)));
    bar.addItem(app, command(QCoreApplication::translate("AppMainMenuCommands", "Nach Updates suchen…"), {},
                             0, commandFor(&AppMainMenuCommands::checkForUpdatesFromMenu)));
    bar.addItem(app,
                command(QCoreApplication::translate("AppMainMenuCommands", "%1 beenden").arg(appDisplayName),
                        QStringLiteral("q"), Command, requester(&AppMainMenuCommands::terminateRequested)));
    if (bar.windowMenu) {
        bar.addItem(*bar.windowMenu, command(QCoreApplication::translate("AppMainMenuCommands", "Schließen"),
                                             QStringLiteral("w"), Command,
                                             requester(&AppMainMenuCommands::closeKeyWindowRequested)));
        bar.addItem(*bar.windowMenu,
                    command(QCoreApplication::translate("AppMainMenuCommands", "Vollbild ein-/ausschalten"),
                            QStringLiteral("f"), Control | Command,
                            requester(&AppMainMenuCommands::toggleFullScreenOfKeyWindowRequested)));
        bar.addItem(
            *bar.windowMenu,
            command(QCoreApplication::translate("AppMainMenuCommands", "%1 ausblenden").arg(appDisplayName),
                    QStringLiteral("h"), Command, requester(&AppMainMenuCommands::hideApplicationRequested)));
    }
}

void AppMainMenuCommands::openSettings() {
    if (router)
        router->openSettings(SettingsCategory{SettingsCategory::Kind::allgemein, {}});
    if (appDelegate)
        appDelegate->showMainWindow();
}

void AppMainMenuCommands::checkForUpdatesFromMenu() {
    updateCheck_.checkFromAppMenu([self = QPointer<AppMainMenuCommands>(this)](AppMenuCheckResult result) {
        if (self)
            self->handleCheckResult(result);
    });
}

void AppMainMenuCommands::handleCheckResult(const AppMenuCheckResult& result) {
    using detail_MainMenu::tr;
    using Kind = AppMenuCheckResult::Kind;
    if (result.kind == Kind::updateReady) {
        if (appDelegate)
            appDelegate->showMainWindow();
        return;
    }
    NotificationEvent notice;
    notice.id = QUuid::createUuid();
    notice.rootCause = NotificationRootCause::updateCheck;
    notice.kind = NotificationKind::generic;
    notice.severity = NotificationSeverity::info;
    notice.lifecycle = NotificationLifecycle::terminal;
    notice.persistence = NotificationAutoDismiss{6.0};
    notice.surface = NotificationSurface::manager;
    notice.historyTarget = NotificationHistoryTarget::none;
    notice.iconName = ZVIcon::info;
    switch (result.kind) {
    case Kind::foundDownloading:
        notice.title = result.version
                           ? QCoreApplication::translate("AppMainMenuCommands", "Update %1 wird geladen")
                                 .arg(*result.version)
                           : QCoreApplication::translate("AppMainMenuCommands", "Update wird geladen");
        notice.detail = QCoreApplication::translate(
            "AppMainMenuCommands",
            "Im Hauptfenster erscheint der Hinweis zum Installieren, sobald es bereit ist.");
        break;
    case Kind::failed:
        notice.title = QCoreApplication::translate("AppMainMenuCommands", "Updateprüfung fehlgeschlagen");
        notice.detail = result.message;
        notice.severity = NotificationSeverity::warning;
        notice.iconName = ZVIcon::warn;
        break;
    case Kind::upToDate:
        notice.title = QCoreApplication::translate("AppMainMenuCommands", "Du nutzt die neueste Version");
        break;
    case Kind::alreadyInProgress:
        notice.title = QCoreApplication::translate("AppMainMenuCommands", "Updateprüfung läuft bereits");
        break;
    case Kind::updateReady:
        break;
    }
    Q_EMIT noticeReported(notice);
}

void buildStandardMainMenus(MainMenuBar& bar) {
    // The standard menus' texts have a context of their own: a word such as "Wiederholen" reads
    // differently in a menu ("Redo") than on a button ("Retry").
    auto menuOf = [](const QString& title) {
        auto item = std::make_shared<MainMenuItem>();
        item->title = title;
        item->submenu = std::make_shared<MainMenu>();
        return item;
    };
    auto action = [](const QString& title, const QString& name, const QString& key, int modifiers) {
        auto item = std::make_shared<MainMenuItem>();
        item->title = title;
        item->action = name;
        item->keyEquivalent = key;
        item->modifiers = modifiers;
        return item;
    };
    MainMenuItemPtr app = menuOf(QStringLiteral("ZelvanVoice"));
    MainMenuItemPtr edit = menuOf(QCoreApplication::translate("MainMenu", "Bearbeiten"));
    // The standard editing commands; they act on the focused text item of the window.
    for (auto [title, name, key, modifiers] :
         {std::tuple{QCoreApplication::translate("MainMenu", "Widerrufen"), "undo:", "z", int(Command)},
          std::tuple{QCoreApplication::translate("MainMenu", "Wiederholen"), "redo:", "z", Shift | Command},
          std::tuple{QCoreApplication::translate("MainMenu", "Ausschneiden"), "cut:", "x", int(Command)},
          std::tuple{QCoreApplication::translate("MainMenu", "Kopieren"), "copy:", "c", int(Command)},
          std::tuple{QCoreApplication::translate("MainMenu", "Einsetzen"), "paste:", "v", int(Command)},
          std::tuple{QCoreApplication::translate("MainMenu", "Löschen"), "delete:", "", 0},
          std::tuple{QCoreApplication::translate("MainMenu", "Alles auswählen"), "selectAll:", "a",
                     int(Command)}})
        edit->submenu->items.push_back(
            action(title, QString::fromLatin1(name), QString::fromLatin1(key), modifiers));
    MainMenuItemPtr window = menuOf(QCoreApplication::translate("MainMenu", "Fenster"));
    window->submenu->items.push_back(action(QCoreApplication::translate("MainMenu", "Minimieren"),
                                            QStringLiteral("performMiniaturize:"), QStringLiteral("m"),
                                            Command));
    window->submenu->items.push_back(
        action(QCoreApplication::translate("MainMenu", "Alle nach vorne bringen"),
               QStringLiteral("arrangeInFront:"), {}, 0));
    bar.menu->items = {app, edit, window};
    bar.windowMenu = window->submenu;
}

UpdaterMenuCheck::UpdaterMenuCheck(UpdaterController* updater) : updater_(updater) {}

void UpdaterMenuCheck::checkFromAppMenu(Done done) {
    using Kind = AppMenuCheckResult::Kind;
    if (!updater_)
        return done({Kind::failed, std::nullopt,
                     QCoreApplication::translate("AppMainMenuCommands", "Updater nicht konfiguriert")});
    updater_->checkFromAppMenu([done = std::move(done)](UpdaterController::AppMenuCheckResult result) {
        using R = UpdaterController::AppMenuResult;
        if (const auto* found = std::get_if<R::FoundDownloading>(&result))
            return done({Kind::foundDownloading, found->version, {}});
        if (const auto* failed = std::get_if<R::Failed>(&result))
            return done({Kind::failed, std::nullopt, failed->message});
        if (std::holds_alternative<R::UpdateReady>(result))
            return done({Kind::updateReady, std::nullopt, {}});
        if (std::holds_alternative<R::AlreadyInProgress>(result))
            return done({Kind::alreadyInProgress, std::nullopt, {}});
        done({Kind::upToDate, std::nullopt, {}});
    });
}

} // namespace zv
