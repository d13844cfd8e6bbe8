import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

ApplicationWindow {
    id: window

    // The application's menu bar model; the bar below shows what is left of it after pruning.
    required property MainMenuModel mainMenu

    function rebuildMenuBar() {
        while (appMenuBar.count > 0)
            appMenuBar.takeMenu(0).destroy();
        const menus = window.mainMenu.menus;
        for (let m = 0; m < menus.length; ++m) {
            const menu = menuComponent.createObject(appMenuBar, {
                "title": menus[m].title
            });
            const items = menus[m].items;
            for (let i = 0; i < items.length; ++i) {
                if (items[i].separator) {
                    menu.addItem(separatorComponent.createObject(appMenuBar));
                    continue;
                }
                const action = actionComponent.createObject(menu, {
                    "text": items[i].title,
                    "shortcut": items[i].shortcut
                });
                action.triggered.connect(() => window.mainMenu.trigger(m, i, window));
                menu.addAction(action);
            }
            appMenuBar.addMenu(menu);
        }
    }

    objectName: "MainWindow"
    title: "ZelvanVoice"
    width: 960
    height: 640
    minimumWidth: 640
    minimumHeight: 420
    color: Theme.windowBackground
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
}
