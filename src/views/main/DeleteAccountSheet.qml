import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The last step before the account is deleted: the e-mail address must be typed before the
// delete button works. The sheet never closes itself; cancelling is its owner's.
Column {
    id: sheet

    required property AccountPageModel model
    property alias typed: field.text
    readonly property bool confirmed: sheet.model.isConfirmed(field.text) && sheet.model.email !== ""

    signal cancel

    spacing: 16

    ZVText {
        width: parent.width
        textStyle: ZVTextStyles.body.withSize(17).withWeight(ZVTextStyles.Semibold)
        color: ZVEnv.palette.zvTextPrimary
        text: qsTr("Konto endgültig löschen")
    }

    ZVText {
        width: parent.width
        textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
        color: ZVEnv.palette.zvTextSecondary
        wrapMode: Text.Wrap
        text: qsTr("Diese Aktion ist unwiderruflich. Dein Konto und alle Daten – Verlauf, Wörterbuch, Ersetzungen, Profil und Verbrauch – werden lokal und auf dem Server gelöscht.")
    }

    Column {
        width: parent.width
        spacing: 8

        ZVText {
            width: parent.width
            textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
            color: ZVEnv.palette.zvTextSecondary
            wrapMode: Text.Wrap
            text: qsTr("Tippe zur Bestätigung deine E-Mail-Adresse ein:")
        }

        // Plain text that cannot be selected, so it cannot be copied into the field.
        ZVText {
            objectName: "sheetEmail"
            width: parent.width
            textStyle: ZVTextStyles.body.withSize(13.5).withWeight(ZVTextStyles.Regular)
            color: ZVEnv.palette.zvTextPrimary
            text: sheet.model.email
        }

        ZVTermField {
            id: field

            objectName: "sheetEmailField"
            width: parent.width
            placeholderText: qsTr("E-Mail-Adresse")
            enabled: !sheet.model.isDeleting
        }
    }

    ZVFieldNote {
        objectName: "sheetError"
        visible: sheet.model.actionError !== ""
        width: parent.width
        text: sheet.model.actionError
        tone: ZVFieldNote.Danger
    }

    Row {
        anchors.right: parent.right
        spacing: 12

        ZVButton {
            objectName: "sheetCancel"
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Md
            text: qsTr("Abbrechen")
            enabled: !sheet.model.isDeleting
            onClicked: sheet.cancel()
        }

        ZVButton {
            objectName: "sheetDelete"
            variant: ZVButtonStyle.DangerFilled
            size: ZVButtonStyle.Md
            text: qsTr("Konto endgültig löschen")
            busy: sheet.model.isDeleting
            enabled: sheet.confirmed && !sheet.model.isDeleting
            onClicked: sheet.model.deleteAccount(field.text)
        }
    }
}
