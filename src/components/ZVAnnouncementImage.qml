import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components

// The image of an announcement page: the fetched picture; its fallback artwork (built in, or a
// warm gradient) when there is none, while it loads or after it failed; in the preview the
// loading and failure states instead.
Item {
    id: block

    property AnnouncementCardModel model: null
    readonly property int state_: block.model ? block.model.imageState : AnnouncementCardModel.Fallback
    readonly property bool preview: block.model !== null && block.model.isPreview

    clip: true
    Accessible.ignored: !block.preview

    ZVImage {
        anchors.fill: parent
        visible: block.state_ === AnnouncementCardModel.Loaded
        announcement: block.model
    }

    Item {
        objectName: "fallbackArtwork"
        anchors.fill: parent
        visible: block.state_ === AnnouncementCardModel.Fallback
                 || (!block.preview && block.state_ !== AnnouncementCardModel.Loaded)

        ZVImage {
            anchors.fill: parent
            visible: source !== ""
            source: block.model ? block.model.fallbackArtwork : ""
        }

        Rectangle {
            anchors.fill: parent
            visible: !block.model || block.model.fallbackArtwork === ""
            gradient: Gradient {
                orientation: Gradient.Horizontal

                GradientStop {
                    position: 0
                    color: ZVEnv.palette.zvFieldPeach
                }

                GradientStop {
                    position: 0.5
                    color: ZVEnv.palette.zvFieldApricot
                }

                GradientStop {
                    position: 1
                    color: ZVEnv.palette.zvAppBackground
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: block.preview && (block.state_ === AnnouncementCardModel.Loading
                                   || block.state_ === AnnouncementCardModel.Failed)
        color: ZVEnv.palette.zvAppBackground

        Column {
            anchors.centerIn: parent
            spacing: 12

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: block.state_ === AnnouncementCardModel.Loading
                running: visible && block.Window.visibility !== Window.Hidden && block.Window.visibility !== Window.Minimized
                width: 20
                height: 20
            }

            ZVText {
                objectName: "imageStateText"
                anchors.horizontalCenter: parent.horizontalCenter
                textStyle: block.state_ === AnnouncementCardModel.Loading ? ZVTextStyles.caption : ZVTextStyles.note
                text: block.state_ === AnnouncementCardModel.Loading ? qsTr("Bild wird geladen …")
                                                                     : qsTr("Vorschaubild konnte nicht geladen werden.")
            }
        }
    }
}
