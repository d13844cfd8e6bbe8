import QtQuick
import ZelvanVoice.Components

// Inline markdown in one text style, its strong words in the accent colour.
Text {
    id: root

    property string markdown
    property zvTextStyle textStyle: ZVTextStyles.body

    // Our own builder makes this rich text and escapes every run of the markdown.
    textFormat: Text.RichText
    text: "<div style=\"line-height:" + root.textStyle.textLineHeight + "px\">" + ZVMarkdown.styledMarkdown(
              root.markdown, ZVEnv.palette.zvAccent) + "</div>"
    color: ZVEnv.palette.color(root.textStyle.color)
    font: root.textStyle.font
    wrapMode: Text.Wrap
}
