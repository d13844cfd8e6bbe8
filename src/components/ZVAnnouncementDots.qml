import QtQuick
import ZelvanVoice.Components

// The page dots of an announcement card, centred: one button per page.
Item {
    id: dots

    property AnnouncementCardModel model: null
    readonly property bool shown: dots.model !== null && dots.model.showsDots

    implicitHeight: dots.shown ? 26 : 0
    visible: dots.shown

    Row {
        anchors.horizontalCenter: parent.horizontalCenter

        Repeater {
            // Each entry carries the model, so its dot can read the page and act.
            model: dots.shown ? Array.from({
                                               "length": dots.model.pageCount
                                           }, (_, i) => ({
                                                             "index": i,
                                                             "owner": dots.model
                                                         })) : []

            delegate: ZVPlainButton {
                id: dot

                required property var modelData

                objectName: "pageDot" + dot.modelData.index
                implicitWidth: 22
                implicitHeight: 22
                Accessible.name: dot.modelData.owner.dotLabel(dot.modelData.index)
                onClicked: dot.modelData.owner.goToPage(dot.modelData.index)

                ZVHoverCursor {
                }

                Rectangle {
                    anchors.centerIn: parent
                    width: 6
                    height: 6
                    radius: 3
                    color: ZVEnv.palette.zvTextPrimary
                    opacity: dot.modelData.index === dot.modelData.owner.pageIndex ? 0.9 : 0.22
                }
            }
        }
    }
}
