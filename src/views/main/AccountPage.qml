import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// "Konto": who is signed in, signing out, the store's error and deleting the account.
ScrollView {
    id: page

    required property AccountPageModel model

    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    Component.onCompleted: page.model.pageShown()

    Column {
        width: page.availableWidth

        ZVScreenTitle {
            width: parent.width
            title: qsTr("Konto")

            ZVButton {
                objectName: "signOutButton"
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                text: qsTr("Abmelden")
                trailingIcon: "zv-logout"
                trailingIconSize: 14
                onClicked: page.model.requestSignOut()
            }
        }

        Item {
            width: 1
            height: 26
        }

        Column {
            width: Math.min(760, parent.width)
            spacing: 3

            ZVText {
                objectName: "accountName"
                width: parent.width
                textStyle: ZVTextStyles.body.withSize(17).withWeight(ZVTextStyles.Semibold)
                color: ZVEnv.palette.zvTextPrimary
                text: page.model.displayName
            }

            ZVText {
                objectName: "accountEmail"
                width: parent.width
                textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
                color: ZVEnv.palette.zvTextSecondary
                wrapMode: Text.Wrap
                text: page.model.email
            }
        }

        Column {
            width: parent.width
            topPadding: 30
            spacing: 12

            ZVNotice {
                objectName: "accountError"
                visible: page.model.actionError !== ""
                width: parent.width
                tone: ZVNotice.Warning
                text: page.model.actionError
            }
        }

        Item {
            width: 1
            height: 40
        }

        Item {
            width: parent.width
            height: deleteButton.height

            ZVButton {
                id: deleteButton

                objectName: "deleteAccountButton"
                anchors.right: parent.right
                variant: ZVButtonStyle.DangerText
                size: ZVButtonStyle.Md
                text: qsTr("Konto löschen")
                leadingIcon: "zv-trash"
                labelSpacing: 8
                enabled: !page.model.isDeleting
                onClicked: page.model.requestDeleteAccount()
            }
        }
    }
}
