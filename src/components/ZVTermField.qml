import QtQuick
import QtQuick.Templates as T
import ZelvanVoice.Components

// The large term field: a plain single-line field (no bezel, no focus ring) in the body style,
// 44 high, 16 padding at the sides, on the control surface.
T.TextField {
    id: field

    implicitWidth: 240
    implicitHeight: 44
    leftPadding: 16
    rightPadding: 16
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    // Only the field being typed in follows its cursor; any other shows its text from the start
    // (a text handed in puts the cursor at its end).
    autoScroll: field.activeFocus
    font: ZVTextStyles.body.font
    color: ZVEnv.palette.zvTextPrimary
    selectionColor: Qt.rgba(ZVEnv.palette.zvAccent.r, ZVEnv.palette.zvAccent.g,
                            ZVEnv.palette.zvAccent.b, 0.3)
    selectedTextColor: ZVEnv.palette.zvTextPrimary
    placeholderTextColor: ZVEnv.palette.zvTextPlaceholder

    // The placeholder, drawn by the field itself.
    ZVText {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        verticalAlignment: Text.AlignVCenter
        textStyle: ZVTextStyles.body
        color: field.placeholderTextColor
        text: field.placeholderText
        visible: field.length === 0 && !field.preeditText
        elide: Text.ElideRight
    }

    background: ZVMaterial {
        style: ZVMaterial.Control
        radius: 12
    }
}
