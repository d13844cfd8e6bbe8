import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import ZelvanVoice.Components

// The searchable list of languages, 280 × 340: a search field over a scrolling list of
// `pool` (codes, in the given order). A pick reports `selected(code)`; the caller closes the
// popover. An optional leading row (`leadingLabel`, reported by `leadingTriggered`) stands first
// while the search is empty. Call `reset()` when the popover opens.
Item {
    id: picker

    property var pool: []
    property string leadingLabel
    readonly property bool hasLeading: picker.leadingLabel.length > 0
    readonly property alias query: pickerModel.query
    readonly property LanguagePickerModel model: pickerModel

    signal selected(string code)
    signal leadingTriggered

    // A fresh search with the keyboard focus in the field.
    function reset() {
        search.text = "";
        search.forceActiveFocus();
    }

    implicitWidth: 280
    implicitHeight: 340
    width: 280
    height: 340

    LanguagePickerModel {
        id: pickerModel

        pool: picker.pool
        query: search.text
    }

    T.TextField {
        id: search

        objectName: "languageSearch"
        x: 20
        y: 16
        width: parent.width - 40
        height: implicitHeight
        implicitHeight: Math.ceil(ZVTextStyles.body.textLineHeight)
        padding: 0
        focus: true
        font: ZVTextStyles.body.font
        color: ZVEnv.palette.zvTextPrimary
        verticalAlignment: TextInput.AlignVCenter

        ZVText {
            width: parent.width
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            textStyle: ZVTextStyles.body
            color: ZVEnv.palette.zvTextPlaceholder
            text: qsTr("Sprache suchen")
            visible: search.length === 0 && !search.preeditText
            elide: Text.ElideRight
        }
    }

    ListView {
        id: list

        objectName: "languageList"
        y: search.y + search.height + 8
        width: parent.width
        height: parent.height - y
        clip: true
        topMargin: 8
        bottomMargin: 8
        leftMargin: 8
        rightMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        model: pickerModel.rows
        header: leading
        footer: noMatches

        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
        }

        // A new list shows from its top, the leading row included: the row comes and goes with
        // the search, and the list would otherwise keep its old offset.
        Connections {
            function onRowsChanged() {
                list.positionViewAtBeginning();
            }

            target: pickerModel
        }

        // The linter of this Qt version does not see the file's ids inside an inline component;
        // they resolve at run time.
        // qmllint disable unqualified
        delegate: LanguageRow {
            required property var modelData

            objectName: "languageRow-" + modelData.code
            width: ListView.view.width - 16
            name: modelData.name
            onClicked: picker.selected(modelData.code)
        }
        // qmllint enable unqualified
    }

    // qmllint disable unqualified

    Component {
        id: leading

        Item {
            width: list.width - 16
            height: leadingRow.visible ? leadingRow.height + 8 : 0
            // The list keeps its offset when its header grows: show the row that came.
            onHeightChanged: list.positionViewAtBeginning()

            LanguageRow {
                id: leadingRow

                objectName: "languageLeadingRow"
                visible: picker.hasLeading && pickerModel.query.length === 0
                width: parent.width
                name: picker.leadingLabel
                onClicked: picker.leadingTriggered()
            }
        }
    }

    Component {
        id: noMatches

        Item {
            width: list.width - 16
            height: pickerModel.noMatches ? noMatchesText.implicitHeight + 32 : 0

            ZVText {
                id: noMatchesText

                objectName: "languageNoMatches"
                visible: pickerModel.noMatches
                y: 16
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZVTextStyles.note
                text: qsTr("Keine Treffer")
            }
        }
    }
    // qmllint enable unqualified
}
