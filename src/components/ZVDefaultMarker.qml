import QtQuick
import ZelvanVoice.Components

// The sign that a setting differs from its default: a 6-point accent dot, shown only while the
// tester interface is on and the deviation holds. Nothing of it is made while it is hidden.
Item {
    id: marker

    // Set by the row: whether the tester interface is on and the setting deviates.
    property bool testerUIActive: false
    property bool deviates: false
    readonly property bool shown: marker.testerUIActive && marker.deviates

    implicitWidth: marker.shown ? 6 : 0
    implicitHeight: marker.shown ? 6 : 0
    visible: marker.shown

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
