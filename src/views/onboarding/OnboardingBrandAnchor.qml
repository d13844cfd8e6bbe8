import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The brand mark in the page header with the two hidden gestures: five quick taps skip, a press
// held 2 s unlocks dictation early. What they do is the enclosing OnboardingSecrets.actions'.
Item {
    id: root

    implicitWidth: 28.8
    implicitHeight: 28.8

    OnboardingBrandAnchorModel {
        id: anchorModel

        item: root
    }

    BrandGlyph {
        anchors.centerIn: parent
        size: 28.8
        color: ZVEnv.palette.zvTextPrimary
        scale: anchorModel.pulse ? 1.18 : 1

        Behavior on scale {
            NumberAnimation {
                duration: anchorModel.pulse ? 160 : 340
                easing.type: anchorModel.pulse ? Easing.OutQuad : Easing.InQuad
            }
        }
    }

    MouseArea {
        objectName: "BrandAnchorArea"
        anchors.fill: parent
        onPressed: mouse => anchorModel.pressStarted(mouse.x, mouse.y)
        onPositionChanged: mouse => anchorModel.pressMoved(mouse.x, mouse.y)
        onReleased: anchorModel.pressEnded()
        onCanceled: anchorModel.pressEnded()
        onClicked: anchorModel.tap()
    }
}
