import QtQuick
// The style the application always uses, by its name: the compiler knows the types of a named
// style only, and compiles none of the window's own bindings against the style-choosing module.
import QtQuick.Controls.Basic
import QtQuick.Templates as T
// The style's own parts, which the start page's busy indicator draws with: imported with the
// window, they are ready when the page is read while the window is made.
import QtQuick.Controls.Basic.impl as BasicImpl
import ZelvanVoice.Components
import ZelvanVoice.Views

ApplicationWindow {
    id: window

    // The application's menu bar model; the bar below shows what is left of it after pruning.
    required property MainMenuModel mainMenu
    // The models of the window's sidebar, pages, layers and cards (see MainWindowViews).
    required property MainWindowViews views
    // What the window shows (sign-in, first run or the main window) and its scheme.
    required property RootViewModel root
    readonly property bool showsMainWindow: window.root.content === RootViewModel.Main
    // Signing in or out fades the new content in over 0.25 s; the old content goes at once, so no
    // click lands on a view that is leaving. The incoming content's opacity, 1 while nothing changes.
    property real contentFade: 1
    // How many fades were asked for: the layer over the pages runs them (every change into or out
    // of the sign-in makes it, if it was not made before).
    property int contentFades: 0
    // What the root shows, and what it showed before its last change.
    readonly property int shownContent: window.root.content
    property int lastContent: RootViewModel.Empty
    // The presentation of account messages hears whether the window shows a modal of its own.
    readonly property bool accountModal: window.views.account.sheetShown || window.views.model.commandReferenceShown
    readonly property bool darkAppearance: ZVEnv.dark
    // The colour of the window's text, for its menus.
    readonly property color textColor: ZVEnv.palette.zvTextPrimary
    // Whether the bar has the dark appearance's colours.
    property bool menuBarTinted: false
    // The bar keeps the style's light colours; in the dark appearance it takes the window's dark
    // ones, as its menus do, and hands them on to what its menus hold (their separators). A bar
    // that was never tinted has nothing to give back. Set as the appearance changes, not bound:
    // bound, the bar's colours would be worked out again on every change of the window's palette.
    function tintMenuBar() {
        const dark = window.darkAppearance;
        appMenuBar.fill = dark ? ZVEnv.palette.zvSidebarColumn : window.palette.button;
        appMenuBar.textColor = dark ? ZVEnv.palette.zvTextPrimary : window.palette.buttonText;
        appMenuBar.highlight = dark ? Qt.lighter(ZVEnv.palette.zvSidebarColumn, 1.8) : window.palette.mid;
        if (!window.darkAppearance && !window.menuBarTinted)
            return;
        const colours = appMenuBar.palette;
        if (window.darkAppearance) {
            colours.button = ZVEnv.palette.zvSidebarColumn;
            colours.buttonText = ZVEnv.palette.zvTextPrimary;
            colours.mid = Qt.lighter(ZVEnv.palette.zvSidebarColumn, 1.8);
        } else {
            colours.button = undefined;
            colours.buttonText = undefined;
            colours.mid = undefined;
        }
        window.menuBarTinted = window.darkAppearance;
    }

    // Takes the content the root now shows; signing in or out asks for a fade.
    function followContent(content: int) {
        const last = window.lastContent;
        const session = content === RootViewModel.Onboarding || content === RootViewModel.Main;
        const wasSession = last === RootViewModel.Onboarding || last === RootViewModel.Main;
        const signingInOrOut = (last === RootViewModel.SignIn && session)
            || (wasSession && content === RootViewModel.SignIn);
        window.lastContent = content;
        if (signingInOrOut && !ZVEnv.reduceMotion)
            window.contentFades += 1;
    }

    objectName: "MainWindow"
    title: "ZelvanVoice"
    width: 1078
    height: 739
    minimumWidth: 1078
    minimumHeight: 739
    color: ZVEnv.palette.zvWindowBackground
    ZVEnv.requestedScheme: window.root.requestedScheme
    onDarkAppearanceChanged: tintMenuBar()
    // The sign-in and the first run take no message.
    onShowsMainWindowChanged: window.views.messages.showsContent = window.showsMainWindow
    onAccountModalChanged: window.views.messages.hasAccountModal = window.accountModal
    onShownContentChanged: window.followContent(window.shownContent)
    Component.onCompleted: {
        window.views.messages.showsContent = window.showsMainWindow;
        window.views.messages.hasAccountModal = window.accountModal;
        // The bar names the menus; a menu is made when it first opens and then gets the style's
        // list and panel and its items, which keeps them out of the window's first frame. The
        // items' key equivalents are the window's own shortcuts, there from the start.
        window.mainMenu.serve(window, appMenuBar);
        tintMenuBar();
        window.views.model.ensureReachableSelection();
        window.views.messages.observeWindow(window);
    }

    // qmllint disable unqualified
    Component {
        id: menuComponent

        // The template's menu, sized as the style sizes it: the style's own menu would make its
        // list and panel as it completes, only for them to be replaced.
        T.Menu {
            id: barMenu

            // The window's colours for the style's panel and items. Given to the menus alone: a
            // window palette of its own would be handed to every item of the window as it is made.
            palette.window: window.color
            palette.windowText: window.textColor

            // The style's list and panel, made when the menu first opens: a menu the bar only
            // names costs no list view in the window's first frame.
            property Component listComponent: ListView {
                id: menuList

                implicitHeight: menuList.contentHeight
                model: barMenu.contentModel
                interactive: Window.window ? menuList.contentHeight + barMenu.topPadding + barMenu.bottomPadding > Window.window.height : false
                clip: true
                currentIndex: barMenu.currentIndex

                ScrollIndicator.vertical: ScrollIndicator {
                }
            }
            property Component panelComponent: Rectangle {
                implicitWidth: 200
                implicitHeight: 40
                color: barMenu.palette.window
                border.color: barMenu.palette.dark
            }
            property Component separatorComponent: MenuSeparator {
            }
            property Component actionComponent: Action {
            }

            // Gives the menu the style's list and panel when it first opens; the menu owns them.
            function furnish() {
                if (barMenu.background)
                    return;
                const panel = barMenu.panelComponent.createObject(null);
                const list = barMenu.listComponent.createObject(null);
                window.mainMenu.keepWithMenu(panel, barMenu);
                window.mainMenu.keepWithMenu(list, barMenu);
                barMenu.background = panel;
                barMenu.contentItem = list;
            }

            // Fills the menu with the items of its entries when it first opens. An item's key
            // equivalent is the window's shortcut, not the item's.
            function populate() {
                if (barMenu.count > 0)
                    return;
                const index = appMenuBar.indexOfMenu(barMenu);
                const items = window.mainMenu.items(index);
                for (let i = 0; i < items.length; ++i) {
                    if (items[i].separator) {
                        barMenu.addItem(barMenu.separatorComponent.createObject(appMenuBar));
                        continue;
                    }
                    const action = barMenu.actionComponent.createObject(barMenu, {
                        "text": items[i].title
                    });
                    action.triggered.connect(() => window.mainMenu.trigger(index, i, window));
                    barMenu.addAction(action);
                }
            }

            implicitWidth: Math.max(barMenu.implicitBackgroundWidth + barMenu.leftInset + barMenu.rightInset,
                                    barMenu.contentWidth + barMenu.leftPadding + barMenu.rightPadding)
            implicitHeight: Math.max(barMenu.implicitBackgroundHeight + barMenu.topInset + barMenu.bottomInset,
                                     barMenu.contentHeight + barMenu.topPadding + barMenu.bottomPadding)
            margins: 0
            overlap: 1
            // As a menu bar's menu: a press on its own title leaves it to the title, which
            // closes it on the click.
            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
            delegate: MenuItem {
            }
            // The bar gives the focus back to what had it before as the menu closes.
            onAboutToShow: {
                barMenu.furnish();
                barMenu.populate();
            }
            // Its list places the items it was just given at once, not with the next frame: a click
            // that comes before that frame (a slow renderer's first) lands on its item.
            onOpened: (barMenu.contentItem as ListView).forceLayout()
        }
    }
    // qmllint enable unqualified

    // The bar in the style's light colours and font; in the dark appearance it takes the window's
    // dark colours, as its menus do.
    menuBar: ZVMenuBar {
        id: appMenuBar

        objectName: "MainMenuBar"
        font: window.font
        menu: menuComponent
    }

    // The window's ground, the sidebar and the pages. Under a message or a module's setup card they
    // take no input and stand blurred behind it, out of reach of the keyboard and of assistive
    // technology; under the settings layer, which covers them whole, they are not shown at all.
    Item {
        id: windowContent

        objectName: "windowContent"
        anchors.fill: parent
        enabled: !window.views.messages.shown
        visible: !contentBlur.covering && !(window.views.model.settingsOpen && window.showsMainWindow)

        // The root view's ground: the plain window colour in the light appearance, the warm field
        // in the dark one.
        ZVWindowField {
            objectName: "windowField"
            anchors.fill: parent
            usesWarmLight: false
        }

        Sidebar {
            id: sidebar

            objectName: "sidebar"
            visible: window.showsMainWindow
            opacity: window.contentFade
            // The column and its edge over the pages' field.
            width: 232.5
            height: parent.height
            model: window.views.model
        }

        Item {
            id: pageColumn

            objectName: "pageColumn"
            visible: window.showsMainWindow
            opacity: window.contentFade
            x: 232
            // From the window's width, which the content item takes: the content item gets its size
            // only when the window lays itself out, after its children are made, and the shown page
            // would be made at no width and laid out again. The loader makes the page at this width:
            // the item's own width takes it only after the loader has made the page.
            readonly property real columnWidth: Math.max(0, window.width - 232)

            width: pageColumn.columnWidth
            height: parent.height

            // The accessibility notice above the page, made only while it shows.
            Loader {
                id: accessibilityNotice

                active: window.views.model.needsAccessibility
                x: 48
                y: window.views.model.noticeTopInset
                width: Math.max(0, pageColumn.width - 48 - 56)

                // qmllint disable unqualified
                sourceComponent: ZVNotice {
                    objectName: "accessibilityNotice"
                    tone: ZVNotice.Warning
                    text: window.views.model.accessibilityMessage
                    actionLabel: qsTr("Einstellungen öffnen")
                    hasAction: true
                    onActionClicked: window.views.model.openAccessibilitySettings()
                }
                // qmllint enable unqualified
            }

            // The selected page, built afresh whenever the selection changes. Pages load by their
            // file, so opening the window compiles and builds the shown page only.
            Loader {
                id: pageLoader

                readonly property string page: window.views.model.page
                // The page the loader shows; a page is built again only when another one was chosen.
                property string loadedPage
                // The first page is built once the window's items are made: the selection is set while
                // their bindings are still being set up, and a page built then would be made at no size
                // and laid out again.
                property bool windowMade: false

                // Builds the selected page from its file with what it is made with, at the size the
                // loader gives it, so it is laid out once. The writing style, enhancement, account and
                // translation pages take the window's standard margins around their content.
                function load() {
                    if (pageLoader.loadedPage === pageLoader.page)
                        return;
                    pageLoader.loadedPage = pageLoader.page;
                    const width = pageColumn.columnWidth;
                    const height = pageLoader.height;
                    const inset = window.views.model.pageTopInset;
                    switch (pageLoader.page) {
                    case "start":
                        pageLoader.setSource("start/StartPage.qml", {
                            "objectName": "page-start",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.start,
                            "hero": window.views.hero,
                            "banner": window.views.announcementBanner,
                            "shortcuts": window.views.shortcuts
                        });
                        return;
                    case "schreibstil":
                        pageLoader.setSource("main/WritingStylePage.qml", {
                            "objectName": "page-schreibstil",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.writingStyle,
                            "marks": window.views.marks,
                            "leftPadding": 48,
                            "rightPadding": 56,
                            "bottomPadding": 32
                        });
                        return;
                    case "veredelung":
                        pageLoader.setSource("main/EnhancementPage.qml", {
                            "objectName": "page-veredelung",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.enhancement,
                            "marks": window.views.marks,
                            "leftPadding": 48,
                            "rightPadding": 56,
                            "bottomPadding": 32
                        });
                        return;
                    case "woerterbuch":
                        pageLoader.setSource("main/DictionaryPage.qml", {
                            "objectName": "page-woerterbuch",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.dictionary,
                            "marks": window.views.marks
                        });
                        return;
                    case "diktatmodus":
                        pageLoader.setSource("main/DictationModePage.qml", {
                            "objectName": "page-diktatmodus",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.dictationMode,
                            "previews": window.views.stagePreviews,
                            "marks": window.views.marks
                        });
                        return;
                    case "ersetzungen":
                        pageLoader.setSource("main/ReplacementsPage.qml", {
                            "objectName": "page-ersetzungen",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.replacements
                        });
                        return;
                    case "textbausteine":
                        pageLoader.setSource("textmodules/TextModuleLibraryPage.qml", {
                            "objectName": "page-textbausteine",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.textModules,
                            "editor": window.views.textModuleEditor
                        });
                        return;
                    case "konto":
                        pageLoader.setSource("main/AccountPage.qml", {
                            "objectName": "page-konto",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.account,
                            "leftPadding": 48,
                            "rightPadding": 56,
                            "bottomPadding": 32
                        });
                        return;
                    case "uebersetzung":
                        pageLoader.setSource("main/LiveTranslationPage.qml", {
                            "objectName": "page-uebersetzung",
                            "width": width,
                            "height": height,
                            "topPadding": inset,
                            "model": window.views.translation,
                            "marks": window.views.marks,
                            "leftPadding": 48,
                            "rightPadding": 56,
                            "bottomPadding": 32
                        });
                        return;
                    }
                    pageLoader.source = "";
                }

                objectName: "pageLoader"
                y: accessibilityNotice.item ? accessibilityNotice.y + accessibilityNotice.height : 0
                width: pageColumn.width
                height: pageColumn.height - y
                onPageChanged: {
                    if (!pageLoader.windowMade)
                        return;
                    // Leaving the library's page drops an open editor with its draft.
                    if (pageLoader.page !== "textbausteine")
                        window.views.textModuleEditor.close();
                    pageLoader.load();
                }
                // The shown page's top padding follows the inset from then on.
                Component.onCompleted: {
                    window.views.model.keepPageInset(pageLoader);
                    pageLoader.windowMade = true;
                    pageLoader.load();
                }
                onLoaded: contentBlur.refresh()
            }
        }
    }

    ZVContentBlur {
        id: contentBlur

        objectName: "contentBlur"
        anchors.fill: parent
        source: windowContent
        radius: 7
        active: window.views.messages.shown && window.showsMainWindow
    }

    // A card can come while the content still fades in or its page is being made: the blurred
    // picture follows.
    onContentFadeChanged: contentBlur.refresh()

    // What is laid over the sidebar and the pages — the sign-in, the first run, the empty window
    // before the launch-time update check ends, the settings layer, the cards and sheets, the
    // confirmation and the blocking card — in one layer made when the first of them is wanted and
    // kept from then on: a signed-in window shows none of them in its first frame and makes none.
    Loader {
        id: overlays

        readonly property bool wanted: window.root.content !== RootViewModel.Main || window.views.model.settingsOpen
            || window.views.moduleSetup.shown
            || (window.views.messages.showsCard && !!window.views.messages.card)
            || window.views.account.sheetShown || window.views.model.commandReferenceShown
            || (window.root.gatePassed
                && ((window.views.confirm ? window.views.confirm.shown : false) || window.views.blocked.shown))

        anchors.fill: parent
        active: false
        onWantedChanged: {
            if (overlays.wanted)
                overlays.active = true;
        }

        sourceComponent: Item {
            // qmllint disable unqualified

            // The fade of content coming in after a sign-in or sign-out: asked for by the window
            // as the content changes, in the same turn as this layer is made for the change.
            property int contentFades: window.contentFades

            onContentFadesChanged: contentFadeAnimation.restart()

            NumberAnimation {
                id: contentFadeAnimation

                target: window
                property: "contentFade"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.InOutQuad
            }

            // The settings layer over the pages while the router names a category; a new request to open
            // it builds it afresh. The overlays below load by their file, as the pages do: a type named
            // here would have its file and everything it uses loaded before the layer could be made,
            // shown or not.
            Loader {
                id: settingsLayer

                objectName: "settingsLayer"
                // Under a message it is part of the window's content: blurred and out of reach.
                visible: window.showsMainWindow && !settingsBlur.covering
                enabled: !window.views.messages.shown
                property int openCount: window.views.model.settingsOpenCount

                anchors.fill: parent
                active: window.views.model.settingsOpen
                // The files of the overlays that load while shown, named once the layer is made (one
                // handler for them all: the layer makes each handler it declares).
                Component.onCompleted: {
                    settingsLayer.setSource("settings/SettingsLayer.qml", {
                        "views": window.views.settingsViews,
                        "modules": window.views.modules
                    });
                    signInSlot.setSource("ActivationView.qml", {
                        "model": window.views.activation
                    });
                    onboardingSlot.setSource("onboarding/OnboardingContainer.qml", {
                        "flow": window.views.onboardingFlow
                    });
                    blockedOverlaySlot.setSource("AppBlockedOverlay.qml", {
                        "model": window.views.blocked
                    });
                }
                onOpenCountChanged: {
                    if (settingsLayer.active) {
                        settingsLayer.active = false;
                        settingsLayer.active = Qt.binding(() => window.views.model.settingsOpen);
                    }
                }
            }

            ZVContentBlur {
                id: settingsBlur

                objectName: "settingsBlur"
                anchors.fill: parent
                source: settingsLayer.item as Item
                radius: 7
                active: window.views.messages.shown && window.showsMainWindow && settingsLayer.status === Loader.Ready
            }

            // The setup card of a content module, over a dimmed window that swallows clicks beside it;
            // every card opened starts afresh.
            Loader {
                objectName: "moduleSetupSlot"
                anchors.fill: parent
                z: 900
                active: window.views.moduleSetup.shown

                sourceComponent: Item {
                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                        opacity: 0.2

                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                        }
                    }

                    Loader {
                        id: setupCard

                        anchors.centerIn: parent
                        focus: true
                        Component.onCompleted: setupCard.setSource("module-setup/ModuleSetupCard.qml", {
                            "card": Qt.binding(() => window.views.moduleSetup.card)
                        })
                    }
                }
            }

            // An account message or announcement card over a dimmed window that swallows clicks beside
            // it; every message shown gets a fresh card.
            Loader {
                objectName: "messageCardSlot"
                anchors.fill: parent
                z: 900
                active: window.showsMainWindow && window.views.messages.showsCard && window.views.messages.card !== null

                sourceComponent: Item {
                    Rectangle {
                        anchors.fill: parent
                        color: "black"
                        opacity: 0.2

                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                        }
                    }

                    Loader {
                        id: messageCard

                        anchors.centerIn: parent
                        focus: true
                        Component.onCompleted: messageCard.setSource("../Components/ZVAnnouncementCard.qml", {
                            "objectName": "messageCard",
                            "model": Qt.binding(() => window.views.messages.card)
                        })
                    }
                }
            }

            // The delete-account sheet, built afresh each time it opens.
            Loader {
                objectName: "accountSheet"
                visible: window.showsMainWindow
                anchors.fill: parent
                active: window.views.account.sheetShown

                sourceComponent: ZVModalScrim {
                    cardWidth: 420
                    onDismissed: window.views.account.closeSheet()

                    Loader {
                        id: deleteAccountSheet

                        width: 420 - 48
                        focus: true
                        Component.onCompleted: deleteAccountSheet.setSource("main/DeleteAccountSheet.qml", {
                            "objectName": "deleteAccountSheet",
                            "model": window.views.account
                        })
                        onLoaded: {
                            const sheet = deleteAccountSheet.item;
                            sheet.cancel.connect(() => window.views.account.closeSheet());
                        }
                    }
                }
            }

            // The command reference, built afresh each time it opens.
            Loader {
                objectName: "commandReference"
                visible: window.showsMainWindow
                anchors.fill: parent
                active: window.views.model.commandReferenceShown

                sourceComponent: ZVModalScrim {
                    id: referenceScrim

                    cardWidth: 808
                    onDismissed: window.views.model.closeCommandReference()

                    Loader {
                        id: commandReferenceDialog

                        width: 808 - 48
                        focus: true
                        Component.onCompleted: commandReferenceDialog.setSource("main/CommandReferenceDialog.qml", {
                            "objectName": "commandReferenceDialog",
                            "maximumHeight": Qt.binding(() => referenceScrim.height - 80 - 48),
                            "model": window.views.commands
                        })
                        onLoaded: {
                            const dialog = commandReferenceDialog.item;
                            dialog.close.connect(() => window.views.model.closeCommandReference());
                        }
                    }
                }
            }

            // The sign-in hand-over while nobody is signed in.
            Loader {
                id: signInSlot

                objectName: "signInSlot"
                anchors.fill: parent
                active: window.root.content === RootViewModel.SignIn
                opacity: window.contentFade
            }

            // The first-run flow until it has been completed.
            Loader {
                id: onboardingSlot

                objectName: "onboardingSlot"
                anchors.fill: parent
                active: window.root.content === RootViewModel.Onboarding
                visible: active
                opacity: window.contentFade
            }

            // Nothing but the window's surface until the launch-time update check has ended: the plain
            // window colour (a rectangle, not a painted field), in dark the warm field. Made only while
            // shown.
            Loader {
                anchors.fill: parent
                active: window.root.content === RootViewModel.Empty
                sourceComponent: window.darkAppearance ? warmEmptyField : plainEmptyField
            }

            Component {
                id: plainEmptyField

                Rectangle {
                    color: ZVEnv.palette.zvWindowBackground
                }
            }

            Component {
                id: warmEmptyField

                ZVWindowField {
                    usesWarmLight: false
                }
            }

            // The confirmation, made when the first request shows; it stays for the next ones.
            Loader {
                id: confirmSlot

                // Not before the launch gate has passed; under the blocking card it stays, out of reach.
                readonly property bool shown: window.root.gatePassed
                    && (window.views.confirm ? window.views.confirm.shown : false)

                z: 1000
                anchors.fill: parent
                active: false
                onShownChanged: {
                    if (confirmSlot.shown)
                        confirmSlot.active = true;
                }
                Component.onCompleted: {
                    confirmSlot.setSource("../Components/ZVConfirmModal.qml", {
                        "objectName": "confirmModal",
                        "confirm": Qt.binding(() => window.views.confirm),
                        "visible": Qt.binding(() => confirmSlot.shown),
                        "escapeEnabled": Qt.binding(() => !window.views.blocked.shown)
                    });
                    if (confirmSlot.shown)
                        confirmSlot.active = true;
                }
                // A request fades in over 0.15 s, a new one as a fresh dialog; an answered one goes at
                // once, so nothing behind it waits for a fading dialog to let go of the pointer.
                onLoaded: {
                    const modal = confirmSlot.item;
                    const fadeInShown = () => {
                        if (modal.visible && !ZVEnv.reduceMotion) {
                            confirmFadeAnimation.target = modal;
                            confirmFadeAnimation.restart();
                        }
                    };
                    fadeInShown();
                    modal.visibleChanged.connect(fadeInShown);
                    modal.requestIdChanged.connect(() => {
                        if (modal.requestId !== "")
                            fadeInShown();
                    });
                }
            }

            NumberAnimation {
                id: confirmFadeAnimation

                property: "opacity"
                from: 0
                to: 1
                duration: 150
                easing.type: Easing.InOutQuad
            }

            Loader {
                id: blockedOverlaySlot

                objectName: "blockedOverlaySlot"
                z: 2000
                anchors.fill: parent
                active: window.root.gatePassed && window.views.blocked.shown
            }
            // qmllint enable unqualified
        }
    }
}
