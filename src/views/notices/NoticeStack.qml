import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// The notice panel: the front notice as a card, the next two as rows, further ones behind
// "+N weitere". It never takes the keyboard; its first click already acts.
// The linter of this Qt version does not see the panel's id inside the delegates; it resolves at
// run time.
// qmllint disable unqualified
SchwebePanel {
    id: panel

    required property NoticeStackModel model
    // The stored appearance mode: "light" and "dark" force that scheme, anything else follows the
    // desktop.
    required property string appearanceMode
    property bool overflowOpen: false

    objectName: "NoticeStack"
    allDesktops: true
    neverKey: true
    color: "transparent"
    width: 356
    height: stack.implicitHeight
    ZVEnv.requestedScheme: panel.appearanceMode === "light" ? ZVEnv.Light
                           : panel.appearanceMode === "dark" ? ZVEnv.Dark : ZVEnv.System
    ZVEnv.glassLayer: ZVEnv.Floating

    component CloseButton: ZVPlainButton {
        id: close

        property bool blocked: false

        objectName: "noticeClose"
        implicitWidth: 28
        implicitHeight: 28
        enabled: !close.blocked
        opacity: close.blocked ? 0.45 : 1
        Accessible.name: qsTr("Schließen")

        contentItem: Item {
            ZVMaterial {
                anchors.fill: parent
                style: ZVMaterial.Selected
                capsule: true
            }

            ZVIconView {
                anchors.centerIn: parent
                icon: "zv-x"
                size: 14
                color: ZVEnv.palette.zvTextPrimary
            }
        }

        ZVFloatingTooltip {
            text: qsTr("Schließen")
        }
    }

    Column {
        id: stack

        width: 356
        spacing: 8

        // ---- The front notice ----
        Item {
            id: card

            readonly property real trailing: panel.model.titleOnly ? 8 : 16
            readonly property real vertical: panel.model.titleOnly ? 8 : 16

            objectName: "noticeCard"
            width: 356
            height: cardColumn.implicitHeight + 2 * card.vertical

            ZVMaterial {
                formsWindow: true
                anchors.fill: parent
                style: ZVMaterial.Pane
                shadow: ZVMaterial.NoShadow
                radius: panel.model.titleOnly ? 16 : 20
            }

            HoverHandler {
                onHoveredChanged: panel.model.setHovered(hovered)
            }

            Column {
                id: cardColumn

                x: 16
                y: card.vertical
                width: 356 - 16 - card.trailing
                spacing: 14

                Column {
                    width: parent.width
                    spacing: 1

                    Row {
                        id: header

                        width: parent.width
                        spacing: 10

                        Item {
                            width: 18
                            height: 28

                            ZVIconView {
                                anchors.centerIn: parent
                                icon: panel.model.icon
                                size: 18
                                color: panel.model.raised ? ZVEnv.palette.zvAccent : ZVEnv.palette.zvTextSecondary
                            }
                        }

                        Item {
                            width: header.width - 18 - 28 - 2 * header.spacing
                            height: Math.max(28, titleText.implicitHeight)

                            ZVText {
                                id: titleText

                                objectName: "noticeTitle"
                                visible: panel.model.hasTitle
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                text: panel.model.title
                                wrapMode: Text.Wrap
                                textStyle: panel.model.titleOnly ? ZVTextStyles.bodyRegular : ZVTextStyles.bodyMedium
                            }
                        }

                        Item {
                            width: 28
                            height: 28

                            CloseButton {
                                anchors.fill: parent
                                blocked: panel.model.performing
                                onClicked: panel.model.closeFront()
                            }

                            Canvas {
                                id: ring

                                objectName: "noticeRing"
                                anchors.fill: parent
                                visible: panel.model.ringVisible
                                enabled: false
                                property real fraction: panel.model.ringFractionNow
                                property color ink: ZVEnv.palette.zvTextSecondary
                                onFractionChanged: requestPaint()
                                onInkChanged: requestPaint()
                                onPaint: {
                                    const ctx = getContext("2d");
                                    ctx.reset();
                                    if (ring.fraction <= 0)
                                        return;
                                    ctx.lineWidth = 1.5;
                                    ctx.lineCap = "round";
                                    ctx.strokeStyle = ring.ink;
                                    ctx.beginPath();
                                    ctx.arc(width / 2, height / 2, width / 2 - 0.75, -Math.PI / 2,
                                            -Math.PI / 2 + 2 * Math.PI * ring.fraction, false);
                                    ctx.stroke();
                                }
                            }
                        }
                    }

                    ZVText {
                        visible: panel.model.hasDetail
                        x: 28
                        width: parent.width - 28
                        text: panel.model.detail
                        wrapMode: Text.Wrap
                        textStyle: ZVTextStyles.body
                    }
                }

                // The body text, cut after twelve lines until opened.
                Item {
                    id: bodyBlock

                    property bool opened: false
                    property real shownHeight: 0

                    visible: panel.model.hasBody
                    width: parent.width
                    height: visible ? bodyColumn.implicitHeight + 24 : 0

                    ZVMaterial {
                        anchors.fill: parent
                        style: ZVMaterial.Selected
                        radius: 14
                    }

                    Column {
                        id: bodyColumn

                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8

                        ZVText {
                            id: cutBody

                            objectName: "noticeBody"
                            visible: !bodyBlock.opened
                            width: parent.width
                            text: panel.model.body
                            wrapMode: Text.Wrap
                            maximumLineCount: 12
                            elide: Text.ElideRight
                            textStyle: ZVTextStyles.body
                            onHeightChanged: {
                                if (cutBody.height > 0)
                                    bodyBlock.shownHeight = cutBody.height;
                            }
                        }

                        Flickable {
                            visible: bodyBlock.opened
                            width: parent.width
                            height: bodyBlock.opened ? (bodyBlock.shownHeight > 0 ? bodyBlock.shownHeight
                                                                                  : fullBody.implicitHeight) : 0
                            contentHeight: fullBody.implicitHeight
                            clip: true
                            ScrollBar.vertical: ScrollBar {
                                policy: ScrollBar.AlwaysOn
                            }

                            ZVText {
                                id: fullBody

                                width: parent.width
                                text: panel.model.body
                                wrapMode: Text.Wrap
                                textStyle: ZVTextStyles.body
                            }
                        }

                        ZVButton {
                            objectName: "noticeBodyToggle"
                            visible: bodyBlock.opened || cutBody.truncated
                            variant: ZVButtonStyle.Text
                            size: ZVButtonStyle.Sm
                            text: bodyBlock.opened ? qsTr("Weniger anzeigen") : qsTr("Mehr anzeigen")
                            onClicked: bodyBlock.opened = !bodyBlock.opened
                        }
                    }
                }

                // The actions at the trailing edge: in one row when it fits, else stacked.
                Item {
                    visible: panel.model.actions.length > 0
                    width: parent.width
                    height: visible ? actionGrid.implicitHeight : 0

                    Grid {
                        id: actionGrid

                        property real rowWidth: 0

                        anchors.right: parent.right
                        spacing: 8
                        columns: actionGrid.rowWidth <= parent.width ? Math.max(1, panel.model.actions.length) : 1
                        horizontalItemAlignment: Grid.AlignRight
                        verticalItemAlignment: Grid.AlignVCenter

                        Repeater {
                            id: actionButtons

                            model: panel.model.actions
                            onItemAdded: actionGrid.measure()
                            onItemRemoved: actionGrid.measure()

                            delegate: ZVButton {
                                required property var modelData

                                objectName: "noticeAction"
                                variant: modelData.variant
                                size: ZVButtonStyle.Xs
                                text: modelData.label
                                busy: modelData.performing
                                enabled: !panel.model.performing
                                onClicked: panel.model.perform(modelData.id)
                            }
                        }

                        function measure() {
                            let w = 0;
                            for (let i = 0; i < actionButtons.count; ++i) {
                                const b = actionButtons.itemAt(i);
                                if (b)
                                    w += b.implicitWidth + (i > 0 ? actionGrid.spacing : 0);
                            }
                            actionGrid.rowWidth = w;
                        }
                    }
                }
            }
        }

        // ---- The next two notices ----
        Repeater {
            model: panel.model.compact

            delegate: Item {
                id: row

                required property var modelData

                objectName: "noticeRow"
                width: 356
                height: 28 + 16

                ZVMaterial {
                    formsWindow: true
                    anchors.fill: parent
                    style: ZVMaterial.Control
                    shadow: ZVMaterial.NoShadow
                    radius: 15
                }

                ZVPlainButton {
                    objectName: "noticeRowSelect"
                    x: 16
                    y: 8
                    width: row.width - 32 - 28 - 8
                    height: 28
                    enabled: !panel.model.performing
                    onClicked: panel.model.select(row.modelData.id)

                    contentItem: Row {
                        spacing: 8

                        ZVIconView {
                            anchors.verticalCenter: parent.verticalCenter
                            icon: row.modelData.icon
                            size: 14
                            color: ZVEnv.palette.zvTextSecondary
                        }

                        ZVText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: row.width - 32 - 28 - 8 - 14 - 8 - 8
                            text: row.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textStyle: ZVTextStyles.note
                        }
                    }
                }

                CloseButton {
                    x: row.width - 16 - 28
                    y: 8
                    blocked: panel.model.performing
                    onClicked: panel.model.dismiss(row.modelData.id)
                }
            }
        }

        // ---- Everything after them ----
        ZVPlainButton {
            id: overflowButton

            objectName: "noticeOverflow"
            visible: panel.model.overflow.length > 0
            width: 356
            height: visible ? 28 : 0
            enabled: !panel.model.performing
            onClicked: panel.overflowOpen = !panel.overflowOpen

            // Without a compositing manager the panel shows only its surfaces: the line gets one.
            background: ZVMaterial {
                visible: !panel.composited
                formsWindow: true
                style: ZVMaterial.Control
                shadow: ZVMaterial.NoShadow
                radius: 14
            }

            contentItem: ZVText {
                text: panel.model.overflowLabel
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                textStyle: ZVTextStyles.note
            }
        }

        Item {
            visible: panel.overflowOpen && overflowButton.visible
            width: 356
            height: visible ? overflowList.implicitHeight + 12 : 0

            ZVMaterial {
                anchors.fill: parent
                formsWindow: true
                style: ZVMaterial.Control
                radius: 12
            }

            Column {
                id: overflowList

                y: 6
                width: parent.width

                Repeater {
                    model: panel.model.overflow

                    delegate: ZVPlainButton {
                        id: overflowItem

                        required property var modelData

                        objectName: "noticeOverflowItem"
                        width: 356
                        height: 28
                        onClicked: panel.model.select(overflowItem.modelData.id)

                        contentItem: ZVText {
                            leftPadding: 16
                            rightPadding: 16
                            text: overflowItem.modelData.title
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                            textStyle: ZVTextStyles.note.withColor("zvTextPrimary")
                        }
                    }
                }
            }
        }
    }
}
