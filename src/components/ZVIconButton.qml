import QtQuick
import ZelvanVoice.Components

// A square button showing only an icon, with a faint wash on hover and a tooltip after a short
// rest. With a confirmation icon, a click shows that icon in the accent colour until 1.4 s after
// the last click.
ZVPlainButton {
    id: control

    property string iconName
    property string tooltip
    property real size: 30
    property color tint: ZVEnv.palette.zvTextSecondary
    property string confirmIcon: ""
    readonly property bool confirmed: flash.confirmed

    // A click, reported before the confirmation starts.
    signal activated

    implicitWidth: control.size
    implicitHeight: control.size
    Accessible.name: control.tooltip
    onHoveredChanged: {
        if (control.hovered)
            wash.active = true;
    }
    onClicked: {
        control.activated();
        flash.trigger();
    }

    ZVConfirmFlash {
        id: flash

        armed: control.confirmIcon !== ""
    }

    ZVHoverCursor {
    }

    Item {
        anchors.fill: parent

        // The wash is made the first time the pointer comes over the button.
        Loader {
            id: wash

            anchors.fill: parent
            active: false

            // The linter of this Qt version does not see the file's ids inside an inline
            // component; they resolve at run time.
            // qmllint disable unqualified
            sourceComponent: Rectangle {
                id: washFill

                radius: control.size >= 30 ? 8 : 7
                color: ZVEnv.palette.zvInkWash
                // Made as the pointer arrives: it fades in from clear.
                opacity: 0
                Component.onCompleted: washFill.opacity = Qt.binding(() => control.hovered ? 0.06 : 0)

                Behavior on opacity {
                    NumberAnimation {
                        duration: 120
                        easing.type: Easing.InOutQuad
                    }
                }
            }
            // qmllint enable unqualified
        }

        ZVIconView {
            objectName: "glyph"
            anchors.centerIn: parent
            size: control.size >= 30 ? 17 : 15
            icon: flash.confirmed && control.confirmIcon !== "" ? control.confirmIcon : control.iconName
            color: flash.confirmed ? ZVEnv.palette.zvAccent : control.tint
        }
    }

    ZVIconHoverTooltip {
        text: control.tooltip
    }
}
