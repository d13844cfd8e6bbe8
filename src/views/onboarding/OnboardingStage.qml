import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// A text-led page: kicker, title, lead and content, alone in a column at most 640 wide, or
// beside an aside in two columns (0.4 of the width, gap 64).
OnboardingPage {
    id: stage

    property string kicker
    property string title
    property string lead
    property alias stageContent: contentColumn.data
    property alias aside: asideSlot.data
    readonly property bool hasAside: asideSlot.children.length > 0

    centeredNavigation: false
    growsDownward: false
    contentAlignment: Qt.AlignCenter

    Item {
        id: body

        width: parent ? parent.width : 0
        height: stage.hasAside ? columns.height : textColumn.height

        Column {
            id: textColumn

            parent: stage.hasAside ? leadingSlot : body
            width: stage.hasAside ? parent.width : Math.min(640, parent ? parent.width : 0)
            x: stage.hasAside ? 0 : ((parent ? parent.width : 0) - width) / 2

            ZVText {
                width: textColumn.width
                visible: stage.kicker !== ""
                textStyle: OnboardingStyles.secondary
                text: stage.kicker
                wrapMode: Text.Wrap
                bottomPadding: 8
            }

            ZVText {
                width: textColumn.width
                textStyle: OnboardingStyles.headline
                text: stage.title
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }

            ZVText {
                width: textColumn.width
                visible: stage.lead !== ""
                textStyle: OnboardingStyles.lead
                text: stage.lead
                wrapMode: Text.Wrap
                topPadding: 12
            }

            Column {
                id: contentColumn

                width: textColumn.width
                topPadding: 32
            }
        }

        OnboardingColumns {
            id: columns

            visible: stage.hasAside
            width: parent.width
            centered: true
            leadingFraction: 0.4
            gap: 64

            Item {
                id: leadingSlot

                implicitHeight: textColumn.height
            }

            Item {
                implicitHeight: 567

                Item {
                    id: asideSlot

                    anchors.fill: parent
                }
            }
        }
    }
}
