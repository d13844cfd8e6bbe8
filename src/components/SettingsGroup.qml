import QtQuick
import ZelvanVoice.Components

// One group of a settings page: an optional heading, 8 above the content. With `setting` the
// heading carries that setting's default marker (tester interface only); without a title there
// is no heading at all.
Column {
    id: group

    property string title
    property SettingMarks marks: null
    property string setting
    default property alias content: contentColumn.data

    width: parent ? parent.width : 0
    spacing: 8

    Item {
        objectName: "groupHeading"
        visible: group.title !== ""
        width: group.width
        implicitHeight: group.setting === "" ? plainTitle.implicitHeight + 2 : markedRow.implicitHeight + 2

        ZVGroupTitle {
            id: plainTitle

            visible: group.setting === ""
            y: 1
            width: parent.width
            title: group.title
        }

        Row {
            id: markedRow

            visible: group.setting !== ""
            x: 12
            y: 1
            spacing: 8

            ZVText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZVTextStyles.heading
                text: group.title
            }

            ZVDefaultMarker {
                objectName: "groupMarker"
                anchors.verticalCenter: parent.verticalCenter
                marks: group.marks
                setting: group.setting
            }
        }
    }

    Column {
        id: contentColumn

        width: group.width
    }
}
