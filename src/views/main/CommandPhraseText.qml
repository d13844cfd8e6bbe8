import QtQuick
import ZelvanVoice.Components

// A spoken phrase of the command list: the formatted text that the command reference's own
// builder made, every run escaped, in the phrase style.
Text {
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    font: ZVTextStyles.body.withSize(14.5).withWeight(ZVTextStyles.Medium).font
    color: ZVEnv.palette.zvTextPrimary
}
