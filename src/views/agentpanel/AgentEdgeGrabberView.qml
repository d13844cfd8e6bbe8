import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The tab at the screen edge that stands in for the minimised agent panel: the voice button at
// the top, the status (countdown, count, draft) below it, and a chevron pointing inwards. Every
// press, drag and hover goes to the grabber's rules; the window never takes the keyboard.
SchwebePanel {
    id: tab

    required property AgentEdgeGrabber grabber
    property Appearance appearance: null
    readonly property bool links: tab.grabber.links
    readonly property color iconFarbe: tab.grabber.sprachAktiv ? "white"
                                       : tab.grabber.sprachHover ? ZVEnv.palette.zvTextPrimary
                                                                 : ZVEnv.palette.zvTextSecondary

    objectName: "AgentEdgeGrabber"
    allDesktops: true
    neverKey: true
    width: 36
    height: 112
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: tab.appearance ? tab.appearance.requestedScheme : ZVEnv.System

    Item {
        id: face

        width: 36
        height: 112
        anchors.left: tab.links ? parent.left : undefined
        anchors.right: tab.links ? undefined : parent.right

        // Rounded on the side facing the screen's centre only: the square half sits under the edge.
        Item {
            anchors.fill: parent
            clip: true

            // The tab's shape: without a compositing manager the window shows this surface only.
            ZVMaterial {
                x: tab.links ? -16 : 0
                width: parent.width + 16
                height: parent.height
                style: ZVMaterial.Pane
                radius: 15
                shadow: ZVMaterial.NoShadow
                formsWindow: true
            }

            Rectangle {
                x: tab.links ? -16 : 0
                width: parent.width + 16
                height: parent.height
                radius: 15
                color: ZVEnv.palette.zvGlassHover
                opacity: tab.grabber.hervorgehoben ? 1 : 0

                Behavior on opacity {
                    enabled: !ZVEnv.reduceMotion

                    NumberAnimation {
                        duration: 120
                        easing.type: Easing.InOutQuad
                    }
                }
            }
        }

        // The voice button.
        Item {
            id: voice

            objectName: "AgentGrabberVoice"
            x: 5
            y: 7
            width: 26
            height: 26

            ZVMaterial {
                anchors.fill: parent
                capsule: true
                style: tab.grabber.sprachAktiv ? ZVMaterial.Prominent : ZVMaterial.Selected
                shadow: tab.grabber.sprachAktiv ? ZVMaterial.NoShadow : ZVMaterial.DefaultShadow
            }

            Rectangle {
                anchors.fill: parent
                radius: 13
                color: "white"
                opacity: tab.grabber.sprachAktiv && tab.grabber.sprachHover ? 0.12 : 0
            }

            LevelBars {
                visible: tab.grabber.status === "liestVor" || tab.grabber.status === "hoertZu"
                anchors.centerIn: parent
                height: 16
                meter: tab.grabber.status === "liestVor" ? tab.grabber.vorlesePegel : tab.grabber.mikrofonPegel
                anzahl: 7
                baseHeight: 2.5
                maxSpan: 9
                ruheAntrieb: tab.grabber.status === "liestVor" ? 0.3 : -1
                farbe: tab.grabber.sprachAktiv || tab.grabber.status === "hoertZu" ? "white"
                                                                                 : ZVEnv.palette.zvTextSecondary
                reduceMotion: ZVEnv.reduceMotion
            }

            ZVIconView {
                visible: tab.grabber.status !== "liestVor" && tab.grabber.status !== "hoertZu"
                anchors.centerIn: parent
                readonly property bool ruht: tab.grabber.sprachmodus && tab.grabber.pausiert
                width: ruht ? 14 : 15
                height: width
                size: width
                icon: ruht ? "zv-bell-off" : "zv-voice"
                color: ruht ? ZVEnv.palette.zvTextPrimary : tab.iconFarbe
            }
        }

        // The status area.
        Column {
            x: 0
            y: 33 + 4
            width: 36
            spacing: 4

            ZVText {
                objectName: "AgentGrabberCountdown"
                visible: tab.grabber.countdown !== ""
                x: 3
                width: 30
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZVTextStyles.label.withWeight(ZVTextStyles.Regular)
                text: tab.grabber.countdown
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
            }

            ZVText {
                objectName: "AgentGrabberCount"
                visible: tab.grabber.zaehler !== ""
                x: 2
                width: 32
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZVTextStyles.label.withSize(13).withWeight(ZVTextStyles.Semibold)
                color: tab.grabber.zaehlerAkzent ? ZVEnv.palette.zvAccent : ZVEnv.palette.zvTextPrimary
                text: tab.grabber.zaehler
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
            }

            ZVIconView {
                visible: tab.grabber.entwurf && tab.grabber.countdown === ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: 10.5
                height: 10.5
                size: 10.5
                icon: "zv-pencil"
                color: ZVEnv.palette.zvTextSecondary
            }
        }

        ZVIconView {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: 19
            height: 19
            size: 19
            icon: tab.links ? "zv-chevron-right" : "zv-chevron-left"
            color: tab.grabber.hervorgehoben ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
        }

        Accessible.role: Accessible.Button
        Accessible.name: tab.grabber.beschriftung
        Accessible.onPressAction: tab.grabber.oeffnen()
    }

    // The voice action for assistive technology, over the voice button: its own element named
    // after what it does (a button's children are not announced).
    Item {
        objectName: "AgentGrabberVoiceAction"
        x: face.x
        y: 7
        width: face.width
        height: 26
        Accessible.role: Accessible.Button
        Accessible.name: tab.grabber.sprachAktion
        Accessible.onPressAction: tab.grabber.sprachmodusAktion()
    }

    // All mouse input of the tab.
    MouseArea {
        id: surface

        objectName: "AgentGrabberSurface"
        anchors.fill: face
        hoverEnabled: true
        onEntered: tab.grabber.betreten(surface.mouseX, surface.mouseY)
        onExited: tab.grabber.verlassen()
        onPositionChanged: mouse => {
            if (surface.pressed)
                tab.grabber.ziehen(surface.mapToGlobal(mouse.x, mouse.y).y)
            else
                tab.grabber.bewegen(mouse.x, mouse.y)
        }
        onPressed: mouse => tab.grabber.druecken(mouse.x, mouse.y, surface.mapToGlobal(mouse.x, mouse.y).y)
        onReleased: mouse => tab.grabber.loslassen(mouse.x, mouse.y)

        ZVFloatingTooltip {
            text: tab.grabber.tooltip
            aussenHover: tab.grabber.hover && !tab.grabber.zieht
        }
    }
}
