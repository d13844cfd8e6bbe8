import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The notch recorder: a black pill hanging from the top edge of the screen around the camera
// housing (or under the top panel, 372 wide, on a screen without one). The status light sits in
// the left wing, the level bars, the spinner or a short label in the right one; under the row the
// live text, a recording warning or an error row. Everything it shows comes from the model.
Item {
    id: view

    required property RecorderViewModel model
    readonly property RecorderVisibility visibility: view.model.visibility
    readonly property bool reduceMotion: ZVEnv.reduceMotion
    readonly property color ink: Qt.rgba(0.88, 0.88, 0.88, 1)
    readonly property bool collapsed: view.model.collapsed
    readonly property real wingWidth: 114
    readonly property real padding: 20
    // The colour saturation it is drawn at: below 1 as the picture on an idle card's stage.
    property real saturation: 1

    Item {
        id: pill

        objectName: "recorderPill"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: view.model.pillWidth
        height: column.height
        opacity: !view.collapsed && !view.visibility.isCollapsing ? 1 : 0

        Behavior on width {
            NumberAnimation {
                duration: view.visibility.isCollapsing ? 360 : 400
                easing.type: Easing.OutCubic
            }
        }

        Behavior on opacity {
            NumberAnimation {
                duration: view.visibility.isCollapsing ? 360 : 400
                easing.type: Easing.OutCubic
            }
        }

        // Square top corners, 16 pt round bottom corners.
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "black"
        }

        Rectangle {
            width: parent.width
            height: Math.min(parent.height, 16)
            color: "black"
        }

        // Without a compositing manager the window shows the pill alone, in the same two shapes.
        ZVWindowShape {
            anchors.fill: parent
            radius: 16
        }

        ZVWindowShape {
            width: parent.width
            height: Math.min(parent.height, 16)
        }

        Column {
            id: column

            width: parent.width

            Item {
                id: topRow

                width: parent.width
                height: view.model.rowHeight
                clip: true

                Row {
                    visible: view.model.hasNotch
                    anchors.centerIn: parent
                    height: parent.height

                    Item {
                        width: view.wingWidth
                        height: parent.height

                        RecorderStatusLight {
                            id: notchLight

                            x: view.padding
                            anchors.verticalCenter: parent.verticalCenter
                            phase: view.model.phase
                            saturation: view.saturation
                            micLive: view.model.micLive
                            session: view.model.dictation
                            lightVisible: view.visibility.isVisible
                            closing: view.visibility.isCollapsing
                            size: 7
                            hasOverride: view.model.hasLightOverride
                            overrideColor: view.model.lightOverride
                        }
                    }

                    Item {
                        width: Math.max(1, view.model.notchWidth - 12)
                        height: parent.height
                    }

                    Item {
                        width: view.wingWidth
                        height: parent.height

                        RecorderRightWing {
                            anchors.right: parent.right
                            anchors.rightMargin: view.padding
                            anchors.verticalCenter: parent.verticalCenter
                            model: view.model
                            reduceMotion: view.reduceMotion
                        }
                    }
                }

                Row {
                    visible: !view.model.hasNotch
                    x: 16
                    height: parent.height
                    spacing: 10

                    RecorderStatusLight {
                        anchors.verticalCenter: parent.verticalCenter
                        phase: view.model.phase
                        saturation: view.saturation
                        micLive: view.model.micLive
                        session: view.model.dictation
                        lightVisible: view.visibility.isVisible
                        closing: view.visibility.isCollapsing
                        size: 7
                        hasOverride: view.model.hasLightOverride
                        overrideColor: view.model.lightOverride
                    }

                    RecorderRightWing {
                        anchors.verticalCenter: parent.verticalCenter
                        model: view.model
                        reduceMotion: view.reduceMotion
                    }
                }
            }

            Rectangle {
                objectName: "hairline"
                width: parent.width
                height: 0.5
                color: Qt.rgba(1, 1, 1, 0.2)
                opacity: view.model.showsLiveText ? 1 : 0
            }

            // The error row.
            Item {
                visible: view.model.errorText !== ""
                width: parent.width
                height: visible ? errorLabel.height + 4 + 16 : 0

                Text {
                    id: errorLabel

                    objectName: "errorRow"
                    x: view.padding
                    y: 4
                    width: parent.width - 2 * view.padding
                    textFormat: Text.PlainText
                    text: view.model.errorText
                    font.family: ZVTextStyles.fontFamily
                    font.pixelSize: 13
                    color: view.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }

            // The live-text zone, and the warning under the live text.
            Item {
                id: zone

                property real openFraction: view.model.showsLiveText ? 1 : 0
                readonly property real textHeight: liveText.height

                visible: view.model.errorText === "" && (view.visibility.isVisible || view.visibility.isCollapsing)
                width: parent.width
                height: visible ? view.model.zoneHeight(zone.textHeight, zone.openFraction) : 0
                clip: true

                // The open zone follows a growing text in 0.16 s; opening and closing are the
                // open fraction's.
                Behavior on height {
                    enabled: zone.visible && zone.openFraction === 1

                    NumberAnimation {
                        duration: 160
                        easing.type: Easing.OutQuad
                    }
                }

                Behavior on openFraction {
                    NumberAnimation {
                        duration: 240
                        easing.type: Easing.OutCubic
                    }
                }

                FontMetrics {
                    id: liveFont

                    font.family: ZVTextStyles.fontFamily
                    font.pixelSize: 15
                }

                Text {
                    id: liveText

                    objectName: "liveText"
                    x: view.padding
                    y: view.model.textTop(zone.height, height)
                    // Laid out at the pill's final width: its height is measured once, not at
                    // each step of the pill's widening.
                    width: view.model.pillWidth - 2 * view.padding
                    topPadding: 11
                    bottomPadding: view.padding
                    textFormat: Text.PlainText
                    text: view.model.previewText
                    font.family: ZVTextStyles.fontFamily
                    font.pixelSize: 15
                    // The font's own line height and 5 pt between lines.
                    lineHeightMode: Text.FixedHeight
                    lineHeight: liveFont.height + 5
                    color: view.ink
                    wrapMode: Text.Wrap
                    onHeightChanged: view.model.reportTextHeight(height)
                    Component.onCompleted: view.model.reportTextHeight(height)
                }

                Rectangle {
                    y: view.model.fadeTop(zone.textHeight)
                    width: parent.width
                    height: view.model.fadeHeight
                    gradient: Gradient {
                        GradientStop {
                            position: 0
                            color: "black"
                        }

                        GradientStop {
                            position: 1
                            color: "transparent"
                        }
                    }
                }
            }

            // The warning under the live text; it fades in and out with the zone's retraction.
            Item {
                opacity: view.model.showsLiveText && view.model.recordingWarning !== "" ? 1 : 0
                visible: opacity > 0
                width: parent.width
                height: visible ? warningLabel.height + 16 : 0

                Behavior on opacity {
                    NumberAnimation {
                        duration: 240
                        easing.type: Easing.OutCubic
                    }
                }

                Text {
                    id: warningLabel

                    objectName: "warningLine"
                    x: view.padding
                    width: parent.width - 2 * view.padding
                    textFormat: Text.PlainText
                    text: view.model.recordingWarning
                    font.family: ZVTextStyles.fontFamily
                    font.pixelSize: 13
                    color: view.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
