import QtQuick
import ZelvanVoice.Components

// The standard settings row: title (with the default marker), an optional subtitle, and the
// control at the trailing end. With a control column width the controls of consecutive rows line
// up and the row aligns at the top.
Item {
    id: root

    property string title
    property string subtitle
    // The default marker after the title: the settings it follows, the setting, and an
    // optional deviation that decides alone.
    property SettingMarks marks: null
    property string setting
    property var deviates
    // < 0: the control keeps its own width and the row centres vertically.
    property real controlColumnWidth: -1
    default property alias control: controlSlot.data
    readonly property bool columned: root.controlColumnWidth >= 0
    // Title, a flexible space of at least 16 with 24 on each side, control.
    readonly property real titleWidth: Math.max(0, root.width - 24 - controlSlot.width - 64)
    readonly property real contentHeight: Math.max(root.titleBlockHeight, controlSlot.height)
    // Title over subtitle, 4 apart; with a column, a one-line title sits centred in the top 39.
    readonly property real titleColumnHeight: titleLine.implicitHeight
                                              + (subtitleText.visible ? 4 + subtitleText.height : 0)
    readonly property real titleBlockHeight: Math.max(root.columned ? 39 : 0, root.titleColumnHeight)
    readonly property real titleBlockY: root.columned ? (root.height - root.contentHeight) / 2
                                                      : (root.height - root.titleBlockHeight) / 2
    readonly property real titleColumnY: root.titleBlockY + root.centred(root.titleBlockHeight,
                                                                         root.titleColumnHeight)

    // Where a vertical-centre anchor puts an item of height `inner` in one of height `outer`: an
    // odd whole height counts half a point more.
    function centred(outer: real, inner: real): real {
        return (Math.trunc(outer) % 2 ? (outer + 1) / 2 : outer / 2)
                - (Math.trunc(inner) % 2 ? (inner + 1) / 2 : inner / 2);
    }

    implicitWidth: Math.max(titleLine.implicitWidth, subtitleText.visible ? subtitleText.width : 0)
                   + controlSlot.width + 24 + 64
    implicitHeight: Math.max(48, root.contentHeight + 8)

    ZVMarkedRowTitle {
        id: titleLine

        x: 12
        y: root.titleColumnY
        title: root.title
        marks: root.marks
        setting: root.setting
        deviates: root.deviates
    }

    ZVText {
        id: subtitleText

        visible: root.subtitle !== ""
        x: 12
        y: root.titleColumnY + titleLine.implicitHeight + 4
        width: Math.min(600, root.titleWidth)
        textStyle: ZVTextStyles.note
        text: root.subtitle
        wrapMode: Text.Wrap
    }

    Item {
        id: controlSlot

        anchors.right: parent.right
        anchors.rightMargin: 12
        y: root.columned ? root.titleBlockY : (root.height - height) / 2
        width: root.columned ? root.controlColumnWidth : childrenRect.width
        height: childrenRect.height
    }
}
