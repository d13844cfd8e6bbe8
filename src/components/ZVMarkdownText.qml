import QtQuick
import ZelvanVoice.Components

// Inline markdown with its strong words in a second weight: `weight` for the text,
// `strongWeight` for strong runs, at `size`. Text from outside (`fromOutside`) keeps only links
// that lead outside (https, mailto).
Text {
    id: root

    property string markdown
    property real size: 14.5
    property int weight: ZVTextStyles.Light
    property int strongWeight: ZVTextStyles.Semibold
    property bool fromOutside: false

    // Our own builder makes this rich text and escapes every run of the markdown.
    textFormat: Text.RichText
    text: root.fromOutside ? ZVMarkdown.outsideText(root.markdown, root.weight, root.strongWeight)
                           : ZVMarkdown.markdownText(root.markdown, root.weight, root.strongWeight)
    font: ZVTextStyles.body.withSize(root.size).withWeight(root.weight).font
    color: ZVEnv.palette.zvTextPrimary
    wrapMode: Text.Wrap
}
