import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The continue button of a practice page: while the goal is open a press shakes it and shows
// the hint under it until 3 s after the latest press; once unlocked a press continues.
Column {
    id: root

    property string title: qsTr("Weiter")
    property alias unlocked: gate.unlocked
    property string lockedHint
    property int alignment: Qt.AlignLeft
    property real shakeValue: gate.attempts
    readonly property alias gate: gate

    signal continued

    spacing: 8

    OnboardingGate {
        id: gate

        onContinued: root.continued()
    }

    Behavior on shakeValue {
        NumberAnimation {
            duration: 400
        }
    }

    Item {
        width: root.width
        height: button.implicitHeight

        ZVButton {
            id: button

            objectName: "GatedContinueButton"
            text: root.title
            variant: ZVButtonStyle.Prominent
            size: ZVButtonStyle.Sm
            opacity: root.unlocked ? 1 : 0.55
            x: (root.alignment === Qt.AlignHCenter ? (parent.width - width) / 2 : root.alignment === Qt.AlignRight
                                                      ? parent.width - width : 0) + OnboardingGeometry.shakeOffset(
                   6, 3, root.shakeValue)
            onClicked: gate.press()
        }
    }

    ZVText {
        objectName: "GatedContinueHint"
        width: root.width
        textStyle: OnboardingStyles.secondary
        text: root.lockedHint
        wrapMode: Text.Wrap
        horizontalAlignment: root.alignment === Qt.AlignRight ? Text.AlignRight : root.alignment
                                                                === Qt.AlignHCenter ? Text.AlignHCenter : Text.AlignLeft
        opacity: gate.hintVisible ? 1 : 0
        Accessible.ignored: !gate.hintVisible

        Behavior on opacity {
            enabled: !root.unlocked

            NumberAnimation {
                duration: gate.showHint ? 200 : 500
                easing.type: Easing.InOutQuad
            }
        }
    }
}
