import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The picture of a mode's panel on its stage: the notch recorder for Standard, the live pill for
// Live, drawn by their own views from the shared preview session. It takes no input, and its
// level breathes while it is on screen.
Item {
    id: preview

    required property ModeStagePreviews previews
    property bool live: false
    readonly property bool reduceMotion: ZVEnv.reduceMotion

    enabled: false
    onReduceMotionChanged: preview.previews.setReduceMotion(preview.reduceMotion)
    Component.onCompleted: preview.previews.previewShown(preview.reduceMotion)
    Component.onDestruction: preview.previews.previewHidden()

    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        sourceComponent: preview.live ? pill : recorder
    }

    Component {
        id: recorder

        RecorderView {
            model: preview.previews.recorder
        }
    }

    Component {
        id: pill

        LivePill {
            model: preview.previews.livePill
        }
    }
    // qmllint enable unqualified
}
