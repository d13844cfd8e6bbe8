import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The linter of this Qt version does not follow ids into inline components and delegates;
// they resolve at run time.
// qmllint disable unqualified

// The agent panel's popup menu: rows with a check mark and hover help, section headers and
// spacers, on the pane material in a rounded rectangle. Its window is placed by its owner.
SchwebePanel {
    id: menuWindow

    required property AgentPopupMenuWindow menu
    property Appearance appearance: null

    objectName: "AgentPopupMenu"
    allDesktops: true
    width: 300
    height: body.implicitHeight
    color: "transparent"
    ZVEnv.glassLayer: ZVEnv.Floating
    ZVEnv.requestedScheme: menuWindow.appearance ? menuWindow.appearance.requestedScheme : ZVEnv.System

    ZVMaterial {
        formsWindow: true
        anchors.fill: parent
        style: ZVMaterial.Pane
        radius: 12
        shadow: ZVMaterial.NoShadow
    }

    Column {
        id: body

        width: parent.width
        topPadding: 4
        bottomPadding: 4
        leftPadding: 4
        rightPadding: 4
        spacing: 0
        focus: true
        Keys.onEscapePressed: menuWindow.menu.abbrechen()

        Repeater {
            model: menuWindow.menu.zeilen

            delegate: Item {
                id: entry

                required property var modelData
                required property int index
                readonly property bool zeile: entry.modelData.art === "zeile"

                objectName: "AgentMenuEntry" + entry.index
                width: body.width - 8
                height: entry.modelData.art === "trenner" ? 8 : 30

                // A section header.
                ZVText {
                    visible: entry.modelData.art === "abschnitt"
                    x: 8
                    width: parent.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZVTextStyles.label
                    text: entry.modelData.titel
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                // A row.
                Item {
                    visible: entry.zeile
                    anchors.fill: parent

                    ZVHoverPlate {
                        anchors.fill: parent
                        radius: 8
                        shown: rowHover.hovered
                    }

                    Row {
                        x: entry.modelData.unterzeile ? 24 : 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        ZVIconView {
                            width: 14
                            height: 14
                            size: 14
                            icon: "zv-check"
                            color: ZVEnv.palette.zvAccent
                            opacity: entry.modelData.an ? 1 : 0
                        }

                        ZVText {
                            width: entry.width - (entry.modelData.unterzeile ? 24 : 8) - 8 - 22
                            textStyle: entry.modelData.unterzeile ? ZVTextStyles.label.withColor("zvTextSecondary")
                                                                  : ZVTextStyles.label
                            text: entry.modelData.titel
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }

                    HoverHandler {
                        id: rowHover
                    }

                    TapHandler {
                        onTapped: menuWindow.menu.waehlen(entry.index)
                    }

                    ZVFloatingTooltip {
                        text: entry.modelData.hilfe
                        visible: entry.modelData.hilfe !== ""
                    }

                    Accessible.role: Accessible.MenuItem
                    Accessible.name: entry.modelData.titel
                    Accessible.checkable: true
                    Accessible.checked: entry.modelData.an
                    Accessible.selected: entry.modelData.an
                    Accessible.onPressAction: menuWindow.menu.waehlen(entry.index)
                }
            }
        }
    }
}
