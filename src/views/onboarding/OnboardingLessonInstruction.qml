import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// One numbered instruction: the number in a 28-point column, the content 12 points after it,
// the number set on the content's first line.
Item {
    id: root

    property int number: 1
    default property alias content: contentColumn.data

    implicitHeight: Math.max(numberText.height, contentColumn.height)

    ZVText {
        id: numberText

        objectName: "InstructionNumber"
        width: 28
        textStyle: OnboardingStyles.number
        text: String(root.number)
        y: contentColumn.children.length > 0 && contentColumn.children[0].baselineOffset !== undefined
           ? contentColumn.children[0].baselineOffset - numberText.baselineOffset : 0
    }

    Column {
        id: contentColumn

        x: 28 + 12
        width: root.width - x
        spacing: 4
    }
}
