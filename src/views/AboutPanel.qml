import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components

// The program's about panel: its name, version and build.
Window {
    id: panel

    required property string appName
    required property string version
    required property string build

    objectName: "AboutPanel"
    title: qsTr("Über %1").arg(panel.appName)
    width: 320
    height: 180
    minimumWidth: 320
    maximumWidth: 320
    minimumHeight: 180
    maximumHeight: 180
    flags: Qt.Dialog
    color: Theme.windowBackground

    Column {
        anchors.centerIn: parent
        spacing: 8

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.appName
            color: Theme.primaryText
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }

        Label {
            objectName: "AboutVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Version %1 (%2)").arg(panel.version).arg(panel.build)
            color: Theme.secondaryText
            font: Theme.bodyFont
        }
    }
}
