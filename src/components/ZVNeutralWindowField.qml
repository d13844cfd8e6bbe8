import QtQuick
import ZelvanVoice.Components

// The background of a page in the neutral look: a flat colour with a faint tiled grain.
Rectangle {
    id: field

    property color base: ZVEnv.palette.zvNeutralBackground

    color: field.base
    Accessible.ignored: true

    // The software renderer blends in whole steps of 1/256, in which a grain this faint rounds
    // away to nothing: there it would cost a blend over the whole window and show no pixel, and
    // its picture is not even read.
    Image {
        id: grain

        visible: field.GraphicsInfo.api !== GraphicsInfo.Software
        anchors.fill: parent
        source: grain.visible ? "qrc:/zv/artwork/zvWindowGrain.png" : ""
        fillMode: Image.Tile
        smooth: false
        opacity: 0.0042627654
    }
}
