import QtQuick
import ZelvanVoice.Components

// Entries as an alphabetical glossary: grouped by the index letter of their key ("A" … "Z", then
// "#"), the groups in one column, or in two of balanced height. No letter headings: the letters are
// on the rail beside it (ZVGlossaryIndexRail). `row` builds one entry's view (it gets the entry as
// `modelData`; rows are `rowHeight` high and made only as they come near the visible part of the
// scroll view around the grid). 44 are kept free on the right for the rail, and the grid is never
// lower than it.
Item {
    id: grid

    property var entries: []
    property string keyRole: "word"
    property real rowHeight: 36
    property int columns: 1
    property Component row
    // Rows of their own heights, all made at once (for short lists whose rows grow); otherwise
    // every row is `rowHeight` high and made only as it scrolls in.
    property bool variableRows: false
    readonly property GlossaryModel model: glossaryModel

    // A row was made from `row`; a row that scrolls out may later show another entry.
    signal rowMade(Item row)
    // The groups were placed anew (entries came or went, or a block changed its height): what
    // `report` tells may have changed although the grid kept its height.
    signal laidOut

    // Where the grid and its group blocks lie in `item`: {letters, top, spans: {letter: [minY, maxY]}}.
    function report(item) {
        const spans = {};
        for (const column of [firstColumn, secondColumn]) {
            for (let i = 0; i < column.children.length; ++i) {
                const block = column.children[i];
                if (!block.letter)
                    continue;
                const at = block.mapToItem(item, 0, 0);
                spans[block.letter] = [at.y, at.y + block.height];
            }
        }
        return {
            "letters": glossaryModel.letters,
            "top": grid.mapToItem(item, 0, 0).y,
            "spans": spans
        };
    }
    // The block of a letter's group, to scroll to.
    function block(letter) {
        for (const column of [firstColumn, secondColumn]) {
            for (let i = 0; i < column.children.length; ++i) {
                if (column.children[i].letter === letter)
                    return column.children[i];
            }
        }
        return null;
    }

    implicitHeight: Math.max(glossaryModel.minimumHeight, firstColumn.implicitHeight, secondColumn.implicitHeight)

    GlossaryModel {
        id: glossaryModel

        keys: grid.entries.map(entry => String(entry[grid.keyRole] ?? ""))
        rowHeight: grid.rowHeight
        columns: grid.columns
    }

    Row {
        width: grid.width - 44
        spacing: 32

        Column {
            id: firstColumn

            objectName: "glossaryColumn1"
            width: glossaryModel.twoColumns ? (parent.width - 32) / 2 : parent.width
            onPositioningComplete: grid.laidOut()

            Repeater {
                model: glossaryModel.firstGroups
                delegate: groupBlock
            }
        }

        Column {
            id: secondColumn

            objectName: "glossaryColumn2"
            visible: glossaryModel.twoColumns
            width: (parent.width - 32) / 2
            onPositioningComplete: grid.laidOut()

            Repeater {
                model: glossaryModel.secondGroups
                delegate: groupBlock
            }
        }
    }

    // The linter of this Qt version does not see the file's ids inside an inline component;
    // they resolve at run time.
    // qmllint disable unqualified
    Component {
        id: groupBlock

        Column {
            id: blockColumn

            required property var modelData
            readonly property string letter: blockColumn.modelData.letter

            objectName: "glossaryGroup-" + blockColumn.letter
            width: parent ? parent.width : 0

            // Rows are made only as they scroll in.
            GlossaryRows {
                visible: !grid.variableRows
                width: blockColumn.width
                entries: grid.variableRows ? [] : blockColumn.modelData.items.map(index => grid.entries[index])
                delegate: grid.row
                rowHeight: grid.rowHeight
                onRowMade: row => grid.rowMade(row)
            }

            Repeater {
                model: grid.variableRows ? blockColumn.modelData.items.map(index => grid.entries[index]) : []
                delegate: grid.row
                onItemAdded: (index, item) => grid.rowMade(item)
            }
        }
    }    // qmllint enable unqualified
}
