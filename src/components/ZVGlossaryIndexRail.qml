import QtQuick
import ZelvanVoice.Components

// The letter rail beside a glossary, laid over the scroll view that holds it (fill the view with
// it). "A" … "Z" (and "#" when there is such a group); letters with a group jump to it, the others
// are faint. The letter of the group at the top of the visible area is marked. The rail starts 4
// below the glossary's top and sticks 4 below the view's top once the glossary has scrolled past.
Item {
    id: rail

    property Flickable flickable: null
    property ZVGlossary glossary: null
    readonly property GlossaryRailModel model: railModel

    function refresh() {
        if (!rail.glossary || !rail.flickable)
            return;
        const r = rail.glossary.report(rail.flickable);
        railModel.report(r.letters, r.top, r.spans);
    }
    function select(letter: string) {
        railModel.select(letter);
        const block = rail.glossary && rail.flickable ? rail.glossary.block(letter) : null;
        if (!block)
            return;
        const content = rail.flickable.contentItem;
        const y = block.mapToItem(content, 0, 0).y;
        const last = Math.max(0, rail.flickable.contentHeight - rail.flickable.height);
        rail.flickable.contentY = Math.max(0, Math.min(y, last));
        rail.refresh();
    }

    onFlickableChanged: rail.refresh()
    onGlossaryChanged: rail.refresh()
    Component.onCompleted: rail.refresh()

    GlossaryRailModel {
        id: railModel
    }

    Connections {
        function onContentYChanged() {
            rail.refresh();
        }
        function onHeightChanged() {
            rail.refresh();
        }
        function onContentHeightChanged() {
            rail.refresh();
        }

        target: rail.flickable
    }

    Connections {
        function onHeightChanged() {
            rail.refresh();
        }
        function onLaidOut() {
            rail.refresh();
        }

        target: rail.glossary
    }

    Column {
        id: marks

        objectName: "indexRail"
        visible: railModel.shown
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: Math.max(0, railModel.gridTop) + 4
        width: 20
        topPadding: 6
        bottomPadding: 6
        spacing: 1

        // qmllint disable unqualified
        Repeater {
            model: railModel.railLetters

            delegate: Item {
                id: mark

                required property string modelData
                readonly property bool available: railModel.available.indexOf(mark.modelData) >= 0
                readonly property bool current: railModel.current === mark.modelData

                objectName: "railLetter-" + mark.modelData
                width: 20
                height: 14
                Accessible.ignored: !mark.available

                ZVMaterial {
                    anchors.fill: parent
                    visible: mark.current && mark.available
                    style: ZVMaterial.Selected
                    shadow: ZVMaterial.NoShadow
                    radius: 5
                }

                ZVText {
                    anchors.centerIn: parent
                    textStyle: mark.available ? ZVTextStyles.badge.withSize(10.5)
                                              : ZVTextStyles.badge.withSize(10.5).withWeight(ZVTextStyles.Medium)
                    color: mark.available ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextPlaceholder
                    text: mark.modelData
                }

                ZVPlainButton {
                    anchors.fill: parent
                    visible: mark.available
                    focusPolicy: Qt.NoFocus
                    onClicked: rail.select(mark.modelData)

                    ZVHoverCursor {
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
