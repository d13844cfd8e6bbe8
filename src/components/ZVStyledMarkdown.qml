import QtQuick
import ZelvanVoice.Components

// Inline markdown in one text style, its strong words in the accent colour, or, with a strong
// weight, in that weight and the strong colour.
Text {
    id: root

    property string markdown
    property zvTextStyle textStyle: ZVTextStyles.body
    property real lineHeight: root.textStyle.textLineHeight
    property int weight: ZVTextStyles.Light
    property int strongWeight: -1
    property color strongColor: ZVEnv.palette.zvAccent

    // Our own builder makes this rich text and escapes every run of the markdown.
    textFormat: Text.RichText
    text: "<div style=\"line-height:" + root.lineHeight + "px\">"
          + (root.strongWeight < 0 ? ZVMarkdown.styledMarkdown(root.markdown, root.strongColor)
                                   : ZVMarkdown.strongText(root.markdown, root.weight, root.strongWeight,
                                                           root.strongColor)) + "</div>"
    color: ZVEnv.palette.color(root.textStyle.color)
    font: root.textStyle.font
    wrapMode: Text.Wrap
}
