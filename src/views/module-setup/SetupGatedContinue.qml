import QtQuick
import ZelvanVoice.Components

// The continue button of a setup step: while locked it is dimmed, and a press shows the hint
// next to it and shakes the button once instead of moving on (the owner decides and times it).
Item {
    id: gate

    property string title
    property bool unlocked: true
    property string lockedHint
    property bool hintShown: false
    // Each increase shakes the button once.
    property int shakeToken: 0

    signal pressed

    onShakeTokenChanged: shake.restart()

    implicitWidth: 180
    implicitHeight: button.implicitHeight

    ZVButton {
        id: button

        objectName: "continueAction"
        anchors.right: parent.right
        variant: ZVButtonStyle.Prominent
        size: ZVButtonStyle.Sm
        text: gate.title
        opacity: gate.unlocked ? 1 : 0.55
        onClicked: gate.pressed()

        SequentialAnimation on anchors.rightMargin {
            id: shake

            running: false

            NumberAnimation {
                to: 6
                duration: 100
            }
            NumberAnimation {
                to: -6
                duration: 150
            }
            NumberAnimation {
                to: 0
                duration: 150
            }
        }
    }

    ZVText {
        id: hint

        objectName: "lockedHint"
        anchors.right: parent.right
        anchors.bottom: button.top
        anchors.bottomMargin: 6
        width: Math.min(implicitWidth, 320)
        horizontalAlignment: Text.AlignRight
        textStyle: ZVTextStyles.note
        text: gate.lockedHint
        wrapMode: Text.Wrap
        opacity: gate.hintShown ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: gate.hintShown ? 200 : 500
                easing.type: Easing.InOutQuad
            }
        }
    }
}
