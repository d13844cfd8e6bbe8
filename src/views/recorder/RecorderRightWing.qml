import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The recorder's right wing: the translation chip and the level bars while recording; else, once
// its label is due, the spinner of a processing phase (its label with reduced motion) or the
// status text; else nothing.
Item {
    id: wing

    required property RecorderViewModel model
    property bool reduceMotion: false
    readonly property color ink: Qt.rgba(0.88, 0.88, 0.88, 1)

    implicitWidth: content.implicitWidth
    implicitHeight: content.implicitHeight

    Row {
        id: content

        spacing: 8

        TranslationChip {
            visible: wing.model.recording && wing.model.showsTranslationChip
            anchors.verticalCenter: parent.verticalCenter
            targetCode: wing.model.translationCode
            paused: wing.model.translationPaused
        }

        LevelBars {
            objectName: "recorderBars"
            visible: wing.model.recording
            anchors.verticalCenter: parent.verticalCenter
            meter: wing.model.levelSource
            baseHeight: 4
            maxSpan: 20
            farbe: "white"
            anzahl: 13
            reduceMotion: wing.reduceMotion
        }

        NotchThinkingSpinner {
            objectName: "recorderSpinner"
            visible: !wing.model.recording && wing.model.showsStatusLabel && wing.model.processing
                     && !wing.reduceMotion
            anchors.verticalCenter: parent.verticalCenter
            color: wing.ink
            size: 14
            lineWidth: 2
            arcFraction: 0.3
            trackOpacity: 0.24
            arcOpacity: 0.6
            period: 0.8
            Accessible.name: wing.model.statusText
        }

        Text {
            objectName: "statusLabel"
            visible: !wing.model.recording && wing.model.showsStatusLabel
                     && !(wing.model.processing && !wing.reduceMotion) && wing.model.statusText !== ""
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: wing.model.statusText
            font.family: ZVTextStyles.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: wing.ink
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
