import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components

// The program's about panel: its name, version and build.
Window {
    id: panel

    required property string appName
    required property string version
    required property string build
    // The stored appearance; the panel follows it like every window.
    property Appearance appearance: null

    objectName: "AboutPanel"
    title: qsTr("Über %1").arg(panel.appName)
    width: 320
    height: 180
    minimumWidth: 320
    maximumWidth: 320
    minimumHeight: 180
    maximumHeight: 180
    flags: Qt.Dialog
    color: ZVEnv.palette.zvWindowBackground
    ZVEnv.requestedScheme: panel.appearance ? panel.appearance.requestedScheme : ZVEnv.System

    Column {
        anchors.centerIn: parent
        spacing: 8

        ZVText {
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: ZVTextStyles.title
            text: panel.appName
        }

        ZVText {
            objectName: "AboutVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            textStyle: ZVTextStyles.caption
            text: qsTr("Version %1 (%2)").arg(panel.version).arg(panel.build)
        }
    }
}
