import QtQuick
import ZelvanVoice.Components

// A row's title with the default marker after it, 8 apart, both centred on one line.
Item {
    id: root

    property string title
    property SettingMarks marks: null
    property string setting
    property var deviates

    implicitWidth: titleText.implicitWidth + (marker.shown ? 8 + marker.implicitWidth : 0)
    implicitHeight: Math.max(titleText.implicitHeight, marker.implicitHeight)

    ZVText {
        id: titleText

        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZVTextStyles.bodyRegular
        text: root.title
    }

    ZVDefaultMarker {
        id: marker

        x: titleText.implicitWidth + 8
        anchors.verticalCenter: parent.verticalCenter
        marks: root.marks
        setting: root.setting
        deviates: root.deviates
    }
}
