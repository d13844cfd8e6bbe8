import QtQuick
import ZelvanVoice.Components

// A short inline-markdown text whose links can be clicked: an in-app action link reports its
// action name through `action`; https and mailto links open outside; nothing else does anything.
// The whole text is set in `textStyle`, each line size × line height high (rounded); links differ
// only by their weight, colour and underline. The user can select and copy the text.
TextEdit {
    id: root

    property string markdown
    property zvTextStyle textStyle: ZVTextStyles.body
    // -1: the style's own weight.
    property int linkWeight: -1
    // Transparent: the style's colour.
    property color linkColor: "transparent"
    readonly property color styleColor: ZVEnv.palette.color(root.textStyle.color)

    signal action(string name)

    readOnly: true
    selectByMouse: true
    // Our own builder makes this rich text and escapes every run of the markdown.
    textFormat: TextEdit.RichText
    text: "<div style=\"line-height:" + root.textStyle.fixedLineHeight + "px\">" + ZVMarkdown.linkText(
              root.markdown, root.linkWeight, root.linkColor.a > 0 ? root.linkColor : root.styleColor) + "</div>"
    color: root.styleColor
    font: root.textStyle.font
    wrapMode: TextEdit.Wrap
    onLinkActivated: link => {
        const name = ZVLinks.activate(link);
        if (name !== undefined)
            root.action(name);
    }

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
