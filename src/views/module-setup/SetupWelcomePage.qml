import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The welcome page: the module's picture, its heading and paragraphs, "Später" and
// "Jetzt einrichten".
Item {
    id: welcome

    required property ModuleSetupCardModel card

    Image {
        id: picture

        width: welcome.width
        height: 310
        source: welcome.card.welcomeImage
        sourceSize.width: 640
        fillMode: Image.PreserveAspectCrop
        clip: true
        Accessible.ignored: true
    }

    Column {
        x: 28
        y: picture.height + 20
        width: welcome.width - 56
        spacing: 12

        ZVText {
            objectName: "welcomeTitle"
            width: parent.width
            textStyle: ZVTextStyles.title
            text: welcome.card.welcomeTitle
            wrapMode: Text.Wrap
        }

        Repeater {
            model: welcome.card.welcomeBody

            ZVText {
                id: paragraph

                required property string modelData

                width: parent.width
                text: paragraph.modelData
                wrapMode: Text.Wrap
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 26
        spacing: 16

        ZVButton {
            objectName: "laterButton"
            anchors.verticalCenter: parent.verticalCenter
            variant: ZVButtonStyle.Text
            size: ZVButtonStyle.Md
            text: qsTr("Später")
            onClicked: welcome.card.close()
        }

        ZVButton {
            objectName: "setUpNowButton"
            anchors.verticalCenter: parent.verticalCenter
            variant: ZVButtonStyle.Prominent
            size: ZVButtonStyle.Md
            text: qsTr("Jetzt einrichten")
            onClicked: welcome.card.goTo(1)
        }
    }
}
