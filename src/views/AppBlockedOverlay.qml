import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The blocking card while this version is no longer supported: over everything in the window,
// with no way to dismiss it (neither a click beside the card nor Escape). "Jetzt aktualisieren"
// asks for the update; the dictation line shows when the updater must wait for a dictation.
ZVModalScrim {
    id: overlay

    required property AppBlockedOverlayModel model

    objectName: "blockedOverlay"
    cardWidth: 420
    // Neither the dimmed area nor Escape close the card.
    onDismissed: {
    }

    Column {
        objectName: "blockedCard"
        width: 372
        spacing: 16

        ZVText {
            objectName: "blockedTitle"
            width: parent.width
            textStyle: ZVTextStyles.subheading.withSize(17)
            text: overlay.model.title
            wrapMode: Text.Wrap
        }

        ZVText {
            objectName: "blockedMessage"
            width: parent.width
            textStyle: ZVTextStyles.note
            text: overlay.model.message
            wrapMode: Text.Wrap
        }

        ZVText {
            objectName: "blockedDictationNotice"
            visible: overlay.model.blockedByDictation
            width: parent.width
            textStyle: ZVTextStyles.caption
            color: ZVEnv.palette.zvTextSecondary
            text: overlay.model.dictationNotice
            wrapMode: Text.Wrap
        }

        Item {
            width: parent.width
            implicitHeight: updateButton.implicitHeight
            height: implicitHeight

            ZVButton {
                id: updateButton

                objectName: "blockedUpdateButton"
                anchors.right: parent.right
                text: qsTr("Jetzt aktualisieren")
                variant: ZVButtonStyle.Prominent
                size: ZVButtonStyle.Md
                enabled: !overlay.model.checking
                onClicked: overlay.model.installUpdate()
            }
        }
    }
}
