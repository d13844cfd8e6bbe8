import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// One kept recording of a dictation that did not finish: its time, estimated length, text and
// status line; listen, export and discard while the pointer is over it. Assistive technology reads
// the texts as the history rows' and the status's action as a link.
Item {
    id: row

    property StartPageModel page: null
    property string entryID
    property string timeText
    property string lengthText
    property string text
    property bool showsFullText: true
    property string statusMarkdown
    property bool statusSpinner: false
    property bool statusFullHeight: true
    property string error
    property bool working: false
    property bool hasAudio: false
    property bool hovered: hover.hovered
    // The inline player is open; a row handed another recording starts closed.
    property bool showsPlayer: false
    // The cap height of the body text (the list measures it once for all rows).
    property real capHeight: 0
    // The first line the leading columns line up with: the text, else the status.
    readonly property real firstBaseline: column.y + (bodyText.visible ? bodyText.baselineOffset
                                                                       : status.y + statusText.baselineOffset)

    implicitHeight: column.height + 24 + (player.active ? player.height + 12 : 0)
    onEntryIDChanged: row.showsPlayer = false

    HoverHandler {
        id: hover
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ZVEnv.palette.zvGlassHover
        border.color: ZVEnv.palette.zvGlassRing
        border.width: 1
        opacity: row.hovered ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }
    }

    ZVText {
        id: time

        x: 12 + 19.8 + 14
        y: row.firstBaseline - baselineOffset
        width: Math.max(48, implicitWidth)
        textStyle: ZVTextStyles.label.withColor("zvTextPrimary")
        text: row.timeText
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: row.timeText
    }

    ZVText {
        id: length

        x: time.x + time.width + 14
        y: row.firstBaseline - baselineOffset
        width: Math.max(46, implicitWidth)
        textStyle: ZVTextStyles.caption
        text: row.lengthText
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: row.lengthText
    }

    Column {
        id: column

        x: length.x + length.width + 14
        y: 12
        width: Math.min(640, row.width - x - 14 - 98 - 12)
        spacing: 6

        ZVSelectableText {
            id: bodyText

            objectName: "recoveryText-" + row.entryID
            visible: row.text !== ""
            width: parent.width
            textStyle: ZVTextStyles.body
            plainText: row.text
            maximumLineCount: row.showsFullText ? 15 : 2
        }

        Row {
            id: status

            width: parent.width
            spacing: 6

            ZVIconView {
                icon: "zv-warn"
                size: 13
                color: ZVEnv.palette.zvTextSecondary
                y: statusText.baselineOffset - (row.page ? row.page.capHeight(ZVTextStyles.caption.font) : 0) / 2 - 6.5
            }

            ZVThinkingDot {
                visible: row.statusSpinner
                anchors.verticalCenter: parent.verticalCenter
            }

            // Assistive technology reads the status as a text and its action as a link.
            ZVMarkdownLabel {
                id: statusText

                objectName: "status-" + row.entryID
                width: parent.width - 19 - (row.statusSpinner ? 20 : 0)
                textStyle: ZVTextStyles.caption
                lineHeight: statusText.textStyle.fixedLineHeight
                linkWeight: Font.Medium
                linkColor: ZVEnv.palette.zvTextPrimary
                markdown: row.statusMarkdown
                onAction: name => row.page.recoveryLink(row.entryID, name)
            }
        }

        ZVText {
            visible: row.error !== ""
            width: parent.width
            textStyle: ZVTextStyles.caption.withColor("zvDanger")
            text: row.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }


    Row {
        x: row.width - 12 - width
        y: row.firstBaseline - row.capHeight / 2 - 15
        spacing: 4
        opacity: row.hovered ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
                easing.type: Easing.InOutQuad
            }
        }

        ZVIconButton {
            visible: row.hasAudio
            objectName: "listen-" + row.entryID
            iconName: "zv-play"
            tooltip: qsTr("Aufnahme anhören")
            onActivated: row.showsPlayer = !row.showsPlayer
        }

        ZVIconButton {
            visible: row.hasAudio
            objectName: "export-" + row.entryID
            iconName: "zv-export"
            tooltip: qsTr("Audio exportieren")
            onActivated: row.page.exportRecording(row.entryID)
        }

        ZVIconButton {
            objectName: "discard-" + row.entryID
            iconName: "zv-trash"
            tooltip: qsTr("Aufnahme verwerfen")
            enabled: !row.working
            onActivated: row.page.requestDiscard(row.entryID)
        }
    }

    Loader {
        id: player

        objectName: "player-" + row.entryID
        x: 12 + 155.8
        y: column.y + column.height + 12
        width: row.width - 24 - 155.8
        active: row.showsPlayer && row.hasAudio && row.page !== null

        sourceComponent: AudioPlayerView {
            playback: row.page.makePlayer(row.entryID)
        }
    }
}
