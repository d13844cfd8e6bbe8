import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// A search field with a magnifier, compact below 44 high and large from 44 on. A click anywhere on
// it puts the text cursor into the field. No clear button, no submit, no focus ring.
Item {
    id: root

    property alias text: input.text
    property string placeholder
    // < 0: the width offered.
    property real fixedWidth: -1
    property real fieldHeight: 36
    readonly property bool large: root.fieldHeight >= 44
    readonly property real spacing: root.large ? 10 : 9
    readonly property real horizontalPadding: root.large ? 16 : 12
    readonly property real radius: root.large ? 12 : 11
    readonly property real fontSize: root.large ? 15 : 14
    readonly property real iconSize: root.large ? 16 : 15
    readonly property bool focused: input.activeFocus

    // Return in the field.
    signal accepted

    implicitWidth: root.fixedWidth >= 0 ? root.fixedWidth : 240
    implicitHeight: root.fieldHeight

    ZVMaterial {
        id: surface

        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Control
        radius: root.radius
    }

    TapHandler {
        onTapped: input.forceActiveFocus()
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: root.horizontalPadding
        anchors.rightMargin: root.horizontalPadding
        spacing: root.spacing

        ZVIconView {
            anchors.verticalCenter: parent.verticalCenter
            icon: "zv-search"
            size: root.iconSize
            color: ZVEnv.palette.zvTextSecondary
        }

        T.TextField {
            id: input

            objectName: "searchInput"
            width: parent.width - root.iconSize - root.spacing
            height: parent.height
            padding: 0
            verticalAlignment: TextInput.AlignVCenter
            font: ZVTextStyles.body.withSize(root.fontSize).font
            color: ZVEnv.palette.zvTextPrimary
            placeholderTextColor: ZVEnv.palette.zvTextPlaceholder
            // The placeholder is drawn by the label below: assistive technology reads it as the
            // field's name.
            Accessible.name: root.placeholder
            onAccepted: root.accepted()

            ZVText {
                width: parent.width
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                textStyle: ZVTextStyles.body.withSize(root.fontSize)
                color: input.placeholderTextColor
                text: root.placeholder
                visible: input.length === 0 && !input.preeditText
                elide: Text.ElideRight
            }
        }
    }
}
