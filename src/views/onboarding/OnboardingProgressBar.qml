import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// How far the user is in the flow: a thin track with the onboarding gradient filled from the
// leading edge (at least a 6-point stub), read out as "Schritt n von m".
Item {
    id: root

    property int step: 0
    property int total: 0
    // Animated on changes of the step; the width follows the bar at once.
    property real fraction: OnboardingGeometry.progressFraction(root.step, root.total)
    readonly property real fillWidth: Math.max(root.width * root.fraction, 6)

    implicitHeight: 4.5
    Accessible.role: Accessible.ProgressBar
    Accessible.name: OnboardingGeometry.progressLabel(root.step, root.total)

    Behavior on fraction {
        NumberAnimation {
            duration: 400
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.2, 0.7, 0.2, 1.0, 1, 1]
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g, ZVEnv.palette.zvInkWash.b, 0.12)
        Accessible.ignored: true
    }

    Item {
        objectName: "ProgressFill"
        width: root.fillWidth
        height: parent.height
        clip: true
        Accessible.ignored: true

        Rectangle {
            width: root.width
            height: parent.height
            radius: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal

                GradientStop {
                    position: 0
                    color: ZVEnv.palette.zvOnboardingGradient[0].color
                }
                GradientStop {
                    position: 0.35
                    color: ZVEnv.palette.zvOnboardingGradient[1].color
                }
                GradientStop {
                    position: 0.62
                    color: ZVEnv.palette.zvOnboardingGradient[2].color
                }
                GradientStop {
                    position: 0.88
                    color: ZVEnv.palette.zvOnboardingGradient[3].color
                }
                GradientStop {
                    position: 1
                    color: ZVEnv.palette.zvOnboardingGradient[4].color
                }
            }
        }
    }
}
