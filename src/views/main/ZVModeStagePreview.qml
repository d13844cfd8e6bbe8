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
    // The stage's colour saturation: the panel's picture is drawn at it too.
    property real saturation: 1
    readonly property bool reduceMotion: ZVEnv.reduceMotion

    // The panel's own view on the preview's model, built afresh when the mode changes.
    function load() {
        if (preview.live)
            stage.setSource("../livepill/LivePill.qml", {
                "model": preview.previews.livePill,
                "saturation": Qt.binding(() => preview.saturation)
            });
        else
            stage.setSource("../recorder/RecorderView.qml", {
                "model": preview.previews.recorder,
                "saturation": Qt.binding(() => preview.saturation)
            });
    }

    enabled: false
    onReduceMotionChanged: preview.previews.setReduceMotion(preview.reduceMotion)
    onLiveChanged: {
        if (stage.status !== Loader.Null)
            preview.load();
    }
    Component.onCompleted: {
        preview.previews.previewShown(preview.reduceMotion);
        preview.load();
    }
    Component.onDestruction: preview.previews.previewHidden()

    Loader {
        id: stage

        objectName: "stagePanel"
        anchors.fill: parent
    }
}
