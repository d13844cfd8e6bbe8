import QtQuick
import ZelvanVoice.Components

// A module's title and, after it on the same baseline, the names it is also called by. The title
// keeps its room first; both are cut at the end when the line is too short.
Item {
    id: line

    property string title
    // "auch „A“, „B“"; empty without call aliases.
    property string aliasLine

    implicitHeight: titleText.height
    height: implicitHeight

    ZVText {
        id: titleText

        objectName: "moduleTitle"
        width: Math.min(titleText.implicitWidth, line.width)
        textStyle: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Medium)
        text: line.title
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    ZVText {
        objectName: "moduleAliases"
        visible: line.aliasLine !== ""
        x: titleText.width + 10
        y: titleText.baselineOffset - baselineOffset
        width: Math.max(0, line.width - x)
        textStyle: ZVTextStyles.body.withSize(14).withWeight(ZVTextStyles.Light)
        color: ZVEnv.palette.zvTextSecondary
        text: line.aliasLine
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
