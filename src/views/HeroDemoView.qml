import QtQuick
import ZelvanVoice.Components

// The product's hero animation: a sentence that is spoken, shown as a recording pill with its
// level bars, arrives word by word in a document. It is a scene to look at only: it takes no
// clicks, scrolling, hovering or keyboard focus (everything falls through to what lies behind),
// opens nothing and loads nothing. `language` ("de" or "en") chooses its texts; it has no size
// of its own and runs by itself from when it is shown.
Item {
    id: hero

    property string language: "de"
    readonly property bool english: hero.language === "en"
    readonly property var sentences: hero.english
                                     ? ["Hi Anna, thanks for the notes from today.",
                                        "I will send the offer by Friday, including the new dates.",
                                        "Best regards, Jonas"]
                                     : ["Hallo Anna, danke für die Notizen von heute.",
                                        "Ich schicke dir das Angebot bis Freitag, inklusive der neuen Termine.",
                                        "Viele Grüße, Jonas"]
    readonly property string fullText: hero.sentences.join("\n\n")

    enabled: false
    activeFocusOnTab: false
    Accessible.ignored: true

    // One loop of 11.1 s: a pause, the words arriving over 7.2 s, the text standing, and a quick
    // fade back. It runs only while the scene is on screen.
    readonly property real phase: loop.phase
    // 0 … 1: how much of the text has arrived.
    readonly property real progress: hero.phase < 900 ? 0
            : hero.phase < 8100 ? (hero.phase - 900) / 7200
            : hero.phase < 10700 ? 1
            : 1 - (hero.phase - 10700) / 400

    ZVLoopClock {
        id: loop

        period: 11100
    }

    // The document the words arrive in.
    Rectangle {
        id: page

        x: Math.round(hero.width * 0.1)
        y: Math.round(hero.height * 0.14)
        width: Math.round(hero.width * 0.8)
        height: Math.round(hero.height * 0.62)
        radius: 14
        color: "#fffdf9"
        border.color: Qt.rgba(0, 0, 0, 0.06)

        Column {
            x: 24
            y: 22
            width: page.width - 48
            spacing: 10

            Text {
                text: hero.english ? "New message" : "Neue Nachricht"
                font.family: ZVTextStyles.body.font.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: "#8a8178"
                textFormat: Text.PlainText
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Qt.rgba(0, 0, 0, 0.06)
            }

            Text {
                objectName: "heroText"
                width: parent.width
                text: hero.fullText.substring(0, Math.round(hero.progress * hero.fullText.length))
                font.family: ZVTextStyles.body.font.family
                font.pixelSize: 15
                lineHeight: 1.35
                color: "#2b2622"
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }

    // The recording pill under the document.
    Rectangle {
        id: pill

        anchors.horizontalCenter: page.horizontalCenter
        y: page.y + page.height + 24
        width: 168
        height: 40
        radius: 20
        color: "#2b2622"
        opacity: hero.progress > 0 && hero.progress < 1 ? 1 : 0.55

        Behavior on opacity {
            NumberAnimation {
                duration: 250
            }
        }

        Rectangle {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#e8553e"
        }

        Row {
            x: 38
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            // qmllint disable unqualified
            Repeater {
                model: 14

                delegate: Rectangle {
                    required property int index

                    anchors.verticalCenter: parent.verticalCenter
                    width: 4
                    radius: 2
                    color: "#f4ede4"
                    // A wave moving through the bars while the words arrive.
                    height: 4 + (hero.progress > 0 && hero.progress < 1
                                 ? 14 * Math.abs(Math.sin(hero.progress * 90 + index * 0.7)) : 0)
                }
            }
            // qmllint enable unqualified
        }
    }
}
