import QtQuick
import ZelvanVoice.Components

// Inline markdown from outside that the user can select and copy, as ZVMarkdownText shows it:
// `weight` for the text, `strongWeight` for strong runs, at `size`; only links that lead outside
// (https, mailto) stay links.
TextEdit {
    id: root

    property string markdown
    property real size: 14.5
    property int weight: ZVTextStyles.Light
    property int strongWeight: ZVTextStyles.Semibold

    readOnly: true
    selectByMouse: true
    // Our own builder makes this rich text and escapes every run of the markdown.
    textFormat: TextEdit.RichText
    text: ZVMarkdown.outsideText(root.markdown, root.weight, root.strongWeight)
    font: ZVTextStyles.body.withSize(root.size).withWeight(root.weight).font
    color: ZVEnv.palette.zvTextPrimary
    wrapMode: TextEdit.Wrap
    onLinkActivated: link => ZVLinks.activate(link)

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
    }
}
