import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The inline player of a recording: play and pause, a bar that seeks where a click or drag ends,
// and the elapsed and total time. Playback stops when the player goes.
Item {
    id: player

    required property RecordingPlayback playback

    implicitHeight: 28 + 16
    Component.onDestruction: {
        if (player.playback)
            player.playback.stop();
    }

    ZVMaterial {
        anchors.fill: parent
        style: ZVMaterial.Control
        radius: 10
    }

    Row {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24
        spacing: 12

        ZVPlainButton {
            id: toggle

            objectName: "playerToggle"
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            Accessible.name: player.playback.isPlaying ? qsTr("Pause") : qsTr("Abspielen")
            onClicked: player.playback.toggle()

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g, ZVEnv.palette.zvAccent.b, 0.16)
            }

            Row {
                anchors.centerIn: parent
                visible: player.playback.isPlaying
                spacing: 3

                Repeater {
                    model: 2

                    Rectangle {
                        width: 3
                        height: 11
                        radius: 1.5
                        color: ZVEnv.palette.zvAccent
                    }
                }
            }

            // The play symbol: a triangle pointing right, one point right of centre.
            Canvas {
                id: triangle

                readonly property color fill: ZVEnv.palette.zvAccent

                visible: !player.playback.isPlaying
                x: (parent.width - 10) / 2 + 1
                y: (parent.height - 11) / 2
                width: 10
                height: 11
                onFillChanged: triangle.requestPaint()
                onPaint: {
                    const ctx = triangle.getContext("2d");
                    ctx.reset();
                    ctx.fillStyle = triangle.fill;
                    ctx.beginPath();
                    ctx.moveTo(0, 0);
                    ctx.lineTo(10, 5.5);
                    ctx.lineTo(0, 11);
                    ctx.closePath();
                    ctx.fill();
                }
            }
        }

        Item {
            id: bar

            objectName: "playerBar"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - toggle.width - time.width - 24
            height: 4

            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g, ZVEnv.palette.zvInkWash.b, 0.1)
            }

            Rectangle {
                width: bar.width * player.playback.fraction
                height: parent.height
                radius: 2
                color: ZVEnv.palette.zvAccent
            }

            // Only where the press ends counts; the fill does not follow the drag.
            MouseArea {
                anchors.fill: parent
                onReleased: mouse => {
                    if (bar.width > 0)
                        player.playback.seek(mouse.x / bar.width);
                }
            }
        }

        ZVText {
            id: time

            objectName: "playerTime"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.caption
            text: player.playback.timeText
        }
    }
}
