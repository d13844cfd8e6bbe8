#pragma once
// The main window's menu bar as QML shows it: the visible menus of the application's menu-bar
// model with their visible items, rebuilt once after the model reports changes (a pruner's pass
// included), so the window shows exactly what is left after pruning.

#include "components/MenuBar.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class MainMenuBar;

class MainMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application object provides the main menu")
    // [{title, items: [{title, separator, shortcut}]}]; items and menus keep their model order.
    Q_PROPERTY(QVariantList menus READ menus NOTIFY menusChanged)
    // The menus' titles in the order of `menus`: what the bar names.
    Q_PROPERTY(QStringList titles READ titles NOTIFY menusChanged)

public:
    explicit MainMenuModel(MainMenuBar& bar, QObject* parent = nullptr);

    const QVariantList& menus() const { return menus_; }
    const QStringList& titles() const { return titles_; }
    // The items of the menu at that place of `menus`; none when there is no such menu.
    Q_INVOKABLE QVariantList items(int menu) const;
    // Runs the item at that place of `menus`; `window` is the window the menu belongs to, where the
    // standard window actions apply, and the edit actions act on `focus` (none: the item with the
    // window's focus, or while the bar the window is served or one of its menus holds the focus,
    // the item that had it before). False when there is no such item or it does nothing.
    Q_INVOKABLE bool trigger(int menu, int item, QQuickWindow* window, QQuickItem* focus = nullptr);
    // Shows the menus in `window` from now on: `bar` names them, and the window gets their key
    // equivalents as shortcuts (installShortcuts). After a change of the menus the bar names the
    // new ones, the menus it made are made afresh when they next open, and the window gets the new
    // key equivalents. Either going ends the service for both.
    Q_INVOKABLE void serve(QQuickWindow* window, zv::ZVMenuBar* bar);
    // Gives `window` the key equivalents of the items of `menus` as its shortcut (one for all of
    // them), each key running its item there while the window has the focus; replaces the
    // window's earlier one. It belongs to the window, so the keys work before any menu has been
    // opened and go with the window.
    Q_INVOKABLE void installShortcuts(QQuickWindow* window);
    // Makes `menu` the owner of a list or panel the window made for it without a parent: the
    // script engine would otherwise own it, and its garbage collection could take it from the menu.
    Q_INVOKABLE void keepWithMenu(QObject* part, QObject* menu);

    // The key sequence text of a key equivalent: Command is the Ctrl key here, Option Alt and
    // Control Meta.
    static QString shortcutText(const QString& key, int modifiers);

Q_SIGNALS:
    void menusChanged();

private:
    void scheduleRebuild();
    void rebuild();
    void show(QQuickWindow* window, ZVMenuBar* bar);

    // An item's key equivalent, read once for every window that gets the shortcuts.
    struct KeyEquivalent {
        int menu = 0;
        int item = 0;
        QKeySequence keys;
    };

    QPointer<MainMenuBar> bar_;
    QVariantList menus_;
    QStringList titles_;
    QList<KeyEquivalent> keyEquivalents_;
    // The windows shown the menus, with their bars.
    struct Served {
        QPointer<QQuickWindow> window;
        QPointer<ZVMenuBar> bar;
    };
    std::vector<Served> served_;
    bool rebuildScheduled_ = false;
};

} // namespace zv
