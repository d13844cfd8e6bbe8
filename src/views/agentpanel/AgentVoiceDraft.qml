import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// What a card shows while the voice round handles its item: for an open permission request the
// hint to say "Erlauben" or "Ablehnen"; otherwise the draft heard so far with "Senden",
// "Verwerfen" and "Zuhören beenden".
Item {
    id: block

    required property agentCard karte
    required property AgentKartenAktionen aktionen
    // The hint of an open permission request the round listens for.
    readonly property bool freigabe: block.karte.block === "freigabeHinweis"
    readonly property string aufnahmeLabel: block.aktionen.panel ? block.aktionen.panel.aufnahmeLabel : qsTr(
                                                                        "Aufnahme läuft")

    implicitHeight: (block.freigabe ? hint.implicitHeight : capsule.height) + 12
    height: implicitHeight

    component Hinweis: Column {
        id: hinweis

        property string wort1
        property string wort2
        // "Aufnahme läuft", with the think time left while it runs.
        property string label: qsTr("Aufnahme läuft")

        spacing: 4

        Row {
            spacing: 8

            AgentStatusDot {
                anchors.verticalCenter: parent.verticalCenter
                farbe: ZVEnv.palette.zvAccent
                pulsierend: true
                groesse: 8
            }
            ZVText {
                objectName: "AgentAufnahmeLabel"
                text: hinweis.label
                textStyle: ZVTextStyles.note
                color: ZVEnv.palette.zvTextPrimary
            }
        }
        ZVText {
            leftPadding: 16
            width: parent.width
            text: qsTr("Sag %1 oder %2").arg(hinweis.wort1).arg(hinweis.wort2)
            textStyle: ZVTextStyles.note
            wrapMode: Text.Wrap
        }
    }

    Hinweis {
        id: hint

        objectName: "AgentFreigabeHinweis"
        visible: block.freigabe
        y: 12
        width: parent.width
        wort1: qsTr("„Erlauben“")
        wort2: qsTr("„Ablehnen“")
        label: block.aufnahmeLabel
    }

    AgentEditorKapsel {
        id: capsule

        visible: !block.freigabe
        y: 12
        width: parent.width
        height: draftColumn.implicitHeight + 24
        aufnahme: block.karte.hoert

        Column {
            id: draftColumn

            x: 16
            y: 12
            width: parent.width - 32
            spacing: 0

            Hinweis {
                visible: block.karte.hoert
                width: parent.width
                bottomPadding: 8
                wort1: qsTr("„Senden“")
                wort2: qsTr("„Verwerfen“")
                label: block.aufnahmeLabel
            }
            ZVText {
                width: parent.width
                height: Math.max(44, implicitHeight)
                text: block.karte.rundenEntwurf
                textStyle: ZVTextStyles.body
                wrapMode: Text.Wrap
            }
            Item {
                width: parent.width
                height: row.implicitHeight + 8

                Row {
                    id: row

                    y: 8
                    spacing: 8

                    AgentPille {
                        enabled: block.karte.hoert && block.karte.rundenEntwurfSendbar
                        stil: AgentPille.Haupt
                        symbol: "zv-return"
                        titel: qsTr("Senden")
                        onClicked: block.aktionen.entwurfSenden()
                    }
                    AgentTextKnopf {
                        enabled: block.karte.hoert
                        titel: qsTr("Verwerfen")
                        onClicked: block.aktionen.entwurfVerwerfen()
                    }
                }
                AgentGlasIconKnopf {
                    anchors.right: parent.right
                    y: 8
                    symbol: "zv-stop"
                    gefuellt: true
                    stil: AgentGlasIconKnopf.Nackt
                    hilfe: qsTr("Zuhören beenden")
                    mitTooltip: true
                    onClicked: block.aktionen.zuhoerenStopp()
                }
            }
        }
    }
}
