import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified

// The frame of a numbered setup step: "Schritt n von 5" with "Überspringen", the page's title,
// its content, and at the bottom "Zurück", the page dots and the gated continue button.
Item {
    id: frame

    required property ModuleSetupCardModel card
    // The content is centred (the last step) instead of aligned leading.
    property bool centred: false
    default property alias content: contentColumn.data

    Item {
        id: header

        x: 32
        y: 24
        width: frame.width - 64
        height: Math.max(stepLabel.implicitHeight, skipButton.visible ? skipButton.implicitHeight : 0)

        ZVText {
            id: stepLabel

            objectName: "stepText"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.label
            color: ZVEnv.palette.zvTextSecondary
            text: frame.card.stepText
        }

        ZVButton {
            id: skipButton

            objectName: "skipButton"
            visible: frame.card.showsSkip
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            variant: ZVButtonStyle.Text
            size: ZVButtonStyle.Md
            text: qsTr("Überspringen")
            onClicked: frame.card.close()
        }
    }

    ZVText {
        id: titleText

        objectName: "pageTitle"
        visible: frame.card.pageTitle !== ""
        x: 32
        y: header.y + header.height + 12
        width: frame.width - 64
        textStyle: ZVTextStyles.title
        text: frame.card.pageTitle
        wrapMode: Text.Wrap
    }

    Column {
        id: contentColumn

        x: 32
        y: (titleText.visible ? titleText.y + titleText.height : header.y + header.height) + 16
        width: frame.width - 64
        spacing: frame.card.contentSpacing
    }

    Item {
        id: navigation

        x: 32
        y: frame.height - 16 - height
        width: frame.width - 64
        height: Math.max(backButton.implicitHeight, gate.implicitHeight)

        ZVButton {
            id: backButton

            objectName: "backButton"
            variant: ZVButtonStyle.Text
            size: ZVButtonStyle.Md
            text: qsTr("Zurück")
            opacity: frame.card.backShown ? 1 : 0
            enabled: frame.card.backShown
            onClicked: frame.card.goBack()
        }

        Row {
            objectName: "pageDots"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            spacing: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: frame.card.stepText

            Repeater {
                model: 5

                Rectangle {
                    id: dot

                    required property int index

                    width: 6
                    height: 6
                    radius: 3
                    color: ZVEnv.palette.zvTextPrimary
                    opacity: dot.index + 1 === frame.card.page ? 0.9 : 0.22
                }
            }
        }

        SetupGatedContinue {
            id: gate

            objectName: "continueButton"
            anchors.right: parent.right
            title: frame.card.continueTitle
            unlocked: frame.card.continueUnlocked
            lockedHint: frame.card.lockedHint
            hintShown: frame.card.lockedHintShown
            shakeToken: frame.card.shakeToken
            onPressed: frame.card.continuePressed()
        }
    }
}
