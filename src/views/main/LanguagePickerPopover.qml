import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// A searchable list of languages in a popover at `anchorItem`, optionally headed by one extra
// option. Reports the chosen code; the owner closes it.
AdaptivePopover {
    id: popover

    required property LiveTranslationModel model
    property var pool: []
    property string leadingLabel
    property string query
    readonly property var rows: popover.model.filtered(popover.pool, popover.query)

    signal selected(string code)
    signal leadingChosen

    arrowEdge: Qt.TopEdge
    padding: 10
    focus: true
    onOpened: popover.query = ""

    contentItem: Column {
        width: 260
        spacing: 6

        ZVSearchField {
            id: search

            objectName: "languageSearch"
            width: parent.width
            placeholder: qsTr("Sprache suchen")
            onTextChanged: popover.query = search.text
        }

        ZVPlainButton {
            objectName: "leadingOption"
            visible: popover.leadingLabel !== ""
            width: parent.width
            height: visible ? 32 : 0
            onClicked: popover.leadingChosen()

            contentItem: ZVText {
                leftPadding: 10
                verticalAlignment: Text.AlignVCenter
                textStyle: ZVTextStyles.bodyMedium
                text: popover.leadingLabel
            }
        }

        ListView {
            objectName: "languageList"
            width: parent.width
            height: Math.min(280, contentHeight)
            clip: true
            model: popover.rows

            delegate: ZVPlainButton {
                id: entry

                required property var modelData

                width: ListView.view.width
                height: 30
                onClicked: popover.selected(entry.modelData.code)

                background: Rectangle {
                    radius: 7
                    color: entry.hovered ? ZVEnv.palette.zvGlassFill : "transparent"
                }

                contentItem: ZVText {
                    leftPadding: 10
                    verticalAlignment: Text.AlignVCenter
                    text: entry.modelData.label
                }
            }
        }
    }
}
