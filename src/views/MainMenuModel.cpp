#include "views/MainMenuModel.h"

#include "foundation/MainQueue.h"
#include "shell/MainMenu.h"
#include "views/ApplicationWindows.h"

#include <QHash>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QShortcut>
#include <QVariantMap>

#include <functional>

namespace zv {

namespace detail_MainMenuModel {

std::vector<MainMenuItemPtr> visibleItems(const MainMenu& menu) {
    std::vector<MainMenuItemPtr> items;
    for (const MainMenuItemPtr& item : menu.items)
        if (item && !item->hidden)
            items.push_back(item);
    return items;
}

// The visible items of the bar that hold a menu, in order.
std::vector<MainMenuItemPtr> visibleMenus(const MainMenuBar& bar) {
    std::vector<MainMenuItemPtr> menus;
    if (!bar.menu)
        return menus;
    for (const MainMenuItemPtr& item : visibleItems(*bar.menu))
        if (item->submenu)
            menus.push_back(item);
    return menus;
}

// The standard commands without a routine of their own act on the window: the edit commands on
// the item with the keyboard focus, the window commands on the window itself.
bool performStandard(const QString& action, QQuickWindow* window, QQuickItem* focus) {
    if (!window)
        return false;
    if (action == QLatin1String("performMiniaturize:")) {
        window->showMinimized();
        return true;
    }
    if (action == QLatin1String("arrangeInFront:")) {
        bringApplicationWindowsToFront(window);
        return true;
    }
    static const QHash<QString, const char*> editing{
        {QStringLiteral("undo:"), "undo"},   {QStringLiteral("redo:"), "redo"},
        {QStringLiteral("cut:"), "cut"},     {QStringLiteral("copy:"), "copy"},
        {QStringLiteral("paste:"), "paste"}, {QStringLiteral("selectAll:"), "selectAll"}};
    const auto method = editing.constFind(action);
    if (!focus)
        focus = window->activeFocusItem();
    // Only an item that edits text takes them (a text field, an editor).
    if (method == editing.constEnd() || !focus ||
        focus->metaObject()->indexOfMethod(QByteArray(*method) + "()") < 0)
        return false;
    return QMetaObject::invokeMethod(focus, *method);
}

// A window's key equivalents as one shortcut with all their keys: the key that fired tells which
// item to run. One object serves every key, where one per key would cost an object, a
// connection and a registration of its own in every window.
class KeyEquivalentShortcut : public QShortcut {
public:
    KeyEquivalentShortcut(QQuickWindow* window, std::function<void(const QKeySequence&)> run)
        : QShortcut(window), run_(std::move(run)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::Shortcut || !isEnabled())
            return QShortcut::event(event);
        // A key that two items share runs neither, as two shortcuts of one key would not.
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (!shortcut->isAmbiguous())
            run_(shortcut->key());
        return true;
    }

private:
    std::function<void(const QKeySequence&)> run_;
};

} // namespace detail_MainMenuModel

MainMenuModel::MainMenuModel(MainMenuBar& bar, QObject* parent) : QObject(parent), bar_(&bar) {
    connect(&bar, &MainMenuBar::didAddItem, this, &MainMenuModel::scheduleRebuild);
    connect(&bar, &MainMenuBar::didChangeItem, this, &MainMenuModel::scheduleRebuild);
    rebuild();
}

void MainMenuModel::scheduleRebuild() {
    // A pruning pass changes many items in a row; the window rebuilds its menus once for all.
    if (rebuildScheduled_)
        return;
    rebuildScheduled_ = true;
    MainQueue::instance().post([self = QPointer<MainMenuModel>(this)] {
        if (!self)
            return;
        self->rebuildScheduled_ = false;
        self->rebuild();
    });
}

QString MainMenuModel::shortcutText(const QString& key, int modifiers) {
    if (key.isEmpty())
        return {};
    QStringList parts;
    if (modifiers & Control)
        parts << QStringLiteral("Meta");
    if (modifiers & Command)
        parts << QStringLiteral("Ctrl");
    if (modifiers & Option)
        parts << QStringLiteral("Alt");
    if (modifiers & Shift)
        parts << QStringLiteral("Shift");
    // A capital letter stands for the letter with Shift.
    const bool capital = key.size() == 1 && key.at(0).isUpper();
    if (capital && !(modifiers & Shift))
        parts << QStringLiteral("Shift");
    parts << (key == QLatin1String(",") ? QStringLiteral(",") : key.toUpper());
    return parts.join(QLatin1Char('+'));
}

