import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The main window's left column: the wordmark, the main pages, and at the foot the update row,
// the account and the settings entry. Selecting a row only changes the router. The column draws
// its fill, the wordmark and the separator beside it itself.
ZVSidebarColumn {
    id: sidebar

    required property MainWindowModel model

    // The column's 232 points and its edge beyond them.
    implicitWidth: 232.5
    text: sidebar.model.appDisplayName

    // The view the rows scroll in, once they did not fit.
    property Flickable mainList: null
    // Whether the rows take more than their room, which ends 16 points above the foot (while the
    // column has no height yet, they fit).
    readonly property bool rowsOverflow: sidebar.height > 0 && mainColumn.height > footer.y - 16 - 133.2

    // Where the window is too short for the rows, they scroll, in a view made when they first do
    // not fit and kept from then on: a window of the usual heights has room for them all and
    // makes none. The foot stays after the rows, for assistive technology too.
    function scrollRows() {
        if (sidebar.mainList || !sidebar.rowsOverflow)
            return;
        // By its file, so the window neither loads it nor makes a component for it before then.
        const view = Qt.createComponent("SidebarScroller.qml").createObject(sidebar, {
            "rows": mainColumn,
            "foot": footer
        }) as Flickable;
        mainColumn.parent = view.contentItem;
        mainColumn.x = 0;
        mainColumn.y = 0;
        footer.parent = null;
        footer.parent = sidebar;
        sidebar.mainList = view;
    }

    onRowsOverflowChanged: sidebar.scrollRows()

    // A destination's row follows the router and selects its destination; the rows start 47.2
    // points below the wordmark (62 points down, 24 high).
    ZVNavList {
        id: mainColumn

        x: 10
        y: 133.2
        width: 212
        rows: sidebar.model.mainRows
        current: sidebar.model.page
        onSelected: destination => sidebar.model.select(destination)
    }

    // The account, then the settings entry, never shown as active, 12 points above the bottom;
    // above them, while an update is ready, the update row, made when one is first ready.
    ZVNavList {
        id: footer

        x: 10
        y: sidebar.height - 12 - height
        width: 212
        rows: sidebar.model.footerRows
        current: sidebar.model.page
        actionName: "settings"
        actionIcon: "zv-gear"
        actionTitle: qsTr("Einstellungen")
        onSelected: destination => sidebar.model.select(destination)
        onActionClicked: sidebar.model.openSettings()
        leadShown: sidebar.model.updateReady

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        // The row as wide as the column, its slot 24 points taller.
        lead: Item {
            height: updateRow.implicitHeight + 24

            UpdateHintRow {
                id: updateRow

                objectName: "updateHintRow"
                x: -10
                width: parent.width + 20
                versionLine: sidebar.model.updateVersionLine
                // Fades in when it appears; it leaves at once with its slot. Made as it first
                // appears, it starts from clear.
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
}
