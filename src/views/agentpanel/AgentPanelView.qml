import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not resolve the view models' types that the views module
// registers, nor ids used inside the delegates; they resolve at run time.
// qmllint disable

// The agent panel's content: the header (toolbar, title with the waiting count and the
// voice-mode switch, the activity or pause strip) over the session cards or the empty state.
// Pressing on any spot no control takes drags the panel. Its logic is in the view model.
Item {
    id: panel

    required property AgentPanelViewModel view
    // The list of cards and the card drawn for each; the model's entries reach the card as
    // `modelData` together with the view.
    property var kartenModell: panel.view.karten
    property Component karte: Component {
        AgentSessionCardPlaceholder {
            width: liste.width
            view: panel.view
        }
    }

    objectName: "AgentPanelView"
    width: 400
    implicitWidth: 400
    implicitHeight: inhalt.implicitHeight
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: panel.view.farbschema
    Component.onCompleted: {
        panel.view.angezeigt();
        panel.view.inhaltsHoehe(inhalt.implicitHeight);
    }
    Component.onDestruction: panel.view.entfernt()

    ZVFensterZiehFlaeche {
        anchors.fill: parent
    }

    ZVMaterial {
        anchors.fill: parent
        style: ZVMaterial.Pane
        radius: 18
        shadow: ZVMaterial.NoShadow
    }

    Column {
        id: inhalt

        width: panel.width
        spacing: 0
        onImplicitHeightChanged: panel.view.inhaltsHoehe(inhalt.implicitHeight)

        // Header.
        Item {
            id: kopf

            readonly property bool mitStreifen: panel.view.streifen !== AgentPanelViewModel.KeinStreifen
            // In voice mode a voice round may begin to read or listen at any moment: the strip's
            // room is kept the whole time, so that the cards below do not move as it comes and goes.
            readonly property bool streifenRaum: kopf.mitStreifen || panel.view.freisprechen

            width: inhalt.width
            implicitHeight: kopfSpalte.implicitHeight + 16 + (kopf.streifenRaum ? 0 : 16)

            ZVFensterZiehFlaeche {
                anchors.fill: parent
            }

            Column {
                id: kopfSpalte

                x: 16
                y: 16
                width: kopf.width - 32
                spacing: 0

                // Toolbar.
                Item {
                    width: kopfSpalte.width
                    height: 28

                    AgentGlasIconKnopf {
                        objectName: "AgentSchliessen"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "zv-x"
                        stil: AgentGlasIconKnopf.Glas
                        hilfe: qsTr("Schließen – still bis zum nächsten Öffnen, ohne Nachholen")
                        mitTooltip: true
                        onClicked: panel.view.schliessen()
                    }

                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        AgentGlasIconKnopf {
                            objectName: "AgentPausieren"
                            visible: panel.view.pauseKnopfSichtbar
                            symbol: "zv-bell-off"
                            stil: AgentGlasIconKnopf.Nackt
                            hilfe: qsTr("Pausieren – Meldungen werden gesammelt")
                            mitTooltip: true
                            onClicked: panel.view.pauseUmschalten()
                        }

                        AgentGlasIconKnopf {
                            objectName: "AgentOptionen"
                            symbol: "zv-more"
                            stil: AgentGlasIconKnopf.Nackt
                            hilfe: qsTr("Weitere Optionen")
                            onClicked: panel.view.optionenOeffnen()
                        }

                        Item {
                            width: 8 - 4
                            height: 1
                        }

                        AgentGlasIconKnopf {
                            objectName: "AgentEinklappen"
                            enabled: !panel.view.aufnahmeLaeuft
                            symbol: "zv-chevron-right"
                            stil: AgentGlasIconKnopf.Nackt
                            hilfe: panel.view.einklappenHilfe
                            mitTooltip: true
                            onClicked: panel.view.einklappen()
                        }
                    }
                }

                Item {
                    width: 1
                    height: 16
                }

                // Title row.
                Item {
                    width: kopfSpalte.width
                    height: Math.max(28, titelZeile.implicitHeight, sprachmodus.implicitHeight)

                    Row {
                        id: titelZeile

                        anchors.verticalCenter: parent.verticalCenter

                        ZVText {
                            textStyle: panel.view.titelStil
                            text: qsTr("Agenten")
                            maximumLineCount: 1
                        }

                        Item {
                            visible: panel.view.wartend > 0
                            width: 8
                            height: 1
                        }

                        ZVText {
                            objectName: "AgentWartend"
                            visible: panel.view.wartend > 0
                            textStyle: panel.view.titelStil
                            color: ZVEnv.palette.zvAccent
                            text: String(panel.view.wartend)
                        }
                    }

                    Row {
                        id: sprachmodus

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4

                        ZVText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: panel.view.titelStil
                            text: qsTr("Sprachmodus")
                            maximumLineCount: 1
                        }

                        AgentHilfeSymbol {
                            anchors.verticalCenter: parent.verticalCenter
                            hilfe: qsTr("Neue Meldungen werden vorgelesen, du antwortest direkt per Stimme.")
                        }

                        AgentSchalter {
                            objectName: "AgentSprachmodus"
                            anchors.verticalCenter: parent.verticalCenter
                            an: panel.view.freisprechen
                            onAktion: panel.view.sprachmodusUmschalten()
                        }
                    }
                }

                // Status strip.
                Item {
                    visible: kopf.streifenRaum
                    width: kopfSpalte.width
                    height: visible ? streifenLader.implicitHeight + 4 + 8 : 0

                    Loader {
                        id: streifenLader

                        y: 4
                        width: parent.width
                        sourceComponent: panel.view.streifen === AgentPanelViewModel.AktivitaetsStreifen ? aktivitaet : panel.view.streifen === AgentPanelViewModel.PauseStreifen ? pause : streifenRaum
                    }
                }
            }
        }

        // Cards: made as they come into view (and a little beyond), so a long list costs its
        // scrolling and its updates no more than the cards that show. The list spans the panel:
        // each card brings its own margins, which put its content in line with the header's.
        ListView {
            id: liste

            readonly property real natuerlich: liste.contentHeight + liste.topMargin + liste.bottomMargin

            objectName: "AgentKartenListe"
            visible: !panel.view.leer
            width: inhalt.width
            height: visible ? (panel.view.maxListenHoehe > 0 ? Math.min(liste.natuerlich, panel.view.maxListenHoehe) : liste.natuerlich) : 0
            topMargin: 8
            bottomMargin: 16
            spacing: 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.kartenModell
            delegate: panel.karte
            ZVEnv.hoverPause: panel.view.listeScrollt
            onNatuerlichChanged: panel.view.listHeight = liste.contentHeight
            // Shown again: the focused card to the centre once the list has laid out.
            onVisibleChanged: if (liste.visible)
                                  Qt.callLater(liste.zuKarte, panel.view.fokusItem, false, false)

            // Brings the item's card to the centre; without a card, after the panel was hidden,
            // the first card to the top.
            function zuKarte(itemId: string, animiert: bool, warVerborgen: bool) {
                const zeile = itemId !== "" && panel.kartenModell && panel.kartenModell.zeileFuer ? panel.kartenModell.zeileFuer(itemId) : -1;
                scrollAnimation.stop();
                if (zeile >= 0 && zeile < liste.count) {
                    // The card is made (if it was not yet), then centred; the content's top is
                    // taken after that, as the list may have placed its cards anew.
                    const von = liste.contentY;
                    liste.positionViewAtIndex(zeile, ListView.Contain);
                    const ziel = liste.itemAtIndex(zeile);
                    const oben = liste.originY - liste.topMargin;
                    const y = ziel ? panel.view.scrollZiel(ziel.y - oben, ziel.height, liste.height, liste.natuerlich) + oben : liste.contentY;
                    if (animiert && !ZVEnv.reduceMotion) {
                        liste.contentY = von;
                        scrollAnimation.to = y;
                        scrollAnimation.start();
                    } else {
                        liste.contentY = y;
                    }
                } else if (warVerborgen && liste.count > 0) {
                    liste.positionViewAtIndex(0, ListView.Beginning);
                }
            }

            NumberAnimation {
                id: scrollAnimation

                target: liste
                property: "contentY"
                duration: 200
                easing.type: Easing.OutQuad
            }

            Connections {
                target: panel.view

                function onFokusScrollen(itemId: string, warVerborgen: bool) {
                    liste.zuKarte(itemId, true, warVerborgen);
                }
                function onSichtbarChanged() {
                    if (panel.view.sichtbar && liste.visible)
                        Qt.callLater(liste.zuKarte, panel.view.fokusItem, false, false);
                }
            }

            AgentScrollMelder {
                flickable: liste
                imFenster: liste.visible
                onScrolltGemeldet: scrollt => panel.view.listeScrollt = scrollt
            }
        }

        // Empty state.
        Column {
            objectName: "AgentLeer"
            visible: panel.view.leer
            x: 16
            width: inhalt.width - 32
            height: visible ? implicitHeight : 0
            topPadding: 24
            bottomPadding: 24
            spacing: 4

            ZVText {
                width: parent.width
                textStyle: panel.view.leerTitelStil
                text: qsTr("Keine Session wartet auf dich.")
            }

            ZVText {
                width: parent.width
                textStyle: panel.view.kleinStil
                wrapMode: Text.Wrap
                text: qsTr("Neue Meldungen erscheinen hier – im Sprachmodus hörst du sie auch, wenn du nicht am Rechner sitzt.")
            }
        }
    }

    // A panel that is fading out takes no clicks.
    MouseArea {
        anchors.fill: parent
        visible: !panel.view.sichtbar
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
    }

    Component {
        id: aktivitaet

        AgentAktivitaetsStreifen {
            view: panel.view
        }
    }

    // The activity strip's room while no strip shows: nothing of it is drawn, announced or pressed.
    Component {
        id: streifenRaum

        AgentAktivitaetsStreifen {
            view: panel.view
            nurRaum: true
        }
    }

    Component {
        id: pause

        AgentPauseStreifen {
            view: panel.view
        }
    }
}
