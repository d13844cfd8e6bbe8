import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not follow ids into inline components and delegates;
// they resolve at run time.
// qmllint disable unqualified

// The answer editor inside a card: the recording indicator or "Diktieren", the text, the hints
// and the send, copy, discard and stop-recording buttons. An accent border shows while the
// answer is recorded.
Item {
    id: editor

    required property var karte
    required property string itemId
    required property AgentKartenAktionen aktionen

    implicitHeight: capsule.height + 12
    height: implicitHeight

    Rectangle {
        id: capsule

        y: 12
        width: parent.width
        height: column.implicitHeight + 24
        radius: 22
        color: ZVEnv.palette.zvGlassFill
        border.width: 1
        border.color: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g, ZVEnv.palette.zvAccent.b,
                              editor.karte.aufnahme ? 1 : 0)

        Behavior on border.color {
            enabled: !ZVEnv.reduceMotion
            ColorAnimation {
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }

        Column {
            id: column

            x: 16
            y: 12
            width: parent.width - 32
            spacing: 0

            Row {
                spacing: 8
                bottomPadding: 8

                Rectangle {
                    visible: editor.karte.aufnahme
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: ZVEnv.palette.zvAccent
                }
                ZVText {
                    visible: editor.karte.aufnahme
                    text: qsTr("Aufnahme läuft")
                    textStyle: ZVTextStyles.note
                    color: ZVEnv.palette.zvTextPrimary
                }
                ZVButton {
                    visible: !editor.karte.aufnahme
                    variant: ZVButtonStyle.Text
                    size: ZVButtonStyle.Sm
                    text: qsTr("Diktieren")
                    onClicked: editor.aktionen.diktieren(editor.itemId)
                }
            }

            ScrollView {
                width: parent.width
                height: Math.max(44, Math.min(120, field.implicitHeight))

                TextArea {
                    id: field

                    objectName: "antwortFeld"
                    text: editor.aktionen.antwortText
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: ZVTextStyles.body.font
                    color: ZVEnv.palette.zvTextPrimary
                    background: null
                    padding: 0
                    onTextChanged: if (text !== editor.aktionen.antwortText)
                                       editor.aktionen.antwortText = text
                    onActiveFocusChanged: editor.aktionen.fokus(activeFocus)
                    Accessible.name: qsTr("Antwort")
                }
            }

            Repeater {
                model: editor.karte.hinweise || []

                delegate: ZVText {
                    id: hinweis

                    required property string modelData

                    width: column.width
                    topPadding: 8
                    text: hinweis.modelData
                    textStyle: ZVTextStyles.note
                    wrapMode: Text.Wrap
                }
            }

            Item {
                width: parent.width
                height: buttons.implicitHeight + 8

                Row {
                    id: buttons

                    y: 8
                    spacing: 8

                    ZVButton {
                        visible: editor.karte.sendenZeigen
                        enabled: editor.karte.sendenAktiv
                        variant: ZVButtonStyle.Prominent
                        size: ZVButtonStyle.Sm
                        text: qsTr("Senden")
                        trailingIcon: "zv-return"
                        onClicked: editor.aktionen.sendenKnopf(editor.itemId)
                    }
                    ZVButton {
                        visible: editor.karte.kopierenZeigen
                        enabled: editor.karte.kopierenAktiv
                        variant: editor.karte.kopierenHaupt ? ZVButtonStyle.Prominent : ZVButtonStyle.Neutral
                        size: ZVButtonStyle.Sm
                        text: qsTr("Kopieren")
                        onClicked: editor.aktionen.kopierenKnopf(editor.itemId)
                    }
                    ZVButton {
                        variant: ZVButtonStyle.Text
                        size: ZVButtonStyle.Sm
                        text: qsTr("Verwerfen")
                        onClicked: editor.aktionen.verwerfenKnopf(editor.itemId)
                    }
                }
                ZVIconButton {
                    visible: editor.karte.aufnahme
                    anchors.right: parent.right
                    y: 8
                    iconName: "zv-stop"
                    tooltip: qsTr("Aufnahme beenden")
                    onClicked: editor.aktionen.aufnahmeBeenden()
                }
            }
        }
    }
}
