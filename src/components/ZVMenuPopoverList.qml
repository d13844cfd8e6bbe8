import QtQuick
import ZelvanVoice.Components

// The list of a drop-down chooser, usable in any popover: options with a check mark on the
// selected ones, explanatory lines and 8-point gaps. A click on an option reports its row index
// through `pick`; the list itself closes nothing and writes nothing.
Item {
    id: list

    property var rows: []
    property var selection

    signal pick(int index)

    // As wide as the widest option shown in full on one line (label, its insets, the spacer and
    // the check mark), at least 200 points; hints wrap within that width.
    implicitWidth: Math.max(200, labelWidths.implicitWidth + 12 + 16 + 20 + 12 + 16)
    implicitHeight: column.implicitHeight + 16

    MenuPickerModel {
        id: menuModel

        rows: list.rows
        selection: list.selection
    }

    // Every option label on one line, never drawn: the list reserves the widest.
    Column {
        id: labelWidths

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

    Column {
        id: column

        x: 8
        y: 8
        width: list.width - 16

        // The linter of this Qt version does not see the file's ids inside a delegate; they
        // resolve at run time.
        // qmllint disable unqualified deferred-property-id
        Repeater {
            model: list.rows

            delegate: Item {
                id: rowItem

                required property int index
                // The repeater can make the rows before the model has taken the new list: read
                // again when it has.
                readonly property int kind: {
                    void menuModel.rows;
                    return menuModel.kind(rowItem.index);
                }
                readonly property bool isOption: rowItem.kind === MenuPickerModel.Option
                readonly property bool isHint: rowItem.kind === MenuPickerModel.Hint

                width: column.width
                implicitWidth: rowItem.isOption ? option.implicitWidth : rowItem.isHint ? hintText.implicitWidth + 24 : 0
                implicitHeight: rowItem.isOption ? option.implicitHeight
                                                 : rowItem.isHint ? hintText.implicitHeight + 16 : 8

                ZVText {
                    id: hintText

                    visible: rowItem.isHint
                    x: 12
                    y: 8
                    width: rowItem.width - 24
                    textStyle: ZVTextStyles.note
                    text: {
                        void menuModel.rows;
                        return rowItem.isHint ? menuModel.text(rowItem.index) : "";
                    }
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }

                ZVPlainButton {
                    id: option

                    readonly property bool selected: {
                        void menuModel.rows;
                        void menuModel.selection;
                        return menuModel.isSelected(rowItem.index);
                    }

                    objectName: "menuOption" + rowItem.index
                    visible: rowItem.isOption
                    width: rowItem.width
                    focusPolicy: Qt.NoFocus
                    onClicked: list.pick(rowItem.index)

                    ZVHoverCursor {
                        active: rowItem.isOption
                    }

                    background: ZVHoverPlate {
                        shown: option.hovered
                        emphasized: true
                        radius: 8
                    }

                    contentItem: Item {
                        implicitWidth: 12 + optionLabel.implicitWidth + 16 + 20 + 12
                        implicitHeight: Math.max(optionLabel.implicitHeight, 20) + 16

                        ZVText {
                            id: optionLabel

                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - 12 - 16 - 20 - 12)
                            textStyle: ZVTextStyles.label
                            text: {
                                void menuModel.rows;
                                return rowItem.isOption ? menuModel.text(rowItem.index) : "";
                            }
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }

                        ZVIconView {
                            objectName: "check"
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            icon: "zv-check"
                            size: 20
                            color: ZVEnv.palette.zvAccent
                            opacity: option.selected ? 1 : 0
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified deferred-property-id
    }
}
