import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// One finished dictation: the selection mark, time, length and text; copy, delete and "more"
// while the pointer is over it or its menu is open.
Item {
    id: row

    property StartPageModel page: null
    // The store's row object (HistoryRowModel); its flags drive the row.
    property var rowModel: null
    property string entryID
    property string timeText
    property string lengthText
    property string retryError
    property bool canExpand: false
    property bool showsFullText: true
    property bool selectionMode: false
    property bool hasAudio: false
    // Dictations of this kind keep a recording, so a missing one is worth a note.
    property bool recordsAudio: false
    // The "more" button was pressed: the list places the row's menu under it.
    signal menuAnchor(Item button)

    readonly property bool isHovered: row.rowModel ? row.rowModel.isHovered : false
    readonly property bool isMenuOpen: row.rowModel ? row.rowModel.isMenuOpen : false
    readonly property bool isSelected: row.rowModel ? row.rowModel.isSelected : false
    readonly property bool isRetrying: row.rowModel ? row.rowModel.isRetrying : false
    readonly property string displayText: row.rowModel ? row.rowModel.displayText : ""
    readonly property bool expanded: row.canExpand && row.rowModel !== null && row.rowModel.isExpanded
    readonly property bool lit: (row.isHovered || row.isMenuOpen) && !row.expanded
    // The cap height of the body text (the list measures it once for all rows).
    property real capHeight: 0
    // The hover actions fade in and out; they exist only while they can be seen.
    property real actionsOpacity: row.isHovered || row.isMenuOpen ? 1 : 0

    Behavior on actionsOpacity {
        NumberAnimation {
            duration: 120
            easing.type: Easing.InOutQuad
        }
    }

    implicitHeight: content.height + 24 + (details.active ? details.height + 12 : 0)
    // A row handed another dictation lets go of the hover of the one it showed.
    property var shownModel: null

    onRowModelChanged: {
        if (row.shownModel && row.shownModel.isHovered)
            row.shownModel.isHovered = false;
        row.shownModel = row.rowModel;
    }
    Component.onDestruction: {
        if (row.rowModel && row.rowModel.isHovered)
            row.rowModel.isHovered = false;
    }

    HoverHandler {
        onHoveredChanged: {
            if (row.rowModel && row.rowModel.isHovered !== hovered)
                row.rowModel.isHovered = hovered;
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ZVEnv.palette.zvGlassHover
        border.color: ZVEnv.palette.zvGlassRing
        border.width: 1
        opacity: row.lit ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }
    }

    Item {
        id: content

        x: 12
        y: 12
        width: row.width - 24
        height: Math.max(bodyText.y + bodyText.height, statusLine.y + statusLine.height)

        ZVPlainButton {
            id: mark

            objectName: "mark-" + row.entryID
            width: 19.8
            height: 19.8
            // The centre on the middle of the first line's capitals.
            y: bodyText.baselineOffset - row.capHeight / 2 - height / 2
            Accessible.name: qsTr("Markieren")
            onClicked: row.page.toggleSelection(row.entryID)

            ZVCheckCircle {
                anchors.fill: parent
                isOn: row.isSelected
                size: 19.8
            }

            ZVHoverCursor {
            }
        }

        ZVText {
            id: time

            x: 19.8 + 14
            y: bodyText.baselineOffset - baselineOffset
            width: Math.max(48, implicitWidth)
            textStyle: ZVTextStyles.label.withColor("zvTextPrimary")
            text: row.timeText
            textFormat: Text.PlainText
        }

        ZVText {
            id: length

            x: time.x + time.width + 14
            y: bodyText.baselineOffset - baselineOffset
            width: Math.max(46, implicitWidth)
            textStyle: ZVTextStyles.caption
            text: row.lengthText
            textFormat: Text.PlainText
        }

        ZVText {
            id: bodyText

            objectName: "text-" + row.entryID
            x: length.x + length.width + 14
            width: Math.min(640, content.width - x - 14 - 98)
            textStyle: ZVTextStyles.body
            text: row.expanded ? " " : row.displayText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: row.showsFullText ? 15 : 2
            opacity: row.expanded ? 0 : 1
        }

        // The refinement's progress or error under the text; built only while there is one.
        Loader {
            id: statusLine

            x: bodyText.x
            y: bodyText.y + bodyText.height + (height > 0 ? 8 : 0)
            width: bodyText.width
            active: row.isRetrying || row.retryError !== ""
            visible: active
            height: active ? implicitHeight : 0

            sourceComponent: Row {
                spacing: 8

                ZVThinkingDot {
                    visible: row.isRetrying
                    anchors.verticalCenter: parent.verticalCenter
                }

                ZVText {
                    width: statusLine.width - (row.isRetrying ? 20 : 0)
                    textStyle: row.isRetrying ? ZVTextStyles.caption : ZVTextStyles.caption.withColor("zvDanger")
                    wrapMode: Text.Wrap
                    text: row.isRetrying ? qsTr("Wird verfeinert …") : row.retryError
                    textFormat: Text.PlainText
                }
            }
        }

        // A click on the text: marks in selection mode, expands for testers, else nothing.
        MouseArea {
            x: time.x
            width: bodyText.x + bodyText.width - time.x
            height: content.height
            enabled: row.selectionMode || row.canExpand
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: {
                if (row.selectionMode)
                    row.page.toggleSelection(row.entryID);
                else
                    row.page.toggleExpanded(row.entryID);
            }
        }

        Loader {
            id: actions

            objectName: "actions-" + row.entryID
            x: content.width - width
            y: bodyText.baselineOffset - row.capHeight / 2 - 15
            opacity: row.actionsOpacity
            active: row.actionsOpacity > 0
            visible: active

            sourceComponent: Row {
                spacing: 4

                ZVIconButton {
                    objectName: "copy-" + row.entryID
                    iconName: "zv-copy"
                    tooltip: qsTr("Transkript kopieren")
                    confirmIcon: "zv-check"
                    onActivated: row.page.copyText(row.entryID)
                }

                ZVIconButton {
                    objectName: "delete-" + row.entryID
                    iconName: "zv-trash"
                    tooltip: qsTr("Transkript löschen")
                    onActivated: row.page.requestDelete(row.entryID)
                }

                ZVIconButton {
                    id: more

                    objectName: "more-" + row.entryID
                    iconName: "zv-more"
                    tooltip: qsTr("Mehr Optionen")
                    onActivated: {
                        row.menuAnchor(more);
                        row.page.toggleMenu(row.entryID);
                    }
                }
            }
        }
    }

    // Testers' details under the text: the comparison of the stages and the recording.
    Loader {
        id: details

        objectName: "details-" + row.entryID
        x: 12 + 155.8
        y: content.y + content.height + 12
        width: row.width - 24 - 155.8
        active: row.expanded && row.page !== null && row.page.comparison.rowID === row.entryID

        sourceComponent: Column {
            spacing: 12

            ComparisonSection {
                width: parent.width
                comparison: row.page.comparison
            }

            Loader {
                objectName: "recording-" + row.entryID
                width: parent.width
                active: row.hasAudio && row.page.detailAudioPath !== ""

                sourceComponent: AudioPlayerView {
                    playback: row.page.makePlayer(row.entryID)
                }
            }

            Row {
                visible: !(row.hasAudio && row.page.detailAudioPath !== "") && row.page.detailAudioChecked
                         && row.recordsAudio
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6

                ZVIconView {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "zv-info"
                    size: 13
                    color: ZVEnv.palette.zvTextSecondary
                }

                ZVText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZVTextStyles.caption
                    text: qsTr("Für dieses Diktat wurde kein Audio gespeichert.")
                }
            }
        }
    }
}
