import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The main window's left column: the wordmark, the main pages, and at the foot the update row,
// the account and the settings entry. Selecting a row only changes the router.
Rectangle {
    id: sidebar

    required property MainWindowModel model

    implicitWidth: 232
    color: ZVEnv.palette.zvSidebarColumn

    // The separator on the trailing edge, over the pages' field beside the column.
    ZVSidebarEdge {
    }

    ZVWordmark {
        id: wordmark

        objectName: "sidebarWordmark"
        x: 16
        y: 62
        height: 24
        text: sidebar.model.appDisplayName
    }

    // Scrolls its rows where the window is too short for them, 16 points above the foot.
    Flickable {
        id: mainList

        objectName: "sidebarMainList"
        x: 10
        // 47.2 points below the wordmark (62 points down, 24 high).
        y: 133.2
        width: sidebar.width - 20
        height: Math.max(0, (updateSlot.visible ? updateSlot.y : footer.y) - 16 - y)
        contentHeight: mainColumn.height
        boundsBehavior: mainList.contentHeight > mainList.height ? Flickable.DragAndOvershootBounds
                                                                 : Flickable.StopAtBounds

        // A destination's row follows the router and selects its destination.
        ZVNavList {
            id: mainColumn

            width: mainList.width
            rows: sidebar.model.mainRows
            current: sidebar.model.page
            onSelected: destination => sidebar.model.select(destination)
        }
    }

    // The row is made when an update is first ready; it stays, shown while one is ready,
    // with its slot's 24 points below it and 2 above the account.
    Loader {
        id: updateSlot

        y: footer.y - 2 - height
        width: sidebar.width
        visible: sidebar.model.updateReady
        active: sidebar.model.updateReady || updateSlot.item !== null

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: Item {
            height: updateRow.implicitHeight + 24

            UpdateHintRow {
                id: updateRow

                objectName: "updateHintRow"
                width: parent.width
                versionLine: sidebar.model.updateVersionLine
                // Fades in when it appears; it leaves at once with its slot. Made as it
                // first appears, it starts from clear.
                opacity: 0
                onClicked: sidebar.model.installReadyUpdate()
                Component.onCompleted: updateRow.opacity = Qt.binding(() => sidebar.model.updateReady ? 1 : 0)

                Behavior on opacity {
                    NumberAnimation {
                        duration: 130
                        easing.type: Easing.OutQuad
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    // The account, then the settings entry, never shown as active, 12 points above the bottom.
    ZVNavList {
        id: footer

        x: 10
        y: sidebar.height - 12 - height
        width: sidebar.width - 20
        rows: sidebar.model.footerRows
        current: sidebar.model.page
        actionName: "settings"
        actionIcon: "zv-gear"
        actionTitle: qsTr("Einstellungen")
        onSelected: destination => sidebar.model.select(destination)
        onActionClicked: sidebar.model.openSettings()
    }
}
