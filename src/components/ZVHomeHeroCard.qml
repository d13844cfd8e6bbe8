import QtQuick
import ZelvanVoice.Components

// The frame of the start page's readiness hero: generous padding, at least 238 high, on the banner
// picture with a navy shade at its leading side. The background takes no clicks.
Item {
    id: root

    default property alias content: contentSlot.data

    implicitHeight: Math.max(238, contentSlot.childrenRect.height + 22 + 24)

    Item {
        anchors.fill: parent
        Accessible.ignored: true

        ZVImage {
            anchors.fill: parent
            source: ":/zv/artwork/HomeHeroBanner.svg"
            horizontalAlignment: Qt.AlignRight
            radius: 22
        }

        Rectangle {
            anchors.fill: parent
            radius: 22
            gradient: Gradient {
                orientation: Gradient.Horizontal

                GradientStop {
                    position: 0
                    color: Qt.rgba(ZVEnv.palette.zvHeroNavy.r, ZVEnv.palette.zvHeroNavy.g,
                                   ZVEnv.palette.zvHeroNavy.b, 0.22)
                }

                GradientStop {
                    position: 0.56
                    color: Qt.rgba(ZVEnv.palette.zvHeroNavy.r, ZVEnv.palette.zvHeroNavy.g,
                                   ZVEnv.palette.zvHeroNavy.b, 0)
                }
            }
        }
    }

    Item {
        id: contentSlot

        x: 32
        y: 22
        width: root.width - 32 - 28
        height: root.height - 22 - 24
    }
}
