import QtQuick
import ZelvanVoice.Components

// The inline notice of a page: tone icon, message, optionally an action button (with a busy
// spinner) and a dismiss button. The owner shows it, passes the busy state and removes it. It
// takes the width it is offered, up to 840.
Item {
    id: root

    enum Tone {
        Info,
        Warning,
        Success
    }

    property int tone: ZVNotice.Info
    // The message: plain `text`, or `markdown` with links (in-app links reach `link`).
    property string text
    property string markdown
    property string actionLabel
    property bool actionBusy: false
    // Whether the owner handles `actionClicked` (with a label it shows the action button) and
    // `dismissClicked` (the dismiss button).
    property bool hasAction: false
    property bool dismissible: false
    readonly property bool linkMessage: root.markdown !== ""
    readonly property bool showsAction: root.actionLabel !== "" && root.hasAction
    readonly property bool showsDismiss: root.dismissible
    readonly property zvTextStyle messageStyle: ZVTextStyles.body.withSize(14)
    readonly property real trailingInset: root.showsDismiss ? 8 : 14
    // The buttons at the trailing end, 12 apart, and the room they take.
    readonly property real buttonsWidth: (root.showsAction ? actionLoader.width : 0) + (root.showsDismiss ? 26 : 0)
                                         + (root.showsAction && root.showsDismiss ? 12 : 0)
    readonly property real buttonsHeight: Math.max(root.showsAction ? actionLoader.height : 0,
                                                   root.showsDismiss ? 26 : 0)
    // The message's room: what is left beside the icon and the buttons.
    readonly property real messageWidth: Math.max(0, root.width - 14 - 16 - 12 - root.trailingInset
                                                  - (root.buttonsWidth > 0 ? root.buttonsWidth + 12 : 0))
    // The icon's frame is one first line of the message high.
    readonly property real iconFrameHeight: root.linkMessage ? 21 : 14 * 1.193
    readonly property real messageHeight: Math.max(root.iconFrameHeight, root.linkMessage ? linkText.height
                                                                                          : plainText.height)
    // Icon and message, aligned at their tops, centred in the notice as a block.
    readonly property real messageY: (root.height - root.messageHeight) / 2

    // Where a vertical-centre anchor puts an item of height `inner` in one of height `outer`: an
    // odd whole height counts half a point more.
    function centred(outer: real, inner: real): real {
        return (Math.trunc(outer) % 2 ? (outer + 1) / 2 : outer / 2)
                - (Math.trunc(inner) % 2 ? (inner + 1) / 2 : inner / 2);
    }

    signal link(string name)
    signal actionClicked
    signal dismissClicked

    implicitWidth: 840
    implicitHeight: Math.max(root.messageHeight, root.buttonsHeight) + 24
    width: parent ? Math.min(840, parent.width) : implicitWidth

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Control
        radius: 12
    }

    ZVIconView {
        objectName: "toneIcon"
        x: 14
        y: root.messageY + root.centred(root.iconFrameHeight, 16)
        size: 16
        icon: root.tone === ZVNotice.Warning ? "zv-warn" : root.tone === ZVNotice.Success ? "zv-check" : "zv-info"
        color: ZVEnv.palette.zvTextSecondary
    }

    ZVText {
        id: plainText

        visible: !root.linkMessage
        x: 42
        y: root.messageY
        width: root.messageWidth
        textStyle: root.messageStyle
        text: root.text
        wrapMode: Text.Wrap
    }

    // Built only for a message with links: a rich-text layout per notice is costly.
    Loader {
        id: linkText

        active: root.linkMessage
        visible: root.linkMessage
        x: 42
        y: root.messageY
        width: root.messageWidth

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: ZVLinkText {
            linkWeight: ZVTextStyles.Medium
            textStyle: root.messageStyle
            markdown: root.markdown
            onAction: name => root.link(name)
        }
        // qmllint enable unqualified
    }

    // Made only for a notice that shows its action.
    Loader {
        id: actionLoader

        active: root.showsAction
        visible: root.showsAction
        anchors.right: root.showsDismiss ? dismissButton.left : parent.right
        anchors.rightMargin: root.showsDismiss ? 12 : root.trailingInset
        anchors.verticalCenter: parent.verticalCenter

        // The linter of this Qt version does not see the file's ids inside an inline
        // component; they resolve at run time.
        // qmllint disable unqualified
        sourceComponent: ZVButton {
            objectName: "noticeAction"
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Sm
            text: root.actionLabel
            busy: root.actionBusy
            enabled: !root.actionBusy
            onClicked: root.actionClicked()
        }
        // qmllint enable unqualified
    }

    ZVIconButton {
        id: dismissButton

        objectName: "noticeDismiss"
        visible: root.showsDismiss
        anchors.right: parent.right
        anchors.rightMargin: root.trailingInset
        anchors.verticalCenter: parent.verticalCenter
        iconName: "zv-x"
        tooltip: qsTr("Hinweis ausblenden")
        size: 26
        onActivated: root.dismissClicked()
    }
}
