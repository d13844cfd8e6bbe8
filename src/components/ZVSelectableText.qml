import QtQuick
import ZelvanVoice.Components

// Plain text, from us or from outside, that the user can select and copy: set in one of the
// design system's styles, at most `maximumLineCount` lines (0: all of them), the last cut with an
// ellipsis where the text goes on. Never read as markup: our builder escapes every character.
TextEdit {
    id: root

    property string plainText
    property zvTextStyle textStyle: ZVTextStyles.body
    property int maximumLineCount: 0

    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    font: root.textStyle.font
    color: ZVEnv.palette.color(root.textStyle.color)
    text: ZVMarkdown.plainText(root.plainText, root.font, root.width, root.maximumLineCount,
                               root.textStyle.lineSpacing > 0 ? root.textStyle.textLineHeight : 0)
    Accessible.role: Accessible.StaticText
    Accessible.name: root.plainText

    HoverHandler {
        cursorShape: Qt.IBeamCursor
    }
}
