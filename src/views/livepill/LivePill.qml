import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The live pill: a dark capsule with the status dot, the level bars in a slot of fixed size, and
// the translation and anchor chips. It emerges from 86 % and 16 pt low, and closes to 92 % and
// 10 pt low, fading.
Item {
    id: view

    required property LivePillViewModel model
    readonly property LivePillVisibility visibility: view.model.visibility
    // The colour saturation it is drawn at: below 1 as the picture on an idle card's stage.
    property real saturation: 1

    Item {
        id: pill

        objectName: "livePill"
        anchors.centerIn: parent
        width: row.implicitWidth + 2 * 18
        height: 35
        opacity: view.model.pillOpacity
        scale: view.model.pillScale

        Behavior on opacity {
            NumberAnimation {
                duration: view.visibility.isClosing ? 300 : 420
                easing.type: Easing.OutCubic
            }
        }

        Behavior on scale {
            NumberAnimation {
                duration: view.visibility.isClosing ? 300 : 420
                easing.type: Easing.OutBack
                easing.overshoot: view.visibility.isClosing ? 0 : 1.2
            }
        }

        transform: Translate {
            y: view.model.pillOffset

            Behavior on y {
                NumberAnimation {
                    duration: view.visibility.isClosing ? 300 : 420
                    easing.type: Easing.OutCubic
                }
            }
        }

        // Without a compositing manager the window shows the capsule alone.
        ZVWindowShape {
            anchors.fill: parent
            radius: height / 2
        }

        // The shadow: black at 32 %, 12 pt soft, 8 pt below.
        Rectangle {
            x: -6
            y: 8 - 6
            width: parent.width + 12
            height: parent.height + 12
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.10)
        }

        Rectangle {
            x: -2
            y: 6
            width: parent.width + 4
            height: parent.height + 4
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.16)
        }

        Rectangle {
            anchors.fill: parent
            radius: height / 2
            border.width: 0.5
            border.color: Qt.rgba(1, 1, 1, 0.1)
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(0.08, 0.08, 0.08, 1)
                }

                GradientStop {
                    position: 1
                    color: Qt.rgba(0.24, 0.24, 0.24, 1)
                }
            }
        }

        Row {
            id: row

            anchors.centerIn: parent
            spacing: 13

            RecorderStatusLight {
                anchors.verticalCenter: parent.verticalCenter
                phase: view.model.phase
                saturation: view.saturation
                micLive: view.model.micLive
                session: view.model.dictation
                lightVisible: view.visibility.isVisible
                closing: view.visibility.isClosing
                size: 9
                pulsesWhenSlow: true
                hasOverride: view.model.hasLightOverride
                overrideColor: "#c77a1a"
            }

            Item {
                objectName: "meterSlot"
                width: 44
                height: 17
                anchors.verticalCenter: parent.verticalCenter

                // The bars fade in and out in 0.18 s; the slot keeps its size without them.
                LevelBars {
                    objectName: "pillBars"
                    anchors.centerIn: parent
                    opacity: view.model.showsBars ? 1 : 0
                    visible: opacity > 0
                    meter: view.model.levelSource
                    baseHeight: 3
                    maxSpan: 14
                    farbe: "white"
                    anzahl: 13
                    reduceMotion: ZVEnv.reduceMotion

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 180
                            easing.type: Easing.InOutQuad
                        }
                    }
                }
            }

            TranslationChip {
                visible: view.model.showsTranslationChip
                anchors.verticalCenter: parent.verticalCenter
                targetCode: view.model.translationCode
                paused: view.model.translationPaused
            }

            AnchorChip {
                visible: view.model.anchorLabel !== ""
                anchors.verticalCenter: parent.verticalCenter
                label: view.model.anchorLabel
            }
        }
    }
}
