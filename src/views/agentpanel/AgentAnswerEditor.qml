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

    required property agentCard karte
    required property string itemId
    required property AgentKartenAktionen aktionen

    implicitHeight: capsule.height + 12
    height: implicitHeight

    AgentEditorKapsel {
        id: capsule

        y: 12
        width: parent.width
        height: column.implicitHeight + 24
        aufnahme: editor.karte.aufnahme

        Column {
            id: column

            x: 16
            y: 12
            width: parent.width - 32
            spacing: 0

            Row {
                spacing: 8
                bottomPadding: 8

                AgentStatusDot {
                    visible: editor.karte.aufnahme
                    anchors.verticalCenter: parent.verticalCenter
                    farbe: ZVEnv.palette.zvAccent
                    pulsierend: true
                    groesse: 8
                }
                ZVText {
                    visible: editor.karte.aufnahme
                    text: qsTr("Aufnahme läuft")
                    textStyle: ZVTextStyles.note
                    color: ZVEnv.palette.zvTextPrimary
                }
                AgentTextKnopf {
                    visible: !editor.karte.aufnahme
                    titel: qsTr("Diktieren")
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
                model: editor.karte.hinweise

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

            // The buttons keep their whole labels: where they leave no room for the stop button
            // beside them, it goes below them, at the end.
            Item {
                id: knopfZeile

                readonly property bool stoppUnten: editor.karte.aufnahme && buttons.implicitWidth + 8 + 28 > width

                width: parent.width
                height: buttons.implicitHeight + 8 + (knopfZeile.stoppUnten ? 8 + 28 : 0)

                Row {
                    id: buttons

                    y: 8
                    spacing: 8

                    AgentPille {
                        visible: editor.karte.sendenZeigen
                        enabled: editor.karte.sendenAktiv
                        stil: AgentPille.Haupt
                        symbol: "zv-return"
                        titel: qsTr("Senden")
                        onClicked: editor.aktionen.sendenKnopf(editor.itemId)
                    }
                    AgentPille {
                        visible: editor.karte.kopierenZeigen
                        enabled: editor.karte.kopierenAktiv
                        stil: editor.karte.kopierenHaupt ? AgentPille.Haupt : AgentPille.Glas
                        titel: qsTr("Kopieren")
                        onClicked: editor.aktionen.kopierenKnopf(editor.itemId)
                    }
                    AgentTextKnopf {
                        titel: qsTr("Verwerfen")
                        onClicked: editor.aktionen.verwerfenKnopf(editor.itemId)
                    }
                }
                AgentGlasIconKnopf {
                    visible: editor.karte.aufnahme
                    anchors.right: parent.right
                    y: knopfZeile.stoppUnten ? 8 + buttons.implicitHeight + 8 : 8
                    symbol: "zv-stop"
                    gefuellt: true
                    stil: AgentGlasIconKnopf.Nackt
                    hilfe: qsTr("Aufnahme beenden")
                    mitTooltip: true
                    onClicked: editor.aktionen.aufnahmeBeenden()
                }
            }
        }
    }
}
