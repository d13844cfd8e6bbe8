import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// What a card shows while the voice round handles its item: for an open permission request the
// hint to say "Erlauben" or "Ablehnen"; otherwise the draft heard so far with "Senden",
// "Verwerfen" and "Zuhören beenden".
Item {
    id: block

    required property var karte
    required property AgentKartenAktionen aktionen
    readonly property bool freigabe: block.karte.block === "freigabeHinweis"

    implicitHeight: (block.freigabe ? hint.implicitHeight : capsule.height) + 12
    height: implicitHeight

    component Hinweis: Column {
        id: hinweis

        property string wort1
        property string wort2

        spacing: 4

        Row {
            spacing: 8

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: ZVEnv.palette.zvAccent
            }
            ZVText {
                text: qsTr("Aufnahme läuft")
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

        visible: block.freigabe
        y: 12
        width: parent.width
        wort1: qsTr("„Erlauben“")
        wort2: qsTr("„Ablehnen“")
    }

    Rectangle {
        id: capsule

        visible: !block.freigabe
        y: 12
        width: parent.width
        height: draftColumn.implicitHeight + 24
        radius: 22
        color: ZVEnv.palette.zvGlassFill
        border.width: 1
        border.color: block.karte.hoert ? ZVEnv.palette.zvAccent : "transparent"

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

                    ZVButton {
                        enabled: block.karte.hoert && block.karte.rundenEntwurfSendbar
                        variant: ZVButtonStyle.Prominent
                        size: ZVButtonStyle.Sm
                        text: qsTr("Senden")
                        trailingIcon: "zv-return"
                        onClicked: block.aktionen.entwurfSenden()
                    }
                    ZVButton {
                        enabled: block.karte.hoert
                        variant: ZVButtonStyle.Text
                        size: ZVButtonStyle.Sm
                        text: qsTr("Verwerfen")
                        onClicked: block.aktionen.entwurfVerwerfen()
                    }
                }
                ZVIconButton {
                    anchors.right: parent.right
                    y: 8
                    iconName: "zv-stop"
                    tooltip: qsTr("Zuhören beenden")
                    onClicked: block.aktionen.zuhoerenStopp()
                }
            }
        }
    }
}
