import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components

// A settings page: the title across the full width, then the content in one column of at most
// 760, flush left, 30 below the title, its children 32 apart. The whole page scrolls vertically
// with visible scroll bars; the title scrolls with it. No inset and no background of its own.
ScrollView {
    id: page

    property string title
    default property alias content: column.data
    readonly property real columnWidth: column.width

    contentWidth: availableWidth
    ScrollBar.vertical.policy: ScrollBar.AsNeeded
    ScrollBar.vertical.Accessible.name: page.title
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    Column {
        width: page.availableWidth
        spacing: 0

        ZVScreenTitle {
            objectName: "pageTitle"
            width: parent.width
            title: page.title
        }

        Item {
            width: 1
            height: 30
        }

        Column {
            id: column

            objectName: "pageColumn"
            width: Math.min(760, parent.width)
            spacing: 32
        }
    }
}
