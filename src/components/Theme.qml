pragma Singleton
import QtQuick

// Design tokens shared by every view. Views read colours and text styles from here, never
// as literals, so a change of the design lands in one place.
QtObject {
    readonly property color windowBackground: "#f5f5f7"
    readonly property color primaryText: "#1d1d1f"
    readonly property color secondaryText: "#6e6e73"
    readonly property color accent: "#2f6fde"
    // The dark appearance.
    readonly property color windowBackgroundDark: "#1e1e1e"
    readonly property color primaryTextDark: "#f5f5f7"

    readonly property string fontFamily: "Inter"

    readonly property font bodyFont: Qt.font({
        family: fontFamily,
        pixelSize: 13
    })
}
