import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

ApplicationWindow {
    id: window

    // The application's menu bar model; the bar below shows what is left of it after pruning.
    required property MainMenuModel mainMenu
    // The stored appearance and the desktop's preference: the window requests its scheme.
    required property Appearance appearance
    // The pending confirmation, shown over everything as one modal card.
    required property ConfirmModalModel confirm
    // How the window's views post a notice to the notice panel.
    property NoticeReport noticeReport: null
    readonly property bool darkAppearance: ZVEnv.dark
    // Per menu of the bar, the actions of its entries (null for a separator). The actions exist
    // from the start and belong to the window, so their shortcuts work while the window has the
    // focus; a menu's items are made only when it first opens, which keeps them out of the
    // window's first frame.
    property var menuActions: []

    function rebuildMenuBar() {
        const menus = window.mainMenu.menus;
        for (let m = 0; m < appMenuBar.count; ++m)
            window.clearMenu(appMenuBar.menuAt(m));
        for (const actions of window.menuActions) {
            for (const action of actions) {
                if (action)
                    action.destroy();
            }
        }
        while (appMenuBar.count > menus.length)
            appMenuBar.takeMenu(appMenuBar.count - 1).destroy();
        const built = [];
        for (let m = 0; m < menus.length; ++m) {
            // A menu keeps its place in the bar, and with it its index.
            if (m >= appMenuBar.count) {
                const menu = menuComponent.createObject(appMenuBar);
                menu.aboutToShow.connect(() => window.populateMenu(menu, m));
                appMenuBar.addMenu(menu);
            }
            appMenuBar.menuAt(m).title = menus[m].title;
            const items = menus[m].items;
            const actions = [];
            for (let i = 0; i < items.length; ++i) {
                if (items[i].separator) {
                    actions.push(null);
                    continue;
                }
                const action = actionComponent.createObject(window, {
                    "text": items[i].title,
                    "shortcut": items[i].shortcut
                });
                action.triggered.connect(() => window.mainMenu.trigger(m, i, window));
                actions.push(action);
            }
            built.push(actions);
        }
        window.menuActions = built;
    }

    function clearMenu(menu: Menu) {
        while (menu.count > 0)
            menu.takeItem(0).destroy();
    }

    // Fills the menu at `index` with the items of its entries when it opens after a change.
    function populateMenu(menu: Menu, index: int) {
        if (menu.count > 0 || index < 0 || index >= window.menuActions.length)
            return;
        for (const action of window.menuActions[index]) {
            if (action)
                menu.addAction(action);
            else
                menu.addItem(separatorComponent.createObject(appMenuBar));
        }
    }

    objectName: "MainWindow"
    title: "ZelvanVoice"
    width: 1078
    height: 739
    minimumWidth: 640
    minimumHeight: 420
    color: ZVEnv.palette.zvWindowBackground
    palette.window: window.color
    palette.windowText: ZVEnv.palette.zvTextPrimary
    ZVEnv.requestedScheme: window.appearance.requestedScheme
    Component.onCompleted: rebuildMenuBar()

    Connections {
        function onMenusChanged() {
            window.rebuildMenuBar();
        }

        target: window.mainMenu
    }

    Component {
        id: menuComponent

        Menu {
        }
    }

    Component {
        id: separatorComponent

        MenuSeparator {
        }
    }

    Component {
        id: actionComponent

        Action {
        }
    }

    menuBar: MenuBar {
        id: appMenuBar

        objectName: "MainMenuBar"
    }

    ZVConfirmModal {
        objectName: "confirmModal"
        z: 1000
        confirm: window.confirm
    }
}
