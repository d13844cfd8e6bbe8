import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Shown instead of a practice field while the program lacks the accessibility trust: what to
// do, and "Erlauben", which asks for the trust and opens the settings. It does not watch the
// trust itself.
Column {
    id: root

    property bool formal: false

    signal requestAccess

    spacing: 12

    ZVIconView {
        anchors.horizontalCenter: parent.horizontalCenter
        icon: "zv-warn"
        size: 24
        width: 24
        height: 24
        color: ZVEnv.palette.zvTextSecondary
    }

    ZVText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        textStyle: OnboardingStyles.emphasis
        text: root.formal ? qsTr("Bedienungshilfen erlauben") : qsTr("Erlaube die Bedienungshilfen")
    }

    ZVText {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: OnboardingStyles.secondary
        text: root.formal ? qsTr("Aktivieren Sie ZelvanVoice in den Systemeinstellungen. Danach können Sie hier weitermachen.")
                          : qsTr("Aktiviere ZelvanVoice in den Systemeinstellungen. Danach kannst du hier weitermachen.")
    }

    ZVButton {
        objectName: "AXMissingAllow"
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Erlauben")
        variant: ZVButtonStyle.Neutral
        size: ZVButtonStyle.Sm
        onClicked: root.requestAccess()
    }
}
