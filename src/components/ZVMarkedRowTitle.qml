import QtQuick
import ZelvanVoice.Components

// A row's title with the default marker after it.
Row {
    id: root

    property string title
    property bool testerUIActive: false
    property bool deviates: false

    spacing: 8

    ZVText {
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZVTextStyles.bodyRegular
        text: root.title
    }

    ZVDefaultMarker {
        anchors.verticalCenter: parent.verticalCenter
        testerUIActive: root.testerUIActive
        deviates: root.deviates
    }
}
