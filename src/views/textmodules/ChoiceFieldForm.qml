import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The choice form in its popover: the options as rows with a default mark each, a chip to add
// one, and the buttons that cancel or hand the finished field to the editor. A fresh form model
// for every opening.
Item {
    id: root

    property ChoiceFieldFormModel form: null

    objectName: "choiceForm"
    implicitWidth: 300
    implicitHeight: content.implicitHeight + 32

    Column {
        id: content

        x: 16
        y: 16
        width: root.width - 32
        visible: root.form !== null

        ZVText {
            objectName: "choiceFormTitle"
            textStyle: ZVTextStyles.bodyRegular.withSize(15).withWeight(ZVTextStyles.Semibold)
            text: root.form ? root.form.title : ""
        }

        Item {
            width: 1
            height: 12
        }

        Item {
            width: parent.width
            height: heads.implicitHeight + 6

            ZVText {
                id: heads

                textStyle: ZVTextStyles.caption
                text: qsTr("Optionen")
            }

            ZVText {
                anchors.right: parent.right
                width: 52
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZVTextStyles.caption
                text: qsTr("Vorwahl")
            }
        }

        Column {
            width: parent.width
            spacing: 6

            // qmllint disable unqualified
            Repeater {
                model: root.form ? root.form.options.length : 0

                delegate: Row {
                    id: optionRow

                    required property int index

                    width: content.width
                    spacing: 8

                    ZVTermField {
                        id: optionField

                        objectName: "option-" + optionRow.index
                        width: optionRow.width - 52 - 8
                        placeholderText: qsTr("Option")
                        text: root.form ? root.form.options[optionRow.index] : ""
                        onTextEdited: root.form.setOption(optionRow.index, optionField.text)
                    }

                    ZVPlainButton {
                        objectName: "preset-" + optionRow.index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 52
                        height: 44
                        focusPolicy: Qt.NoFocus
                        Accessible.name: qsTr("Vorwahl")
                        Accessible.selected: root.form !== null && root.form.preset === optionRow.index
                        onClicked: root.form.togglePreset(optionRow.index)

                        ZVHoverCursor {
                            active: true
                        }

                        ZVCheckCircle {
                            anchors.centerIn: parent
                            size: 18
                            isOn: root.form !== null && root.form.preset === optionRow.index
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }

        Item {
            width: 1
            height: 8
            visible: addOption.visible
        }

        ZVToken {
            id: addOption

            objectName: "addOption"
            visible: root.form !== null && root.form.canAddOption
            isAddChip: true
            label: qsTr("Option")
            onAddClicked: root.form.addOption()
        }

        Item {
            width: 1
            height: 14
        }

        Row {
            anchors.right: parent.right
            spacing: 8

            ZVButton {
                objectName: "choiceCancel"
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("Abbrechen")
                onClicked: root.form.cancel()
            }

            ZVButton {
                objectName: "choiceConfirm"
                enabled: root.form !== null && root.form.canConfirm
                variant: ZVButtonStyle.Prominent
                size: ZVButtonStyle.Sm
                text: root.form ? root.form.confirmLabel : ""
                onClicked: root.form.confirm()
            }
        }
    }
}
