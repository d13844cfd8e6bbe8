import QtQuick
import ZelvanVoice.Components

// The one confirmation dialog: the pending request of the confirmation centre on a 420-wide card
// over the window. Title, message, then the buttons: with one action cancel and the action side by
// side at the trailing edge, otherwise every action and cancel last, each across the card. No
// button reacts to Return; Escape and the dimmed backdrop cancel.
ZVModalScrim {
    id: modal

    property ConfirmModalModel confirm: null
    // The request this modal stands for; every way out names it.
    readonly property string requestId: modal.confirm ? modal.confirm.requestId : ""
    readonly property bool sideBySide: modal.actions.length === 1
    readonly property var actions: modal.confirm ? modal.confirm.actions : []

    function dismiss() {
        if (modal.confirm)
            modal.confirm.dismiss(modal.requestId);
    }
    function choose(actionId: string) {
        if (modal.confirm)
            modal.confirm.choose(modal.requestId, actionId);
    }

    visible: modal.confirm ? modal.confirm.shown : false
    cardWidth: 420
    onDismissed: modal.dismiss()

    Column {
        objectName: "confirmCard"
        width: 372
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: modal.confirm ? modal.confirm.title : ""
        Accessible.description: modal.confirm ? modal.confirm.message : ""

        ZVText {
            objectName: "confirmTitle"
            width: parent.width
            textStyle: ZVTextStyles.subheading.withSize(17)
            text: modal.confirm ? modal.confirm.title : ""
            wrapMode: Text.Wrap
        }

        ZVText {
            objectName: "confirmMessage"
            width: parent.width
            textStyle: ZVTextStyles.note
            text: modal.confirm ? modal.confirm.message : ""
            wrapMode: Text.Wrap
        }

        Item {
            objectName: "confirmActions"
            width: parent.width
            implicitHeight: 4 + (modal.sideBySide ? row.implicitHeight : column.implicitHeight)

            Row {
                id: row

                objectName: "confirmRow"
                visible: modal.sideBySide
                anchors.right: parent.right
                y: 4
                spacing: 12

                ZVButton {
                    objectName: "confirmCancel"
                    text: modal.confirm ? modal.confirm.cancelLabel : ""
                    variant: ZVButtonStyle.Neutral
                    onClicked: modal.dismiss()
                }

                // qmllint disable unqualified
                Repeater {
                    model: modal.sideBySide ? modal.actions : []

                    delegate: ZVButton {
                        required property var modelData

                        objectName: "confirmAction"
                        text: modelData.label
                        variant: modelData.destructive ? ZVButtonStyle.DangerFilled : ZVButtonStyle.Prominent
                        onClicked: modal.choose(modelData.id)
                    }
                }
                // qmllint enable unqualified
            }

            Column {
                id: column

                objectName: "confirmColumn"
                visible: !modal.sideBySide
                width: parent.width
                y: 4
                spacing: 8

                // qmllint disable unqualified
                Repeater {
                    model: modal.sideBySide ? [] : modal.actions

                    delegate: Item {
                        id: actionRow

                        required property var modelData

                        width: column.width
                        implicitHeight: actionButton.implicitHeight

                        ZVButton {
                            id: actionButton

                            objectName: "confirmAction"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: actionRow.modelData.label
                            variant: actionRow.modelData.destructive ? ZVButtonStyle.DangerFilled
                                                                  : ZVButtonStyle.Prominent
                            onClicked: modal.choose(actionRow.modelData.id)
                        }
                    }
                }
                // qmllint enable unqualified

                Item {
                    width: column.width
                    implicitHeight: cancelButton.implicitHeight

                    ZVButton {
                        id: cancelButton

                        objectName: "confirmCancel"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modal.confirm ? modal.confirm.cancelLabel : ""
                        variant: ZVButtonStyle.Neutral
                        onClicked: modal.dismiss()
                    }
                }
            }
        }
    }
}
