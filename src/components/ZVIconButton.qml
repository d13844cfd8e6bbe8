import QtQuick
import ZelvanVoice.Components

// A square button showing only an icon, with a faint wash on hover and a tooltip after a short
// rest. With a confirmation icon, a click shows that icon in the accent colour until 1.4 s after
// the last click (ZVGlyphButton draws and handles it).
ZVGlyphButton {
    id: control

    Accessible.role: Accessible.Button
    Accessible.name: control.tooltip
    Accessible.onPressAction: control.click()
}
