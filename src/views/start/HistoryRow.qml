import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// One entry of the history list. A finished dictation is laid out and drawn by the row item
// itself (mark, time, length, text, hover actions); under its text the refinement's progress or
// error while there is one, and the testers' details while it is expanded. A kept recording of a
// dictation that did not finish shows as a RecoveryRow instead.
ZVHistoryRow {
    id: row

    property StartPageModel page: null
    // The "more" button was pressed: the list places the row's menu under it.
    signal menuAnchor(Item button)

    objectName: "row-" + row.entryID
    statusHeight: statusLine.active ? statusLine.height : 0
    extraHeight: recovery.active ? recovery.height : details.active ? details.height + 12 : 0
    onMarkClicked: row.page.toggleSelection(row.entryID)
    onTextClicked: {
        if (row.selectionMode)
            row.page.toggleSelection(row.entryID);
        else
            row.page.toggleExpanded(row.entryID);
    }
    onCopyClicked: row.page.copyText(row.entryID)
    onDeleteClicked: row.page.requestDelete(row.entryID)
    onMoreClicked: button => {
        row.menuAnchor(button);
        row.page.toggleMenu(row.entryID);
    }

    // The refinement's progress or error under the text; built only while there is one.
    Loader {
        id: statusLine

        x: row.textRect.x
        y: row.textRect.y + row.textRect.height + 8
        width: row.textRect.width
        active: row.retrying || row.retryError !== ""
        visible: active

        sourceComponent: Row {
            spacing: 8

            ZVThinkingDot {
                visible: row.retrying
                anchors.verticalCenter: parent.verticalCenter
            }

            ZVText {
                width: statusLine.width - (row.retrying ? 20 : 0)
                textStyle: row.retrying ? ZVTextStyles.caption : ZVTextStyles.caption.withColor("zvDanger")
                wrapMode: Text.Wrap
                text: row.retrying ? qsTr("Wird verfeinert …") : row.retryError
                textFormat: Text.PlainText
            }
        }
    }

    // Testers' details under the text: the comparison of the stages and the recording.
    Loader {
        id: details

        objectName: "details-" + row.entryID
        x: 12 + 155.8
        y: row.contentBottom + 12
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

    Loader {
        id: recovery

        width: row.width
        active: row.kind === "recovery"
        visible: active

        sourceComponent: RecoveryRow {
            objectName: "recoveryRow-" + row.entryID
            page: row.page
            capHeight: row.page ? row.page.capHeight(ZVTextStyles.body.font) : 0
            entryID: row.entryID
            timeText: row.timeText
            lengthText: row.lengthText
            text: row.text
            showsFullText: row.showsFullText
            statusMarkdown: row.statusMarkdown
            statusSpinner: row.statusSpinner
            statusFullHeight: row.statusFullHeight
            error: row.error
            working: row.working
            hasAudio: row.hasAudio
        }
    }
}
