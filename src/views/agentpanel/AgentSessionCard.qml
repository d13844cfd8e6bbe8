import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not follow ids into inline components and delegates;
// they resolve at run time.
// qmllint disable unqualified

// One session card of the agent panel: status dot, title and age; product, project and state;
// the agent's text, the numbered choices, the delivery note; the answer editor or the voice
// round's block; the action row. Everything shown comes from the card's values (karte) of the
// card list; every button calls the card actions. Agent texts are plain text.
Item {
    id: card

    required property agentCard karte
    required property string karteId
    required property string itemId
    required property AgentKartenAktionen aktionen
    // The panel's view model; may stay unset.
    property var view: null

    implicitWidth: 400
    implicitHeight: content.implicitHeight + 32
    width: parent ? parent.width : implicitWidth

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 14
        color: ZVEnv.palette.zvGlassHover
        opacity: card.karte.hervorgehoben ? 1 : 0
        Behavior on opacity {
            enabled: !ZVEnv.reduceMotion
            NumberAnimation {
                duration: 200
            }
        }
    }

    Column {
        id: content

        x: 16
        y: 16
        width: card.width - 32
        spacing: 0

        // Header row.
        Row {
            width: parent.width
            spacing: 8

            Item {
                width: 8
                height: 18

                AgentStatusDot {
                    anchors.centerIn: parent
                    farbe: ZVEnv.palette.color(card.karte.punktFarbe)
                    pulsierend: card.karte.punktPuls
                    ring: card.karte.punktRing
                    groesse: 8
                }
            }
            ZVText {
                width: parent.width - 8 - 16 - age.implicitWidth
                text: card.karte.titel
                textStyle: ZVTextStyles.bodyStrong
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ZVText {
                id: age

                text: card.karte.alter
                textStyle: ZVTextStyles.note
            }
        }

        // Status line.
        Row {
            leftPadding: 16
            topPadding: 4
            spacing: 4

            ZVText {
                text: card.karte.produkt + " ·"
                textStyle: ZVTextStyles.note
            }
            AgentProjektKnopf {
                objectName: "AgentProjekt"
                visible: card.karte.projektKnopf
                name: card.karte.projekt
                stumm: card.karte.projektStumm
                onClicked: card.aktionen.projekt(card.itemId)
            }
            ZVText {
                visible: card.karte.projekt !== "" && !card.karte.projektKnopf
                text: card.karte.projekt
                textStyle: ZVTextStyles.note
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            ZVText {
                visible: card.karte.projekt !== ""
                text: "·"
                textStyle: ZVTextStyles.note
            }
            ZVText {
                text: card.karte.zustand
                textStyle: ZVTextStyles.bodyMedium
                color: ZVEnv.palette.color(card.karte.zustandFarbe)
            }
            ZVText {
                visible: card.karte.wiederholungen !== ""
                text: card.karte.wiederholungen
                textStyle: ZVTextStyles.note
            }
        }

        // Body.
        Column {
            width: parent.width - 16
            x: 16
            spacing: 0

            // The permission request's text, as the agent wrote it.
            Item {
                visible: card.karte.essence !== "" && card.karte.freigabeText
                width: parent.width
                height: visible ? box.height + 8 : 0

                Rectangle {
                    id: box

                    y: 8
                    width: parent.width
                    height: boxText.implicitHeight + 16
                    radius: 8
                    color: ZVEnv.palette.zvGlassFillStrong

                    TextEdit {
                        id: boxText

                        x: 12
                        y: 8
                        width: parent.width - 24
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        text: card.karte.essence
                        font.family: "monospace"
                        font.pointSize: 13.5
                        color: ZVEnv.palette.zvTextPrimary
                    }
                }
            }

            // The message, capped at five lines with "Mehr" / "Weniger" when long.
            Column {
                visible: card.karte.essence !== "" && !card.karte.freigabeText
                width: parent.width
                topPadding: 8
                spacing: 4

                TextEdit {
                    id: message

                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    text: card.karte.essence
                    font: ZVTextStyles.body.font
                    color: ZVEnv.palette.zvTextPrimary
                    clip: true
                    height: card.karte.kurz || card.karte.aufgeklappt ? implicitHeight : Math.min(implicitHeight,
                                                                                                  message.fiveLines)
                    readonly property real fiveLines: 5 * fontMetrics.lineSpacing

                    FontMetrics {
                        id: fontMetrics

                        font: message.font
                    }
                }
                ZVButton {
                    visible: !card.karte.kurz && (card.karte.aufgeklappt || message.fiveLines + 1
                                                  < message.implicitHeight)
                    variant: ZVButtonStyle.Text
                    size: ZVButtonStyle.Sm
                    text: card.karte.aufgeklappt ? qsTr("Weniger") : qsTr("Mehr")
                    onClicked: card.aktionen.aufklappen(card.itemId)
                }
            }

            // Numbered choices of a question, in rows that wrap at the card's width; a long label
            // wraps inside its button.
            Item {
                visible: card.karte.auswahl.length > 0
                width: parent.width
                height: visible ? auswahlZeilen.implicitHeight + 8 : 0

                AgentUmbruchLayout {
                    id: auswahlZeilen

                    objectName: "AgentAuswahl"
                    y: 8
                    width: parent.width
                    height: implicitHeight
                    abstand: 8

                    Repeater {
                        model: card.karte.auswahl

                        delegate: AgentOptionKnopf {
                            id: wahl

                            required property agentCardChoice modelData

                            nummer: wahl.modelData.nummer
                            label: wahl.modelData.label
                            onClicked: card.aktionen.option(card.itemId, wahl.modelData.id, wahl.modelData.label)
                        }
                    }
                }
            }

            ZVText {
                visible: card.karte.zustellNotiz !== ""
                width: parent.width
                topPadding: 8
                text: card.karte.zustellNotiz
                textStyle: ZVTextStyles.note
                wrapMode: Text.Wrap
            }

            // The answer editor.
            Loader {
                width: parent.width
                active: card.karte.block === "editor"
                visible: active
                sourceComponent: AgentAnswerEditor {
                    karte: card.karte
                    itemId: card.itemId
                    aktionen: card.aktionen
                }
            }

            // The voice round's live draft on this card.
            Loader {
                width: parent.width
                active: card.karte.block === "entwurf"
                visible: active
                sourceComponent: AgentVoiceDraft {
                    karte: card.karte
                    aktionen: card.aktionen
                }
            }

            // Action row: the pills and the session's icon buttons at its start; the time left,
            // "Später" and "Erledigt" at its end, at least 4 pt after them. Every label keeps its
            // whole width: where the row is short of room, the end group moves to a line of its
            // own below, still at the end.
            Item {
                id: aktionsZeile

                readonly property bool umbrochen: vorne.implicitWidth + 4 + 4 + 4 + hinten.implicitWidth > width
                readonly property real zeilenHoehe: Math.max(vorne.implicitHeight, hinten.implicitHeight)

                objectName: "AgentAktionsZeile"
                width: parent.width
                height: 12 + (aktionsZeile.umbrochen ? vorne.implicitHeight + 8 + hinten.implicitHeight
                                                     : aktionsZeile.zeilenHoehe)

                RowLayout {
                    id: vorne

                    y: 12 + (aktionsZeile.umbrochen ? 0 : (aktionsZeile.zeilenHoehe - implicitHeight) / 2)
                    spacing: 4

                    AgentPille {
                        visible: card.karte.haupt === "antworten"
                        stil: AgentPille.Haupt
                        symbol: "zv-mic"
                        titel: qsTr("Antworten")
                        Layout.rightMargin: 4
                        onClicked: card.aktionen.beginnen(card.itemId)
                    }
                    AgentPille {
                        visible: card.karte.haupt === "oeffnen"
                        stil: AgentPille.Haupt
                        symbol: "zv-arrow-up-right"
                        titel: qsTr("Öffnen")
                        Layout.rightMargin: 4
                        onClicked: card.aktionen.claude(card.itemId)
                    }
                    AgentPille {
                        visible: card.karte.haupt === "verfassen"
                        stil: AgentPille.Glas
                        titel: qsTr("Antwort verfassen")
                        Layout.rightMargin: 4
                        onClicked: card.aktionen.verfassen(card.itemId)
                    }
                    AgentPille {
                        visible: card.karte.freigabe
                        stil: AgentPille.Haupt
                        symbol: "zv-check"
                        titel: qsTr("Erlauben")
                        Layout.rightMargin: 4
                        onClicked: card.aktionen.freigabe(card.itemId, "allow")
                    }
                    AgentPille {
                        visible: card.karte.freigabe
                        stil: AgentPille.Glas
                        symbol: "zv-x"
                        titel: qsTr("Ablehnen")
                        Layout.rightMargin: 4
                        onClicked: card.aktionen.freigabe(card.itemId, "deny")
                    }
                    AgentGlasIconKnopf {
                        visible: card.karte.stopp
                        symbol: "zv-stop"
                        stil: AgentGlasIconKnopf.Nackt
                        hilfe: qsTr("Stopp")
                        mitTooltip: true
                        onClicked: card.aktionen.stopp()
                    }
                    AgentGlasIconKnopf {
                        visible: card.karte.anhoeren
                        symbol: "zv-play"
                        stil: AgentGlasIconKnopf.Nackt
                        hilfe: qsTr("Anhören")
                        mitTooltip: true
                        onClicked: card.aktionen.vorlesen(card.itemId)
                    }
                    AgentGlasIconKnopf {
                        visible: card.karte.sessionStummZeigen
                        symbol: card.karte.sessionIstStumm ? "zv-volume-off" : "zv-volume"
                        aktiv: card.karte.sessionIstStumm
                        stil: AgentGlasIconKnopf.Nackt
                        hilfe: card.karte.sessionIstStumm ? qsTr("Stummschaltung aufheben") : qsTr(
                                                                "Session stummschalten")
                        mitTooltip: true
                        onClicked: card.aktionen.sessionStumm(card.itemId, !card.karte.sessionIstStumm)
                    }
                    AgentGlasIconKnopf {
                        visible: card.karte.inClaude
                        symbol: "zv-arrow-up-right"
                        stil: AgentGlasIconKnopf.Nackt
                        hilfe: qsTr("In Claude öffnen")
                        mitTooltip: true
                        onClicked: card.aktionen.claude(card.itemId)
                    }
                }

                RowLayout {
                    id: hinten

                    x: aktionsZeile.width - implicitWidth
                    y: 12 + (aktionsZeile.umbrochen ? vorne.implicitHeight + 8
                                                    : (aktionsZeile.zeilenHoehe - implicitHeight) / 2)
                    spacing: 4

                    ZVText {
                        visible: card.karte.rest !== ""
                        text: card.karte.rest
                        textStyle: ZVTextStyles.caption
                    }
                    AgentGlasIconKnopf {
                        visible: card.karte.spaeter
                        symbol: "zv-clock"
                        stil: AgentGlasIconKnopf.Nackt
                        hilfe: qsTr("Später (15 Min.)")
                        mitTooltip: true
                        onClicked: card.aktionen.spaeterKnopf(card.itemId)
                    }
                    ZVText {
                        visible: card.karte.zurueckgestellt
                        text: qsTr("Zurückgestellt")
                        textStyle: ZVTextStyles.caption
                    }
                    AgentGlasIconKnopf {
                        symbol: "zv-check"
                        stil: AgentGlasIconKnopf.Nackt
                        hilfe: qsTr("Erledigt")
                        mitTooltip: true
                        onClicked: card.aktionen.erledigt(card.itemId)
                    }
                }
            }

            // While the voice round listens for the permission: the hint to say "Erlauben" or
            // "Ablehnen", below the buttons, so they stay where they are through the round and
            // through a pause.
            Loader {
                width: parent.width
                active: card.karte.block === "freigabeHinweis"
                visible: active
                sourceComponent: AgentVoiceDraft {
                    karte: card.karte
                    aktionen: card.aktionen
                }
            }

            // What last moved the time left.
            ZVText {
                objectName: "AgentFristNotiz"
                visible: card.karte.deadlineNote !== ""
                width: parent.width
                topPadding: 8
                text: card.karte.deadlineNote
                textStyle: ZVTextStyles.note
                wrapMode: Text.Wrap
            }

            ZVText {
                visible: card.karte.freigabeNotiz !== ""
                width: parent.width
                topPadding: 8
                text: card.karte.freigabeNotiz
                textStyle: ZVTextStyles.note
                wrapMode: Text.Wrap
            }
        }
    }
}
