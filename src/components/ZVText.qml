import QtQuick
import ZelvanVoice.Components

// Text set in one of the design system's styles. Plain text only: whatever it shows, from us or
// from outside, is never read as markup.
Text {
    id: root

    property zvTextStyle textStyle: ZVTextStyles.body

    color: ZVEnv.palette.color(root.textStyle.color)
    textFormat: Text.PlainText
    font: root.textStyle.font
    lineHeightMode: root.textStyle.lineSpacing > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: root.textStyle.lineSpacing > 0 ? root.textStyle.textLineHeight : 1.0
}
