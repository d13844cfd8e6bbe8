import QtQuick
import ZelvanVoice.Components

// One key cap. Compact: 22 high, inline in rows and texts. Large: `height` high, like a real key
// (the Menu key, which plays Fn, with its mark; a wide space bar and shift key). On a picture it
// is glass with white text.
Item {
    id: cap

    property int kind: ZVKeyCaps.Label
    property string text
    property bool compact: true
    property real capHeight: 50
    property bool imageGround: false
    property bool hovered: false
    readonly property bool neutral: ZVEnv.surfaceTheme === ZVEnv.Neutral
    readonly property var large: cap.compact ? null : ZVKeyCaps.largeMetrics(cap.kind, cap.capHeight)
    readonly property string compactText: ZVKeyCaps.compactText({
                                                                     "kind": cap.kind,
                                                                     "text": cap.text,
                                                                     "imageGround": cap.imageGround
                                                                 })
    readonly property string largeText: ZVKeyCaps.largeText({
                                                                 "kind": cap.kind,
                                                                 "text": cap.text
                                                             })
    readonly property color ink: cap.imageGround ? "white" : ZVEnv.palette.zvTextPrimary

    implicitHeight: cap.compact ? 22 : cap.capHeight
    implicitWidth: cap.compact
                   ? Math.max(cap.kind === ZVKeyCaps.Space && cap.imageGround ? 46 : 22, compactLabel.implicitWidth + 14)
                   : Math.max(cap.large.minWidth, cap.large.width > 0 ? cap.large.width : largeParts.implicitWidth + 24)

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        radius: cap.compact ? 6 : cap.large.radius
        style: cap.compact ? (cap.imageGround ? ZVMaterial.ImageGlassInset : cap.neutral ? ZVMaterial.Control
                                                                                     : ZVMaterial.Selected)
                           : (cap.imageGround ? (cap.hovered ? ZVMaterial.ImageGlassHover : ZVMaterial.ImageGlass)
                                          : ZVMaterial.Keycap)
        shadow: cap.compact && !cap.imageGround ? ZVMaterial.KeycapShadow : ZVMaterial.DefaultShadow
    }

    ZVText {
        id: compactLabel

        visible: cap.compact
        anchors.centerIn: parent
        textStyle: ZVTextStyles.keycap.withSize(cap.neutral && !cap.imageGround ? 12.5 : 11.5)
        color: cap.ink
        text: cap.compactText
        maximumLineCount: 1
    }

    // A large cap's labels; a compact cap makes none of them.
    Loader {
        id: largeParts

        anchors.fill: parent
        active: !cap.compact

        // Its implicit width is the label's.
        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: Item {
            implicitWidth: largeLabel.implicitWidth

            ZVText {
                id: largeLabel

                visible: cap.kind === ZVKeyCaps.Label || cap.kind === ZVKeyCaps.Shift
                anchors.centerIn: parent
                textStyle: ZVTextStyles.keycap
                color: cap.ink
                text: cap.largeText
                maximumLineCount: 1
            }

            ZVIconView {
                visible: cap.kind === ZVKeyCaps.Fn
                x: 0.14 * cap.capHeight
                y: cap.height - 0.12 * cap.capHeight - height
                icon: "zv-menu-key"
                size: 11
                color: cap.imageGround ? "white" : ZVEnv.palette.zvTextSecondary
            }

            ZVText {
                visible: cap.kind === ZVKeyCaps.Fn
                x: cap.width - 0.18 * cap.capHeight - width
                y: 0.12 * cap.capHeight
                textStyle: ZVTextStyles.keycap
                color: cap.ink
                text: cap.kind === ZVKeyCaps.Fn ? cap.largeText : ""
            }
        }
        // qmllint enable unqualified
    }
}
