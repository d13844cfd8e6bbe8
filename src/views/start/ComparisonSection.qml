import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified

// Testers: the main and the comparison transcript of the expanded row at the chosen stage, the
// words a stage added marked, and "Neu veredeln" at the "KI" stage.
Column {
    id: section

    required property HistoryComparison comparison

    spacing: 12

    Row {
        width: section.width
        spacing: 10

        ZVSegmentedControl {
            id: stages

            objectName: "comparisonStage"
            anchors.verticalCenter: parent.verticalCenter
            options: section.comparison.stageOptions
            selection: section.comparison.stage
            onSelected: value => section.comparison.stage = value
        }

        Item {
            width: Math.max(0, section.width - stages.width - rebuild.width - 20)
            height: 1
        }

        ZVButton {
            id: rebuild

            objectName: "comparisonRebuild"
            anchors.verticalCenter: parent.verticalCenter
            visible: section.comparison.offersRebuild
            width: visible ? implicitWidth : 0
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Sm
            busy: section.comparison.rebuilding
            enabled: !section.comparison.rebuilding
            text: qsTr("Neu veredeln")
            onClicked: section.comparison.rebuild()
        }
    }

    component TranscriptColumn: Column {
        id: column

        property HistoryComparison comparison
        property string heading
        property string text
        property var marks: []

        spacing: 4

        ZVText {
            textStyle: ZVTextStyles.caption
            text: column.heading
        }

        ZVText {
            visible: column.text === ""
            textStyle: ZVTextStyles.body.withColor("zvTextSecondary")
            text: "–"
        }

        TextEdit {
            id: body

            visible: column.text !== ""
            width: column.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: ZVTextStyles.body.font
            color: ZVEnv.palette.color(ZVTextStyles.body.color)
            selectionColor: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g, ZVEnv.palette.zvAccent.b,
                                    0.3)
            text: column.text

            // Gives the new words their background.
            function mark() {
                if (column.comparison)
                    column.comparison.markWords(body.textDocument, column.marks,
                                                Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g,
                                                        ZVEnv.palette.zvAccent.b, 0.1), 1.5);
            }

            // The text last marked: format changes also report a text change.
            property string markedText

            onTextChanged: {
                if (body.text !== body.markedText) {
                    body.markedText = body.text;
                    body.mark();
                }
            }
        }

        onMarksChanged: body.mark()
    }

    TranscriptColumn {
        objectName: "comparisonMain"
        width: section.width
        comparison: section.comparison
        heading: section.comparison.mainHeading
        text: section.comparison.mainText
        marks: section.comparison.mainMarks
    }

    Row {
        visible: section.comparison.second === "pending"
        spacing: 8

        ZVThinkingDot {
            anchors.verticalCenter: parent.verticalCenter
        }

        ZVText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZVTextStyles.caption
            text: qsTr("Vergleichs-Transkript wird erstellt …")
        }
    }

    TranscriptColumn {
        objectName: "comparisonOther"
        visible: section.comparison.second === "column"
        width: section.width
        comparison: section.comparison
        heading: section.comparison.comparisonHeading
        text: section.comparison.comparisonText
        marks: section.comparison.comparisonMarks
    }

    ZVText {
        visible: section.comparison.second === "error"
        width: section.width
        textStyle: ZVTextStyles.caption.withColor("zvDanger")
        text: section.comparison.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
}
