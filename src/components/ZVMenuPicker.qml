import QtQuick
import ZelvanVoice.Components

// The drop-down chooser: a closed control with the selected option's label and a chevron; a
// click opens the list below it in a popover. Picking an option closes it and, when the value
// differs, reports it through `picked` (the caller writes it where `selection` comes from).
// The label column is as wide as the widest option label (at most `labelCap`), so the control
// keeps its width whatever is selected.
ZVPlainButton {
    id: control

    // The chosen value and the rows: {option: value, label: text}, {hinweis: text}, {divider: true}.
    property var selection
    property var rows: []
    property real labelCap: 280
    property bool open: false
    readonly property bool hover: control.hovered
    readonly property string selectedLabel: menuModel.selectedLabel

    signal picked(var value)

    function pick(index) {
        const value = menuModel.change(index);
        control.open = false;
        if (value !== undefined)
            control.picked(value);
    }

    focusPolicy: Qt.NoFocus
    Accessible.description: control.selectedLabel
    onClicked: control.open = !control.open

    MenuPickerModel {
        id: menuModel

        rows: control.rows
        selection: control.selection
    }

    ZVHoverCursor {
    }

    background: ZVMaterial {
        style: control.hover ? ZVMaterial.Selected : ZVMaterial.Control
        radius: 9
    }

    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: Math.max(180, 12 + labelColumn.width + 8 + 12 + 10)
        implicitHeight: 32

        // Every option label, never drawn: the column reserves the widest.
        Column {
            id: widths

            visible: false

            Repeater {
                model: menuModel.optionLabels

                delegate: ZVText {
                    required property string modelData

                    textStyle: ZVTextStyles.label
                    text: modelData
                    textFormat: Text.PlainText
                }
            }
        }

        ZVText {
            id: labelColumn

            objectName: "menuLabel"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(control.labelCap, Math.max(widths.implicitWidth, 0))
            textStyle: ZVTextStyles.label
            text: control.selectedLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        ZVIconView {
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            icon: "zv-chevron-down"
            size: 12
            color: ZVEnv.palette.zvTextSecondary
        }
    }
    // qmllint enable deferred-property-id

    AdaptivePopover {
        id: popover

        objectName: "menuPopover"
        anchorItem: control
        arrowEdge: Qt.TopEdge
        padding: 0
        focus: true
        presented: control.open
        onDismissed: control.open = false

        ZVMenuPopoverList {
            objectName: "menuList"
            rows: control.rows
            selection: control.selection
            onPick: index => control.pick(index)
        }
    }
}
