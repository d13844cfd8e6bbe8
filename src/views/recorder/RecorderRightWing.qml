import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The recorder's right wing: the translation chip and the level bars while recording; else, once
// its label is due, the spinner of a processing phase (its label with reduced motion) or the
// status text; else nothing. The three sit on one another and cross-fade in 0.18 s when the
// phase changes.
Item {
    id: wing

    required property RecorderViewModel model
    property bool reduceMotion: false
    readonly property color ink: Qt.rgba(0.88, 0.88, 0.88, 1)

    readonly property bool showsMeter: wing.model.recording
    readonly property bool showsSpinner: !wing.model.recording && wing.model.showsStatusLabel
                                         && wing.model.processing && !wing.reduceMotion
    readonly property bool showsLabel: !wing.model.recording && wing.model.showsStatusLabel
                                       && !(wing.model.processing && !wing.reduceMotion)
                                       && wing.model.statusText !== ""

    implicitWidth: Math.max(meter.visible ? meter.implicitWidth : 0, spinner.visible ? spinner.implicitWidth : 0,
                            label.visible ? label.implicitWidth : 0)
    implicitHeight: Math.max(meter.visible ? meter.implicitHeight : 0,
                             spinner.visible ? spinner.implicitHeight : 0, label.visible ? label.implicitHeight : 0)

    component Fade: NumberAnimation {
        duration: 180
        easing.type: Easing.InOutQuad
    }

    Row {
        id: meter

        anchors.centerIn: parent
        spacing: 8
        opacity: wing.showsMeter ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            Fade {}
        }

        TranslationChip {
            visible: wing.model.showsTranslationChip
            anchors.verticalCenter: parent.verticalCenter
            targetCode: wing.model.translationCode
            paused: wing.model.translationPaused
        }

        LevelBars {
            objectName: "recorderBars"
            anchors.verticalCenter: parent.verticalCenter
            meter: wing.model.levelSource
            baseHeight: 4
            maxSpan: 20
            farbe: "white"
            anzahl: 13
            reduceMotion: wing.reduceMotion
        }
    }

    NotchThinkingSpinner {
        id: spinner

        objectName: "recorderSpinner"
        anchors.centerIn: parent
        opacity: wing.showsSpinner ? 1 : 0
        visible: opacity > 0
        color: wing.ink
        size: 14
        lineWidth: 2
        arcFraction: 0.3
        trackOpacity: 0.24
        arcOpacity: 0.6
        period: 0.8
        Accessible.name: wing.model.statusText

        Behavior on opacity {
            Fade {}
        }
    }

    Text {
        id: label

        objectName: "statusLabel"
        anchors.centerIn: parent
        opacity: wing.showsLabel ? 1 : 0
        visible: opacity > 0
        textFormat: Text.PlainText
        text: wing.model.statusText
        font.family: ZVTextStyles.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        color: wing.ink
        maximumLineCount: 1
        elide: Text.ElideRight

        Behavior on opacity {
            Fade {}
        }
    }
}
