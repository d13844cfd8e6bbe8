import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The voice-mode switch. It shows `an` and never flips by itself: a click emits `aktion` and the
// panel passes the new value back in. Assistive technology sees only the button on top.
Item {
    id: schalter

    property bool an: false
    property string wert: schalter.an ? qsTr("An") : qsTr("Aus")
    property string hinweis: schalter.an ? qsTr("Sprachmodus beenden – kein Vorlesen, kein Zuhören") : qsTr("Sprachmodus starten – Meldungen vorlesen und per Stimme antworten")

    signal aktion

    implicitWidth: toggle.implicitWidth
    implicitHeight: toggle.implicitHeight

    ZVToggle {
        id: toggle

        anchors.centerIn: parent
        checked: schalter.an
        Accessible.ignored: true
    }

    ZVPlainButton {
        id: knopf

        objectName: "AgentSchalterKnopf"
        anchors.fill: toggle
        focusPolicy: Qt.NoFocus
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: schalter.an
        Accessible.name: qsTr("Sprachmodus")
        Accessible.description: schalter.hinweis
        Accessible.onPressAction: schalter.aktion()
        Accessible.onToggleAction: schalter.aktion()
        onClicked: schalter.aktion()

        ZVHoverCursor {
            active: knopf.enabled
        }
    }
}
