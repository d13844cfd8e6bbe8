import QtQuick
import ZelvanVoice.Components

// The tip of a shortcut in the hero that can be changed, while the pointer rests on it: made for
// it the first time it is wanted (see HeroSection).
ZVIconHoverTooltip {
    id: tip

    // The pill or the keys it is the tip of.
    property var owner: null

    text: qsTranslate("HeroSection", "Kürzel ändern")
    external: true
    hoveredBy: tip.owner ? tip.owner.hovered : false
    raises: tip.owner
}
