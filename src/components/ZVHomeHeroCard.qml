import QtQuick
import ZelvanVoice.Components

// The frame of the start page's readiness hero: generous padding, at least 238 high, on the banner
// picture with a navy shade at its leading side. The background takes no clicks.
Item {
    id: root

    default property alias content: contentSlot.data

    implicitHeight: Math.max(238, contentSlot.childrenRect.height + 22 + 24)

    // The picture with a navy shade at its leading side, drawn as one; assistive technology
    // passes it by, as an item that says nothing.
    ZVImage {
        anchors.fill: parent
        source: ":/zv/artwork/HomeHeroBanner.svg"
        horizontalAlignment: Qt.AlignRight
        radius: 22
        shade: Qt.rgba(ZVEnv.palette.zvHeroNavy.r, ZVEnv.palette.zvHeroNavy.g, ZVEnv.palette.zvHeroNavy.b, 0.22)
    }

    Item {
        id: contentSlot

        x: 32
        y: 22
        width: root.width - 32 - 28
        height: root.height - 22 - 24
    }
}
