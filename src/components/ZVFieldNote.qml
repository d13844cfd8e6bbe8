import QtQuick
import ZelvanVoice.Components

// The short note under an input field; in the danger tone it is only coloured differently.
Item {
    id: root

    enum Tone {
        Neutral,
        Danger
    }

    property string text
    property int tone: ZVFieldNote.Neutral

    implicitWidth: note.implicitWidth + 24
    implicitHeight: note.implicitHeight

    ZVText {
        id: note

        x: 12
        width: root.width - 24
        textStyle: ZVTextStyles.caption
        color: root.tone === ZVFieldNote.Danger ? ZVEnv.palette.zvDanger : ZVEnv.palette.zvTextSecondary
        text: root.text
        wrapMode: Text.Wrap
    }
}
