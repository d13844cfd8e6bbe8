import QtQuick
import ZelvanVoice.Components

// What each button of the connected dictation devices does: the button's name, then its
// function, one row each.
Grid {
    id: table

    // {button, function} per row.
    required property var rows

    objectName: "deviceKeyTable"
    columns: 2
    columnSpacing: 24
    rowSpacing: 8

    Repeater {
        model: table.rows.reduce((cells, row) => cells.concat([row.button, row.function]), [])

        delegate: ZVText {
            id: cell

            required property string modelData
            required property int index

            textStyle: cell.index % 2 === 0 ? ZVTextStyles.bodyMedium : ZVTextStyles.body
            color: cell.index % 2 === 0 ? ZVEnv.palette.zvTextPrimary : ZVEnv.palette.zvTextSecondary
            text: cell.modelData
        }
    }
}
