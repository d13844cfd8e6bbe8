import QtQuick
import ZelvanVoice.Components

// An announcement card as a modal card: the page in its layout (poster, or standard with a hero
// image or a notice header), page dots, buttons and arrow keys, framed by the shell with its
// round close button and Escape. Always drawn light. A card with nothing to show keeps only its
// shell and close button.
FocusScope {
    id: card

    property AnnouncementCardModel model: null
    readonly property bool shows: card.model !== null && card.model.hasContent
    readonly property bool poster: card.shows && card.model.layout === "poster"
    readonly property bool hero: card.shows && card.model.layout === "hero"
    readonly property bool notice: card.shows && card.model.layout === "notice"
    readonly property real heroHeight: card.hero ? card.model.heroHeight : 0
    // Hero, paddings, notice header, dots, texts at their full height, bar.
    readonly property real naturalHeight: card.heroHeight + 20 + noticeHeader.implicitHeight
                                          + (noticeHeader.visible ? 12 : 0) + standardDots.implicitHeight
                                          + (standardDots.visible ? 12 : 0) + texts.implicitHeight + 12 + 16
                                          + standardBar.implicitHeight + 26
    // A compact card with one page takes its natural height up to 550, and scrolls beyond.
    readonly property bool scrollable: card.model === null || card.model.cardHeight >= 0
                                       || card.naturalHeight > card.model.maxContentHeight

    implicitWidth: card.model ? card.model.cardWidth : 520
    implicitHeight: card.model === null || !card.shows ? 76
                  : card.model.cardHeight >= 0 ? card.model.cardHeight
                  : card.poster ? card.model.posterHeight
                  : Math.min(card.naturalHeight, card.model.maxContentHeight)
    focus: true
    ZVEnv.requestedScheme: ZVEnv.Light
    Accessible.role: Accessible.Dialog
    Keys.onPressed: event => {
        if (card.model && (event.key === Qt.Key_Left || event.key === Qt.Key_Right))
            event.accepted = card.model.handleKey(event.key);
        else if (card.model && event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
            card.model.dismiss();
            event.accepted = true;
        }
    }

    // The shell: the app background on the pane material, in a rounded rectangle of 16.
    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Pane
        radius: 16
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: ZVEnv.palette.zvAppBackground
    }

    Item {
        id: pageArea

        anchors.fill: parent
        clip: true
        visible: card.shows

        Item {
            id: pageContent

            width: pageArea.width
            height: pageArea.height

            // Poster: the image over the whole card, a shade, texts with the body at the bottom.
            Item {
                anchors.fill: parent
                visible: card.poster

                ZVAnnouncementImage {
                    width: parent.width
                    height: card.model ? card.model.posterHeight : 0
                    model: card.model
                }

                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop {
                            position: 0
                            color: Qt.rgba(ZVEnv.palette.zvAppBackground.r, ZVEnv.palette.zvAppBackground.g,
                                           ZVEnv.palette.zvAppBackground.b, 0.75)
                        }

                        GradientStop {
                            position: 0.5
                            color: "transparent"
                        }

                        GradientStop {
                            position: 1
                            color: Qt.rgba(ZVEnv.palette.zvAppBackground.r, ZVEnv.palette.zvAppBackground.g,
                                           ZVEnv.palette.zvAppBackground.b, 0.98)
                        }
                    }
                }

                Flickable {
                    id: posterScroll

                    x: 32
                    y: 32
                    width: parent.width - 64
                    height: parent.height - 64 - posterDots.implicitHeight - posterBar.implicitHeight - 32
                    contentHeight: Math.max(posterTexts.implicitHeight, height)
                    clip: true

                    Column {
                        id: posterTexts

                        width: posterScroll.width
                        spacing: 16

                        ZVText {
                            width: parent.width - 24
                            textStyle: ZVTextStyles.screenTitle
                            text: card.shows ? card.model.title : ""
                            wrapMode: Text.Wrap
                        }

                        ZVAnnouncementBadge {
                            visible: card.shows && card.model.badge !== ""
                            text: card.shows ? card.model.badge : ""
                        }

                        Item {
                            width: 1
                            height: Math.max(24, posterScroll.height - posterBody.implicitHeight - 16 * 3 - 40
                                             - (card.shows && card.model.badge !== "" ? 44 : 0))
                        }

                        Text {
                            id: posterBody

                            width: parent.width
                            // Our own escaped rich text: the pieces between "**" in semibold.
                            textFormat: Text.RichText
                            text: card.shows ? card.model.body : ""
                            font: ZVTextStyles.note.font
                            color: ZVEnv.palette.zvTextSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                }

                ZVAnnouncementDots {
                    id: posterDots

                    x: 32
                    width: parent.width - 64
                    anchors.bottom: posterBar.top
                    anchors.bottomMargin: 16
                    model: card.model
                }

                ZVAnnouncementBar {
                    id: posterBar

                    x: 32
                    width: parent.width - 64
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 32
                    model: card.model
                }
            }

            // Standard: an optional hero image, then the text area.
            Item {
                anchors.fill: parent
                visible: card.shows && !card.poster

                ZVAnnouncementImage {
                    id: heroImage

                    visible: card.hero
                    width: parent.width
                    height: card.heroHeight
                    model: card.model

                    ZVAnnouncementBadge {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 19
                        visible: card.hero && card.model.badge !== ""
                        text: card.shows ? card.model.badge : ""
                    }
                }

                Column {
                    x: 28
                    y: card.heroHeight + 20
                    width: parent.width - 56
                    height: parent.height - y - 26
                    spacing: 12

                    Row {
                        id: noticeHeader

                        visible: card.notice
                        height: visible ? implicitHeight : 0
                        spacing: 8
                        bottomPadding: 8

                        ZVIconView {
                            objectName: "noticeIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            icon: card.shows && card.model.critical ? "zv-warn" : "zv-info"
                            size: 24
                            color: ZVEnv.palette.zvTextSecondary
                        }

                        ZVText {
                            visible: card.notice && card.model.badge !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZVTextStyles.badge
                            text: card.shows ? card.model.badge : ""
                        }
                    }

                    ZVAnnouncementDots {
                        id: standardDots

                        width: parent.width
                        model: card.model
                    }

                    Flickable {
                        id: textScroll

                        objectName: "announcementTexts"
                        width: parent.width
                        height: card.scrollable ? Math.max(0, parent.height - y - standardBar.implicitHeight - 16 - 12)
                                                : texts.implicitHeight
                        contentHeight: texts.implicitHeight
                        interactive: card.scrollable
                        clip: card.scrollable

                        Column {
                            id: texts

                            width: textScroll.width
                            spacing: 12

                            ZVText {
                                width: parent.width - (card.notice ? 24 : 0)
                                textStyle: card.shows && card.model.large ? ZVTextStyles.screenTitle : ZVTextStyles.title
                                text: card.shows ? card.model.title : ""
                                wrapMode: Text.Wrap
                            }

                            Text {
                                objectName: "announcementBody"
                                width: parent.width
                                // Our own escaped rich text: the pieces between "**" in semibold.
                                textFormat: Text.RichText
                                text: card.shows ? card.model.body : ""
                                font: ZVTextStyles.note.font
                                color: ZVEnv.palette.zvTextSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                    }

                    Item {
                        width: 1
                        height: 4
                    }

                    ZVAnnouncementBar {
                        id: standardBar

                        width: parent.width
                        model: card.model
                    }
                }
            }
        }

        // A page change slides the new page in from the edge it comes from.
        Connections {
            function onPageChanged() {
                if (!card.model.animatePageChange || ZVEnv.reduceMotion) {
                    slide.stop();
                    pageContent.x = 0;
                    pageContent.y = 0;
                    return;
                }
                const sign = card.model.forward ? 1 : -1;
                slide.property = card.model.vertical ? "y" : "x";
                slide.from = sign * (card.model.vertical ? pageArea.height : pageArea.width);
                slide.restart();
            }

            target: card.model
        }

        NumberAnimation {
            id: slide

            target: pageContent
            to: 0
            duration: 280
            easing.type: Easing.InOutQuad
        }
    }

    ZVIconButton {
        objectName: "announcementClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        iconName: "zv-x"
        tooltip: qsTr("Schließen")
        size: 30
        onActivated: card.model.dismiss()

        Rectangle {
            z: -1
            anchors.fill: parent
            radius: width / 2
            color: ZVEnv.palette.zvGlassFill
        }
    }
}
