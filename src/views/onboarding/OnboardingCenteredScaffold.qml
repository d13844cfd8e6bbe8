import QtQuick
import ZelvanVoice.Views

// One centred column resting at the bottom of the visible area: the introduction with centred
// text over the practice, at most 480 wide; the actions centred, 320 wide.
OnboardingPage {
    id: scaffold

    property alias introduction: introductionSlot.data
    property alias practice: practiceSlot.data

    brand: OnboardingPage.Anchor
    centeredNavigation: true
    growsDownward: false
    contentAlignment: Qt.AlignBottom
    overlaysNavigation: false
    fitsContentToViewport: false

    Item {
        width: parent ? parent.width : 0
        height: column.height + 24

        Column {
            id: column

            width: Math.min(480, parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 24

            Item {
                id: introductionSlot

                width: column.width
                height: childrenRect.height
            }

            Item {
                id: practiceSlot

                width: column.width
                height: childrenRect.height
            }
        }
    }
}
