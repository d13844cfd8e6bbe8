import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not resolve the assistant's types that the views module
// registers from below it (QML_FOREIGN), nor ids used inside the delegates; they resolve at run
// time, and the QML smoke test loads this file without a warning.
// qmllint disable

// The assistant's badge beside the caret: a capsule with the state's icon and label inside a
// transparent border that leaves room for its animations. It never takes the focus and lets
// every click through.
SchwebePanel {
    id: panel

    required property AssistantCursorPresenter badge
    // What the level bars read while the badge listens.
    required property LevelSource level
    // The stored appearance ("appearanceMode"): light and dark force the scheme, any other value
    // follows the desktop.
    property Appearance appearance: null

    objectName: "AssistantBadge"
    allDesktops: true
    neverKey: true
    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint | Qt.WindowDoesNotAcceptFocus
           | Qt.WindowTransparentForInput
    width: 340
    height: 114
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System

    Item {
        id: capsule

        x: panel.badge.centered ? (panel.width - capsule.width) / 2 : 40
        y: panel.badge.above || panel.badge.centered ? panel.height - 40 - capsule.height : 40
        width: content.implicitWidth + 32
        height: 34
        opacity: panel.badge.visible ? 1 : 0
        scale: panel.badge.visible ? 1 : 0.88
        transformOrigin: panel.badge.centered ? Item.Bottom : panel.badge.above ? Item.BottomLeft : Item.TopLeft
        transform: Translate {
            y: panel.badge.centered && !panel.badge.visible ? 10 : 0
        }
        Accessible.role: Accessible.StaticText
        Accessible.name: panel.badge.label

        Behavior on opacity {
            NumberAnimation {
                duration: 250
                easing.type: Easing.OutCubic
            }
        }

        Behavior on scale {
            NumberAnimation {
                duration: 250
                easing.type: Easing.OutCubic
            }
        }

        ZVMaterial {
            formsWindow: true
            anchors.fill: parent
            style: ZVMaterial.FloatingPill
            capsule: true
            shadow: ZVMaterial.NoShadow
        }

        Row {
            id: content

            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 9

            Item {
                width: panel.badge.iconWidth
                height: 16

                LevelBars {
                    objectName: "AssistantBadgeBars"
                    readonly property bool shown: panel.badge.iconKind === 0 && panel.badge.hasLevelMeter

                    anchors.verticalCenter: parent.verticalCenter
                    visible: opacity > 0
                    opacity: shown ? 1 : 0
                    scale: shown ? 1 : 0.4
                    transformOrigin: Item.Left
                    meter: panel.level
                    baseHeight: 3
                    maxSpan: 13
                    farbe: ZVEnv.palette.zvAccent
                    stillBeiReduzierterBewegung: false
                    anzahl: 13
                    still: false
                    reduceMotion: ZVEnv.reduceMotion

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 250
                            easing.type: Easing.OutCubic
                        }
                    }

                    Behavior on scale {
                        NumberAnimation {
                            duration: 250
                            easing.type: Easing.OutCubic
                        }
                    }
                }

                ZVThinkingDot {
                    visible: panel.badge.iconKind === 1
                    anchors.verticalCenter: parent.verticalCenter
                }

                ZVIconView {
                    visible: panel.badge.iconKind === 2
                    anchors.verticalCenter: parent.verticalCenter
                    size: 14
                    icon: "zv-check"
                    color: ZVEnv.palette.zvAccent
                }
            }

            ZVText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZVTextStyles.label
                text: panel.badge.label
            }
        }
    }
}
