import QtQuick
import QtQuick.Layouts
import ZelvanVoice.Components

// The inline notice of a page: tone icon, message, optionally an action button (with a busy
// spinner) and a dismiss button. The owner shows it, passes the busy state and removes it.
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

    signal link(string name)
    signal actionClicked
    signal dismissClicked

    implicitWidth: Math.min(840, row.implicitWidth + row.anchors.leftMargin + row.anchors.rightMargin)
    implicitHeight: row.implicitHeight + 24
    width: parent ? Math.min(840, parent.width) : implicitWidth

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Control
        radius: 12
    }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: root.showsDismiss ? 8 : 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 12

            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 16
                // One first line of the message.
                implicitHeight: root.linkMessage ? 21 : 14 * 1.193

                ZVIconView {
                    objectName: "toneIcon"
                    anchors.centerIn: parent
                    size: 16
                    icon: root.tone === ZVNotice.Warning ? "zv-warn" : root.tone === ZVNotice.Success ? "zv-check"
                                                                                                    : "zv-info"
                    color: ZVEnv.palette.zvTextSecondary
                }
            }

            ZVText {
                visible: !root.linkMessage
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                textStyle: root.messageStyle
                text: root.text
                wrapMode: Text.Wrap
            }

            ZVLinkText {
                visible: root.linkMessage
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                textStyle: root.messageStyle
                linkWeight: ZVTextStyles.Medium
                markdown: root.markdown
                onAction: name => root.link(name)
            }
        }

        ZVButton {
            objectName: "noticeAction"
            visible: root.showsAction
            variant: ZVButtonStyle.Neutral
            size: ZVButtonStyle.Sm
            text: root.actionLabel
            busy: root.actionBusy
            enabled: !root.actionBusy
            onClicked: root.actionClicked()
        }

        ZVIconButton {
            objectName: "noticeDismiss"
            visible: root.showsDismiss
            iconName: "zv-x"
            tooltip: qsTr("Hinweis ausblenden")
            size: 26
            onActivated: root.dismissClicked()
        }
    }
}
