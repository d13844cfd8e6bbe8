import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import ZelvanVoice.Components

// The standard button: variant, size, the surface theme of its window, hover and enabled state
// decide its look (ZVButtonStyle). Pressing changes nothing on screen; no focus ring is drawn.
T.AbstractButton {
    id: control

    property int variant: ZVButtonStyle.Neutral
    property int size: ZVButtonStyle.Md
    property bool fullWidth: false
    property bool flushLeading: false
    // Optional: a spinner or an icon before the label, an icon after it.
    property bool busy: false
    property string leadingIcon: ""
    property real leadingIconSize: 14
    property color leadingIconColor: control.foreground
    property string trailingIcon: ""
    property real trailingIconSize: 16
    // The space between the row's pieces.
    property real labelSpacing: control.leadingIcon !== "" ? 5 : 6
    property real trailingIconRotation: 0
    readonly property zvButtonLook look: ZVButtonStyle.look(control.variant, control.size, ZVEnv.surfaceTheme,
                                                            control.fullWidth, control.flushLeading, control.hovered,
                                                            control.enabled)
    readonly property color foreground: ZVEnv.palette.color(control.look.foreground)
    // The label's natural width and what stands beside it (not the row, whose width follows the button).
    readonly property real contentWidth: label.implicitWidth + (control.busy ? 22 : 0) + (control.trailingIcon !== ""
                                                                                          ? control.trailingIconSize + control.labelSpacing : 0)
                                         + (control.leadingIcon !== "" ? control.leadingIconSize + control.labelSpacing : 0)

    hoverEnabled: true
    padding: 0
    implicitHeight: control.look.height
    implicitWidth: Math.max(control.look.minWidth, control.contentWidth + 2 * control.look.padding) + 2
                   * control.look.outerInset
    opacity: control.look.opacity

    ZVHoverCursor {
        active: control.enabled
    }

    Item {
        anchors.fill: parent

        Row {
            id: labelRow

            readonly property real room: control.width - 2 * (control.look.padding + control.look.outerInset)

            x: control.flushLeading ? 0 : Math.max(control.look.padding + control.look.outerInset,
                                                   (control.width - width) / 2)
            anchors.verticalCenter: parent.verticalCenter
            spacing: control.labelSpacing

            // Made when first needed: most buttons never show it.
            Loader {
                active: control.busy
                visible: control.busy
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter

                // Destroyed again when the button is no longer busy.
                sourceComponent: BusyIndicator {
                    running: true
                }
            }

            ZVIconView {
                visible: control.leadingIcon !== ""
                anchors.verticalCenter: parent.verticalCenter
                icon: control.leadingIcon
                size: control.leadingIconSize
                color: control.leadingIconColor
            }

            ZVText {
                id: label

                width: Math.min(implicitWidth, Math.max(0, labelRow.room - (control.busy ? 22 : 0)
                                                        - (control.trailingIcon !== "" ? control.trailingIconSize
                                                                                         + control.labelSpacing : 0)
                                                        - (control.leadingIcon !== "" ? control.leadingIconSize
                                                                                        + control.labelSpacing : 0)))
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZVTextStyles.buttonLabel
                color: control.foreground
                text: control.text
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            ZVIconView {
                visible: control.trailingIcon !== ""
                anchors.verticalCenter: parent.verticalCenter
                icon: control.trailingIcon
                size: control.trailingIconSize
                rotation: control.trailingIconRotation
                color: control.foreground
            }
        }
    }

    background: Item {
        ZVMaterial {
            visible: control.look.surface !== ZVButtonStyle.NoSurface
            anchors.fill: parent
            anchors.margins: -margin
            style: control.look.surface === ZVButtonStyle.ProminentSurface ? ZVMaterial.Prominent : ZVMaterial.Control
            radius: control.look.radius
        }

        // The hover interior of the neutral look.
        Rectangle {
            visible: control.look.surface === ZVButtonStyle.ControlSurface
            anchors.fill: parent
            anchors.margins: 3
            radius: Math.max(0, control.look.radius - 3)
            color: ZVEnv.palette.zvButtonHoverInterior
            opacity: control.look.hoverInterior

            Behavior on opacity {
                NumberAnimation {
                    duration: 120
                    easing.type: Easing.OutCubic
                }
            }
        }

        ZVHoverPlate {
            visible: control.variant === ZVButtonStyle.Quiet
            anchors.fill: parent
            radius: control.look.radius
            shown: control.look.quietPlate
        }

        // The danger fill with its hairline halo.
        Rectangle {
            visible: control.look.dangerFill
            anchors.fill: parent
            anchors.margins: -0.5
            radius: control.look.radius + 0.5
            color: Qt.rgba(0, 0, 0, 0.22)
        }

        Rectangle {
            visible: control.look.dangerFill
            anchors.fill: parent
            radius: control.look.radius
            color: ZVEnv.palette.zvDanger
        }

        Rectangle {
            anchors.fill: parent
            radius: control.look.radius
            color: "white"
            opacity: control.look.whiteOverlay

            Behavior on opacity {
                NumberAnimation {
                    duration: 120
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
}
