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

    // Without the settings to follow the marker never shows: it is made only with them.
    Loader {
        id: marker

        readonly property bool shown: marker.item ? (marker.item as ZVDefaultMarker).shown : false

        x: titleText.implicitWidth + 8
        anchors.verticalCenter: parent.verticalCenter
        active: root.marks !== null

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: ZVDefaultMarker {
            marks: root.marks
            setting: root.setting
            deviates: root.deviates
        }
        // qmllint enable unqualified
    }
}
