import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Under the header while hands-free agent mode is paused: "Pausiert", "Fortsetzen" and, at the
// right, how much was collected or who holds the microphone.
Item {
    id: streifen

    required property AgentPanelViewModel view

    implicitHeight: links.implicitHeight

    Row {
        id: links

        spacing: 8

        ZVIconView {
            anchors.verticalCenter: parent.verticalCenter
            height: 14
            icon: "zv-bell-off"
            size: 14
            color: ZVEnv.palette.zvTextSecondary
        }

        ZVText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(72, implicitWidth)
            textStyle: streifen.view.kleinStil
            text: qsTr("Pausiert")
            maximumLineCount: 1
        }

        AgentTextKnopf {
            objectName: "AgentStreifenFortsetzen"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "zv-play"
            titel: qsTr("Fortsetzen")
            onClicked: streifen.view.fortsetzen()
        }
    }

    ZVText {
        objectName: "AgentPauseDetail"
        visible: streifen.view.pauseDetail !== ""
        anchors.right: parent.right
        anchors.verticalCenter: links.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, streifen.width - links.width - 8))
        horizontalAlignment: Text.AlignRight
        textStyle: streifen.view.kleinStil
        text: streifen.view.pauseDetail
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
