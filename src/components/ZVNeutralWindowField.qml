import QtQuick
import ZelvanVoice.Components

// The background of a page in the neutral look: a flat colour with a faint tiled grain.
Rectangle {
    id: field

    property color base: ZVEnv.palette.zvNeutralBackground

    color: field.base
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        source: "qrc:/zv/artwork/zvWindowGrain.png"
        fillMode: Image.Tile
        smooth: false
        opacity: 0.0042627654
    }
}
