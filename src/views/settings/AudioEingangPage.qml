import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// "Audio-Eingang": follow the system's default input or record from one chosen device; a stored
// priority list shows its own section. The device list is read when the page comes on screen.
SettingsPage {
    id: page

    required property AudioInputPageModel model

    title: qsTr("Audio-Eingang")
    Component.onCompleted: page.model.begin()

    SettingsGroup {
        Column {
            width: parent ? parent.width : 0
            spacing: 4

            Repeater {
                model: page.model.modeRows

                ZVChoiceRow {
                    required property var modelData

                    objectName: "mode-" + modelData.value
                    width: parent.width
                    title: modelData.title
                    desc: modelData.desc
                    selected: modelData.selected
                    deviates: false
                    onPicked: page.model.pickMode(modelData.value)
                }
            }
        }
    }

    Item {
        id: modeSection

        width: parent ? parent.width : 0
        height: sectionColumn.height

        Column {
            id: sectionColumn

            x: 72
            width: modeSection.width - 72

            // The system's default input.
            SettingsGroup {
                visible: page.model.mode === "systemDefault"
                height: visible ? implicitHeight : 0

                ZVSettingsRow {
                    objectName: "row-defaultInput"
                    width: parent ? parent.width : 0
                    title: qsTr("Aktueller Standard-Eingang")

                    ZVText {
                        objectName: "defaultInputLabel"
                        textStyle: ZVTextStyles.body.withSize(14)
                        color: ZVEnv.palette.zvTextSecondary
                        text: page.model.defaultInputLabel
                        textFormat: Text.PlainText
                    }
                }
            }

            // One chosen device.
            SettingsGroup {
                visible: page.model.mode === "specificDevice"
                height: visible ? implicitHeight : 0

                ZVGroupNote {
                    objectName: "noDeviceNote"
                    visible: page.model.deviceRows.length === 0
                    width: parent ? parent.width : 0
                    text: qsTr("Kein Mikrofon gefunden.")
                }

                Column {
                    visible: page.model.deviceRows.length > 0
                    width: parent ? parent.width : 0
                    spacing: 4

                    Repeater {
                        model: page.model.deviceRows

                        ZVChoiceRow {
                            required property var modelData

                            objectName: "device-" + modelData.uid
                            width: parent.width
                            title: modelData.label
                            titleBadge: modelData.badge
                            selected: modelData.selected
                            deviates: false
                            onPicked: page.model.pickDevice(modelData.uid)
                        }
                    }
                }

                Item {
                    width: 1
                    height: 16
                }

                ZVNotice {
                    objectName: "airPodsNotice"
                    width: parent ? parent.width : 0
                    tone: ZVNotice.Info
                    text: qsTr("Falls du ein Bluetooth-Headset verwendest, wähle für optimale Diktatqualität stattdessen das eingebaute Mikrofon dieses Computers oder ein hochwertiges Verkabeltes.")
                }

                Item {
                    width: 1
                    height: 8
                }
            }

            // The priority list.
            SettingsGroup {
                visible: page.model.mode === "priorityList"
                height: visible ? implicitHeight : 0

                ZVGroupNote {
                    width: parent ? parent.width : 0
                    text: qsTr("Beim Diktatstart wird das erste verfügbare Gerät der Liste verwendet; ist keines verfügbar, das eingebaute Mikrofon.")
                }

                ZVGroupNote {
                    objectName: "emptyPriorityNote"
                    visible: page.model.priorityRows.length === 0
                    width: parent ? parent.width : 0
                    text: qsTr("Noch keine Geräte in der Liste.")
                }

                Repeater {
                    model: page.model.priorityRows

                    SettingsLabelRow {
                        id: entryRow

                        required property var modelData
                        required property int index

                        objectName: "priority-" + modelData.uid
                        width: parent ? parent.width : 0
                        label: Row {
                            spacing: 8

                            ZVText {
                                textStyle: ZVTextStyles.body.withSize(13.5)
                                color: ZVEnv.palette.zvTextSecondary
                                text: entryRow.modelData.position
                            }

                            Column {
                                ZVText {
                                    textStyle: ZVTextStyles.body.withSize(14.5)
                                    text: entryRow.modelData.name
                                    textFormat: Text.PlainText
                                }

                                ZVText {
                                    visible: !entryRow.modelData.available
                                    textStyle: ZVTextStyles.body.withSize(13.5)
                                    color: ZVEnv.palette.zvTextSecondary
                                    text: qsTr("Nicht verfügbar")
                                }
                            }
                        }

                        Row {
                            PriorityButton {
                                objectName: "moveUp"
                                rotation: 180
                                enabled: entryRow.modelData.canMoveUp
                                iconName: "zv-chevron-down"
                                onClicked: page.model.moveEntry(entryRow.index, -1)
                            }

                            PriorityButton {
                                objectName: "moveDown"
                                enabled: entryRow.modelData.canMoveDown
                                iconName: "zv-chevron-down"
                                onClicked: page.model.moveEntry(entryRow.index, 1)
                            }

                            PriorityButton {
                                objectName: "remove"
                                iconName: "zv-x"
                                onClicked: page.model.removeEntry(entryRow.modelData.uid)
                            }
                        }
                    }
                }

                ZVPlainButton {
                    id: addButton

                    objectName: "addDeviceButton"
                    text: qsTr("Gerät hinzufügen")
                    visible: page.model.addableRows.length > 0
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 8
                    onClicked: addMenu.popup(addButton, 0, addButton.height)

                    contentItem: Row {
                        spacing: 8

                        ZVIconView {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 12
                            height: 12
                            size: 12
                            icon: "zv-plus"
                            color: ZVEnv.palette.zvTextSecondary
                        }

                        ZVText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZVTextStyles.bodyMedium.withSize(13.5)
                            color: ZVEnv.palette.zvTextSecondary
                            text: addButton.text
                        }
                    }

                    Menu {
                        id: addMenu

                        objectName: "addDeviceMenu"

                        Repeater {
                            model: page.model.addableRows

                            MenuItem {
                                required property var modelData

                                objectName: "add-" + modelData.uid
                                text: modelData.label
                                onTriggered: page.model.addDevice(modelData.uid)
                            }
                        }
                    }
                }
            }
        }
    }

    component PriorityButton: ZVPlainButton {
        id: button

        property string iconName

        width: 26
        height: 26
        focusPolicy: Qt.NoFocus

        ZVHoverCursor {
            active: button.enabled
        }

        contentItem: Item {
            ZVIconView {
                anchors.centerIn: parent
                width: 13
                height: 13
                size: 13
                icon: button.iconName
                color: button.enabled ? ZVEnv.palette.zvTextSecondary : ZVEnv.palette.zvTextPlaceholder
            }
        }
    }
}
