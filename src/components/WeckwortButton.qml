import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// The wake word as a button; a click edits it in a popover below. Only the first word of
// `triggers` is shown and edited; a saved word (trimmed, lower case) replaces the whole list and is
// reported through `edited`. A voice or dictation command is refused with a hint. Closing the
// popover any other way saves a valid changed word too.
ZVButton {
    id: control

    property var triggers: []
    property bool showEditor: false
    property bool showConflictHint: false
    property alias draft: field.text
    readonly property string currentWord: ZVWordRules.currentWakeWord(control.triggers)

    signal edited(var triggers)

    function commit() {
        const outcome = ZVWordRules.wakeCommitOutcome(field.text);
        if (outcome === "hint") {
            control.showConflictHint = true;
            return;
        }
        if (outcome === "store")
            control.edited([ZVWordRules.wakeNormalized(field.text)]);
        control.showEditor = false;
    }

    variant: ZVButtonStyle.Neutral
    size: ZVButtonStyle.Sm
    leadingIcon: "zv-mic"
    leadingIconSize: 16
    leadingIconColor: ZVEnv.palette.zvTextSecondary
    labelSpacing: 8
    text: control.currentWord !== "" ? qsTr("Weckwort: %1").arg(control.currentWord) : qsTr("Weckwort festlegen")
    onClicked: {
        field.text = control.currentWord;
        control.showEditor = true;
    }
    onShowEditorChanged: {
        if (control.showEditor) {
            control.showConflictHint = false;
            field.forceActiveFocus();
            return;
        }
        const stored = ZVWordRules.wakeClose(control.triggers, field.text);
        if (stored !== undefined)
            control.edited(stored);
    }

    AdaptivePopover {
        id: popover

        objectName: "wakeWordPopover"
        anchorItem: control
        arrowEdge: Qt.TopEdge
        padding: 16
        focus: true
        presented: control.showEditor
        onDismissed: control.showEditor = false

        Column {
            width: 280
            spacing: 8

            Row {
                spacing: 8

                T.TextField {
                    id: field

                    objectName: "wakeWordField"
                    width: 280 - 8 - applyButton.width
                    implicitHeight: 32
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 0
                    bottomPadding: 0
                    verticalAlignment: TextInput.AlignVCenter
                    font: ZVTextStyles.label.font
                    color: ZVEnv.palette.zvTextPrimary
                    placeholderText: qsTr("Weckwort")
                    placeholderTextColor: ZVEnv.palette.zvTextPlaceholder
                    onTextEdited: control.showConflictHint = false
                    onAccepted: control.commit()

                    ZVText {
                        x: field.leftPadding
                        width: field.width - field.leftPadding - field.rightPadding
                        height: field.height
                        verticalAlignment: Text.AlignVCenter
                        textStyle: ZVTextStyles.label
                        color: field.placeholderTextColor
                        text: field.placeholderText
                        visible: field.length === 0 && !field.preeditText
                    }

                    background: ZVMaterial {
                        style: ZVMaterial.Control
                        radius: 9
                    }
                }

                ZVButton {
                    id: applyButton

                    objectName: "wakeWordApply"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: ZVButtonStyle.Prominent
                    size: ZVButtonStyle.Sm
                    text: qsTr("Übernehmen")
                    onClicked: control.commit()
                }
            }

            ZVFieldNote {
                objectName: "wakeWordHint"
                visible: control.showConflictHint
                tone: ZVFieldNote.Danger
                text: qsTr("Dieses Wort ist ein Diktierbefehl – bitte ein anderes wählen.")
            }
        }
    }
}
