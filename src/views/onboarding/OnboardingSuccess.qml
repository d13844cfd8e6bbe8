import QtQuick
import ZelvanVoice.Components

// A one-line confirmation: a check mark and the text in the accent-label look.
Row {
    id: root

    property string text

    spacing: 8

    ZVCheckCircle {
        isOn: true
        size: 22
        anchors.verticalCenter: parent.verticalCenter
    }

    ZVAccentLabel {
        text: root.text
        anchors.verticalCenter: parent.verticalCenter
    }
}
