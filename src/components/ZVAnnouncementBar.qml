import QtQuick
import ZelvanVoice.Components

// The bottom bar of an announcement card: "Vorschau", the previous button, and the action area
// (the centred "next" text button of vertical navigation, or the next chevron and the primary
// button).
Item {
    id: bar

    property AnnouncementCardModel model: null

    implicitHeight: 46

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        ZVText {
            visible: bar.model !== null && bar.model.isPreview
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.badge
            text: qsTr("Vorschau")
        }

        ZVIconButton {
            objectName: "previousPage"
            visible: bar.model !== null && bar.model.showsPrevious
            anchors.verticalCenter: parent.verticalCenter
            iconName: bar.model ? bar.model.previousIcon : ""
            tooltip: qsTr("Vorherige Seite")
            size: 30
            onActivated: bar.model.goToPage(bar.model.pageIndex - 1)
        }
    }

    ZVButton {
        objectName: "nextTextButton"
        visible: bar.model !== null && bar.model.showsNextTextButton
        anchors.centerIn: parent
        variant: ZVButtonStyle.Text
        size: ZVButtonStyle.Md
        text: bar.model ? bar.model.buttonText : ""
        trailingIcon: "zv-arrow-up"
        trailingIconRotation: 180
        onClicked: bar.model.goToPage(bar.model.pageIndex + 1)
    }

    Row {
        visible: bar.model !== null && !bar.model.showsNextTextButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        ZVIconButton {
            objectName: "nextPage"
            visible: bar.model !== null && bar.model.showsNextChevron
            anchors.verticalCenter: parent.verticalCenter
            iconName: "zv-chevron-right"
            tooltip: qsTr("Nächste Seite")
            size: 30
            onActivated: bar.model.goToPage(bar.model.pageIndex + 1)
        }

        ZVButton {
            objectName: "primaryButton"
            variant: ZVButtonStyle.Prominent
            size: ZVButtonStyle.Md
            text: bar.model ? bar.model.buttonText : ""
            onClicked: bar.model.performPrimaryAction()
        }
    }
}
