import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The frame of every first-run page: the header with the brand mark, small actions and the
// progress bar; the content area that places the content in the visible height and scrolls it
// when taller; the navigation row with "Zurück" and the page's actions. Always light.
Item {
    id: page

    enum Brand {
        Anchor,
        Glyph,
        Logo
    }

    // The place in the flow (a number, or undefined: no progress bar).
    property var step: undefined
    property int total: 0
    // Whether the page has a back action (`back` is then emitted by "Zurück").
    property bool hasBack: false
    property int brand: OnboardingPage.Anchor
    property bool centeredNavigation: false
    property bool growsDownward: false
    property int contentAlignment: Qt.AlignCenter
    // Numbers, or undefined when absent.
    property var referenceContentHeight: undefined
    property var contentTopInset: undefined
    property bool overlaysNavigation: false
    property bool fitsContentToViewport: false
    readonly property real measuredContentHeight: contentSlot.childrenRect.height
    readonly property real visibleHeight: contentArea.height
    readonly property real topInset: OnboardingGeometry.topInset(page.visibleHeight, page.growsDownward,
                                                                 page.referenceContentHeight, page.contentTopInset,
                                                                 page.fitsContentToViewport,
                                                                 page.measuredContentHeight)
    readonly property real contentY: contentSlot.y
    default property alias content: contentSlot.data
    property alias actions: actionsSlot.data
    property alias secondaryActions: secondarySlot.data
    readonly property bool hasActions: actionsSlot.children.length > 0
    readonly property bool hasNavigation: page.hasActions || (page.hasBack && !page.centeredNavigation)

    signal back

    ZVEnv.requestedScheme: ZVEnv.Light
    ZVEnv.surfaceTheme: ZVEnv.Neutral

    ZVNeutralWindowField {
        anchors.fill: parent
    }

    Item {
        id: stack

        anchors.fill: parent
        anchors.leftMargin: 48
        anchors.rightMargin: 48
        anchors.topMargin: 16
        anchors.bottomMargin: 16

        Column {
            id: header

            width: stack.width
            spacing: 16

            Item {
                width: header.width
                height: 44

                Loader {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: page.brand === OnboardingPage.Logo ? 32 : 8
                    sourceComponent: page.brand === OnboardingPage.Anchor ? anchorMark : glyphMark
                }

                Row {
                    id: secondarySlot

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.verticalCenterOffset: page.brand === OnboardingPage.Logo ? 0 : 8
                    spacing: 8
                }
            }

            OnboardingProgressBar {
                width: header.width
                visible: page.step !== undefined && page.step !== null
                step: visible ? page.step : 0
                total: page.total
            }
        }

        Flickable {
            id: contentArea

            objectName: "OnboardingContentArea"
            y: header.height
            width: stack.width
            height: stack.height - header.height - (page.overlaysNavigation || !page.hasNavigation ? 0
                                                                                                 : navigation.height)
            clip: true
            contentWidth: width
            contentHeight: frame.height
            boundsBehavior: frame.height > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            Item {
                id: frame

                readonly property real padded: page.topInset + contentSlot.childrenRect.height + 24
                readonly property real minHeight: OnboardingGeometry.contentMinHeight(contentArea.height,
                                                                                      page.fitsContentToViewport)
                readonly property real slack: Math.max(0, frame.height - frame.padded)

                width: contentArea.width
                height: Math.max(frame.minHeight, frame.padded)

                Item {
                    id: contentSlot

                    objectName: "OnboardingContent"
                    width: frame.width
                    height: childrenRect.height
                    y: page.topInset + (page.growsDownward ? 0 : (page.contentAlignment & Qt.AlignBottom)
                                                             ? frame.slack : (page.contentAlignment & Qt.AlignTop)
                                                               ? 0 : frame.slack / 2)
                }
            }
        }

        Item {
            id: navigation

            objectName: "OnboardingNavigation"
            visible: page.hasNavigation
            width: stack.width
            height: Math.max(84, navRow.height) + 40
            anchors.bottom: parent.bottom

            Row {
                id: centeredRow

                visible: page.centeredNavigation
                x: (navigation.width - width) / 2 + 30
                ZVEnv.surfaceTheme: ZVEnv.Warm
            }

            OnboardingColumns {
                id: navRow

                visible: !page.centeredNavigation
                width: navigation.width
                centered: false
                leadingFraction: 0.5
                gap: 96
                alignsPracticeToHeadline: false

                Item {
                    id: leftColumn

                    implicitHeight: Math.max(backButton.visible ? backButton.implicitHeight : 0,
                                             actionsSlot.childrenRect.height)

                    ZVButton {
                        id: backButton

                        objectName: "OnboardingBackButton"
                        visible: page.hasBack
                        text: qsTr("Zurück")
                        variant: ZVButtonStyle.Text
                        size: ZVButtonStyle.Md
                        flushLeading: true
                        onClicked: page.back()
                    }
                }

                Item {
                    implicitHeight: 0
                }
            }

            Item {
                id: actionsSlot

                ZVEnv.surfaceTheme: ZVEnv.Warm
                parent: page.centeredNavigation ? centeredRow : leftColumn
                width: 320
                height: childrenRect.height
                x: page.centeredNavigation ? 0 : leftColumn.width - 320 + 30
            }
        }
    }

    Component {
        id: anchorMark

        OnboardingBrandAnchor {}
    }

    // qmllint disable unqualified
    Component {
        id: glyphMark

        BrandGlyph {
            size: page.brand === OnboardingPage.Logo ? 24 : 28.8
            color: ZVEnv.palette.zvTextPrimary
            Accessible.name: page.brand === OnboardingPage.Logo ? Qt.application.displayName : ""
        }
    }
    // qmllint enable unqualified
}
