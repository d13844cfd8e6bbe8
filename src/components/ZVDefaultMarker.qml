import QtQuick
import ZelvanVoice.Components

// The sign that a setting differs from its default: a 6-point accent dot, shown only while the
// tester interface is on and the deviation holds. Nothing of it is made while it is hidden.
Item {
    id: marker

    // The settings the marker follows; without them it never shows.
    property SettingMarks marks: null
    // The setting, by name ("primaryShortcut", "moduleContext:medizin", …).
    property string setting
    // When set (true or false) it decides alone, whatever the setting holds.
    property var deviates
    readonly property bool shown: markState.shown

    implicitWidth: marker.shown ? 6 : 0
    implicitHeight: marker.shown ? 6 : 0
    visible: marker.shown

    SettingMarkState {
        id: markState

        marks: marker.marks
        setting: marker.setting
        explicitDeviation: marker.deviates
    }

    Loader {
        anchors.fill: parent
        active: marker.shown

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: Item {
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: ZVEnv.palette.zvAccent
            }

            ZVIconHoverTooltip {
                raises: marker
                text: qsTr("Weicht vom Standard ab")
            }
        }
        // qmllint enable unqualified
    }
}
