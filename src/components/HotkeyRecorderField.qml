import QtQuick
import ZelvanVoice.Components

// The click-to-record field of a shortcut: key caps (or the empty label, or an action label) at
// rest, the prompt or the reason of a refusal while recording. Accepted keys reach the caller
// through the recorder's capture handler; the clear control emits `cleared`.
Item {
    id: field

    property HotkeyRecorderModel recorder: null
    property var shortcut: ({})
    property bool hasShortcut: false
    property string emptyLabel
    property bool clearable: false
    property string actionLabel
    property bool compact: false
    // What the field is for, as its settings row titles it (the row hands its title over): the
    // field is then announced by it, its shortcut read after it.
    property string rowTitle

    signal cleared

    readonly property bool recording: field.recorder !== null && field.recorder.controller.isRecording
    readonly property bool neutral: ZVEnv.surfaceTheme === ZVEnv.Neutral
    readonly property int fieldHeight: field.recorder ? field.recorder.heightFor(field.neutral) : 32
    readonly property int cornerRadius: field.recorder ? field.recorder.radiusFor(field.neutral) : 9

    // The environment is read here: inside the state below, `ZVEnv` would attach to the state's
    // change object, which has no palette.
    readonly property color rejectionColor: ZVEnv.palette.zvDanger
    readonly property real restWidth: field.recorder ? field.recorder.widthFor(field.actionLabel.length > 0,
                                                                               field.compact, field.recording)
                                                     : 180
    // While recording a one-line status, the field is at least its usual width and grows with the
    // status (a refusal names the keys).
    implicitWidth: field.recording && field.actionLabel.length === 0
                   ? Math.max(field.restWidth, Math.ceil(statusText.implicitWidth) + 24)
                   : field.restWidth
    implicitHeight: field.recording ? Math.max(field.fieldHeight, statusText.implicitHeight
                                                                  + (field.actionLabel.length > 0 ? 16 : 0))
                                    : field.fieldHeight

    Component.onDestruction: {
        if (field.recorder)
            field.recorder.stop();
    }

    // While recording: the status, no button.
    Item {
        anchors.fill: parent
        visible: field.recording

        ZVMaterial {
            anchors.fill: parent
            style: ZVMaterial.Control
            radius: field.cornerRadius
        }
        Rectangle {
            anchors.fill: parent
            radius: field.cornerRadius
            color: "transparent"
            border.width: 1
            border.color: Qt.alpha(ZVEnv.palette.zvInkWash, 0.2)
        }
        ZVText {
            id: statusText

            objectName: "recorderStatus"
            x: 12
            width: parent.width - 24
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.label
            textFormat: Text.PlainText
            text: field.recorder ? field.recorder.statusText : ""
            color: ZVEnv.palette.zvTextSecondary
            horizontalAlignment: field.actionLabel.length > 0 ? Text.AlignHCenter : Text.AlignLeft
            wrapMode: field.actionLabel.length > 0 ? Text.Wrap : Text.NoWrap
            maximumLineCount: field.actionLabel.length > 0 ? 100 : 1

            // A rejection eases in over 0.2 s and back out over 0.25 s.
            states: State {
                name: "rejected"
                when: field.recorder !== null && field.recorder.statusIsRejection

                PropertyChanges {
                    statusText.color: field.rejectionColor
                }
            }
            transitions: [
                Transition {
                    to: "rejected"

                    ColorAnimation {
                        duration: 200
                        easing.type: Easing.InOutQuad
                    }
                },
                Transition {
                    from: "rejected"

                    ColorAnimation {
                        duration: 250
                        easing.type: Easing.InOutQuad
                    }
                }
            ]
        }
    }

    // At rest: one button that starts recording.
    ZVPlainButton {
        id: restButton

        objectName: "recorderButton"
        anchors.fill: parent
        visible: !field.recording
        focusPolicy: Qt.NoFocus
        readonly property string valueLabel: field.actionLabel.length > 0 ? field.actionLabel
                                                                          : field.hasShortcut ? ZVKeyCaps.accessibilityLabel(field.shortcut)
                                                                                              : field.emptyLabel
        Accessible.name: field.rowTitle.length > 0 ? field.rowTitle : restButton.valueLabel
        Accessible.description: field.rowTitle.length > 0 ? restButton.valueLabel : ""
        onClicked: {
            if (field.recorder)
                field.recorder.beginRecording();
        }

        ZVHoverCursor {
            active: restButton.visible
        }

        background: ZVMaterial {
            style: restButton.hovered ? ZVMaterial.Selected : ZVMaterial.Control
            radius: field.cornerRadius
        }

        // qmllint disable deferred-property-id
        contentItem: Item {
            ZVText {
                visible: field.actionLabel.length > 0 || !field.hasShortcut
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZVTextStyles.label
                textFormat: Text.PlainText
                horizontalAlignment: field.actionLabel.length > 0 ? Text.AlignHCenter : Text.AlignLeft
                text: field.actionLabel.length > 0 ? field.actionLabel : field.emptyLabel
                color: field.actionLabel.length > 0 ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
                elide: Text.ElideRight
            }
            Row {
                visible: field.actionLabel.length === 0 && field.hasShortcut
                anchors.centerIn: parent
                spacing: 8

                ZVShortcutKeys {
                    anchors.verticalCenter: parent.verticalCenter
                    shortcut: field.shortcut
                }
                ZVPlainButton {
                    id: clearButton

                    objectName: "recorderClear"
                    visible: field.clearable
                    implicitWidth: 22
                    implicitHeight: 22
                    focusPolicy: Qt.NoFocus
                    Accessible.name: qsTr("Entfernen")
                    onClicked: field.cleared()

                    ZVHoverCursor {
                    }

                    Item {
                        anchors.fill: parent

                        ZVIconView {
                            anchors.centerIn: parent
                            icon: "zv-x"
                            size: 12
                            color: ZVEnv.palette.zvTextSecondary
                        }
                    }

                    ZVIconHoverTooltip {
                        text: qsTr("Entfernen")
                    }
                }
            }
        }
        // qmllint enable deferred-property-id

        ZVIconHoverTooltip {
            text: field.hasShortcut && field.actionLabel.length === 0 ? qsTr("Klicken, um neu aufzunehmen") : ""
        }
    }
}