void MainMenuModel::rebuild() {
    QVariantList menus;
    if (bar_) {
        for (const MainMenuItemPtr& holder : detail_MainMenuModel::visibleMenus(*bar_)) {
            QVariantList items;
            for (const MainMenuItemPtr& item : detail_MainMenuModel::visibleItems(*holder->submenu))
                items.append(QVariantMap{
                    {QStringLiteral("title"), item->title},
                    {QStringLiteral("separator"), item->separator},
                    {QStringLiteral("shortcut"), shortcutText(item->keyEquivalent, item->modifiers)}});
            menus.append(
                QVariantMap{{QStringLiteral("title"), holder->title}, {QStringLiteral("items"), items}});
        }
    }
    if (menus == menus_)
        return;
    menus_ = std::move(menus);
    titles_.clear();
    keyEquivalents_.clear();
    for (qsizetype m = 0; m < menus_.size(); ++m) {
        titles_.append(menus_.at(m).toMap().value(QStringLiteral("title")).toString());
        const QVariantList items = menus_.at(m).toMap().value(QStringLiteral("items")).toList();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString keys = items.at(i).toMap().value(QStringLiteral("shortcut")).toString();
            if (!keys.isEmpty())
                keyEquivalents_.append({int(m), int(i), QKeySequence(keys)});
        }
    }
    Q_EMIT menusChanged();
    std::erase_if(served_, [](const Served& served) { return !served.window || !served.bar; });
    for (const Served& served : std::vector<Served>(served_)) {
        if (served.window && served.bar)
            show(served.window, served.bar);
    }
}

void MainMenuModel::serve(QQuickWindow* window, ZVMenuBar* bar) {
    if (!window || !bar)
        return;
    std::erase_if(served_, [&](const Served& served) { return !served.window || served.window == window; });
    served_.push_back({window, bar});
    show(window, bar);
}

void MainMenuModel::show(QQuickWindow* window, ZVMenuBar* bar) {
    bar->dropMenus();
    bar->setTitles(titles_);
    installShortcuts(window);
}

QVariantList MainMenuModel::items(int menu) const {
    if (menu < 0 || menu >= menus_.size())
        return {};
    return menus_.at(menu).toMap().value(QStringLiteral("items")).toList();
}

void MainMenuModel::keepWithMenu(QObject* part, QObject* menu) {
    if (!part || !menu)
        return;
    QQmlEngine::setObjectOwnership(part, QQmlEngine::CppOwnership);
    part->setParent(menu);
}

bool MainMenuModel::trigger(int menu, int item, QQuickWindow* window, QQuickItem* focus) {
    if (!bar_)
        return false;
    const auto menus = detail_MainMenuModel::visibleMenus(*bar_);
    if (menu < 0 || std::size_t(menu) >= menus.size())
        return false;
    const auto items = detail_MainMenuModel::visibleItems(*menus[std::size_t(menu)]->submenu);
    if (item < 0 || std::size_t(item) >= items.size())
        return false;
    const MainMenuItemPtr chosen = items[std::size_t(item)];
    if (chosen->separator)
        return false;
    if (chosen->command) {
        chosen->command->perform();
        return true;
    }
    // The editing commands act on the item with the focus; while the window's bar or one of its
    // menus holds it, on the item that had it before.
    if (!focus)
        for (const Served& served : served_)
            if (served.window == window && served.bar)
                focus = served.bar->editTarget();
    return detail_MainMenuModel::performStandard(chosen->action, window, focus);
}

void MainMenuModel::installShortcuts(QQuickWindow* window) {
    if (!window)
        return;
    const QString name = QStringLiteral("mainMenuShortcut");
    qDeleteAll(window->findChildren<QShortcut*>(name, Qt::FindDirectChildrenOnly));
    if (keyEquivalents_.isEmpty())
        return;
    QList<QKeySequence> keys;
    keys.reserve(keyEquivalents_.size());
    for (const KeyEquivalent& equivalent : keyEquivalents_)
        keys.append(equivalent.keys);
    auto* shortcut = new detail_MainMenuModel::KeyEquivalentShortcut(
        window, [self = QPointer<MainMenuModel>(this), window,
                 equivalents = keyEquivalents_](const QKeySequence& pressed) {
            if (!self)
                return;
            for (const KeyEquivalent& equivalent : equivalents) {
                if (equivalent.keys == pressed) {
                    self->trigger(equivalent.menu, equivalent.item, window);
                    return;
                }
            }
        });
    shortcut->setObjectName(name);
    shortcut->setKeys(keys);
}

} // namespace zv
