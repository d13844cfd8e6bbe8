import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// A glass pill of the readiness hero: an icon, a caption cut at `captionCap`, a chevron; lit
// while hovered or while its popover is open.
T.AbstractButton {
    id: control

    property string iconName
    property string caption
    property real captionCap: 240
    property bool open: false
    property bool chevron: true

    hoverEnabled: true
    padding: 0
    implicitHeight: 34
    implicitWidth: row.implicitWidth + 21
    Accessible.name: control.caption

    ZVHoverCursor {
    }

    Row {
        id: row

        x: 10
        height: parent.height
        spacing: 8

        ZVIconView {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName !== ""
            icon: control.iconName
            size: 15
            color: "white"
        }

        ZVText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, control.captionCap)
            textStyle: ZVTextStyles.label
            color: "white"
            text: control.caption
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        ZVIconView {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.chevron
            icon: "zv-chevron-down"
            size: 11
            color: "white"
            opacity: 0.8
        }
    }

    background: ZVMaterial {
        style: control.open || control.hovered ? ZVMaterial.ImageGlassHover : ZVMaterial.ImageGlass
        radius: 10
    }
}
