import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The hidden feature overview: the dictation key in a highlighted card and seven feature
// cards in two rows; "Weiter" completes the flow.
OnboardingPage {
    id: view

    required property OnboardingFlowModel flow
    required property OwnerFeaturesModel model

    step: 6
    total: 6
    hasBack: true
    onBack: view.flow.goBack()
    brand: OnboardingPage.Glyph
    centeredNavigation: false
    growsDownward: false
    contentAlignment: Qt.AlignCenter

    Column {
        id: content

        width: parent ? parent.width : 0
        spacing: 16

        Column {
            width: content.width
            spacing: 4

            ZVText {
                width: parent.width
                textStyle: OnboardingStyles.headline
                text: qsTr("Bevor du loslegst")
                Accessible.role: Accessible.Heading
            }

            ZVText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.lead
                text: qsTr("Eine Taste für Diktat, KI-Assistent und Textbearbeitung – in jeder App.")
            }
        }

        ZVDocumentSurface {
            width: content.width
            cornerRadius: 24
            implicitHeight: Math.max(keyTexts.height, keys.height) + 32

            Column {
                id: keyTexts

                x: 24
                width: parent.width - 48 - 16 - keys.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                ZVText {
                    width: parent.width
                    textStyle: OnboardingStyles.emphasis
                    text: qsTr("Eine Taste für alles")
                }

                ZVText {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textStyle: OnboardingStyles.secondary
                    text: qsTr("Diktat, KI-Assistent und Cleanup über eine Taste – in jeder App. Text markieren und umformulieren lassen, oder einfach fragen: das Portal zu allem, was du gerade brauchst.")
                }
            }

            OnboardingKeys {
                id: keys

                objectName: "FeatureOverviewKeys"
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                shortcut: view.model.shortcut
                pressed: false
                capHeight: 50
            }
        }

        Column {
            id: grid

            readonly property real cardWidth: (grid.width - 3 * 12) / 4
            // The tallest card: every card of both rows takes this height.
            property real rowHeight: 0

            width: content.width
            spacing: 12

            // qmllint disable unqualified
            Repeater {
                model: [[0, 1, 2, 3], [4, 5, 6]]

                Row {
                    id: featureRow

                    required property var modelData

                    spacing: 12

                    Repeater {
                        model: featureRow.modelData

                        ZVDocumentSurface {
                            id: card

                            required property var modelData
                            readonly property var feature: view.model.features[card.modelData]

                            objectName: "FeatureCard-" + card.modelData
                            cornerRadius: 12
                            width: grid.cardWidth
                            height: grid.rowHeight
                            implicitHeight: cardColumn.height + 32
                            onImplicitHeightChanged: grid.rowHeight = Math.max(grid.rowHeight, card.implicitHeight)
                            Component.onCompleted: grid.rowHeight = Math.max(grid.rowHeight, card.implicitHeight)

                            Column {
                                id: cardColumn

                                x: 16
                                y: 16
                                width: card.width - 32

                                Item {
                                    width: cardColumn.width
                                    height: Math.max(20, title.height)

                                    ZVIconView {
                                        icon: card.feature.icon
                                        size: 16
                                        width: 20
                                        height: 20
                                        color: ZVEnv.palette.zvTextSecondary
                                    }

                                    ZVText {
                                        id: title

                                        x: 28
                                        width: parent.width - x - (badge.visible ? badge.width + 4 : 0)
                                        wrapMode: Text.Wrap
                                        textStyle: OnboardingStyles.emphasis
                                        text: card.feature.title
                                    }

                                    ZVBadge {
                                        id: badge

                                        visible: card.feature.badge !== ""
                                        anchors.right: parent.right
                                        text: card.feature.badgeText
                                        tone: card.feature.badge === "soon" ? ZVBadge.Accent : ZVBadge.Neutral
                                    }
                                }

                                ZVText {
                                    width: cardColumn.width
                                    topPadding: 8
                                    wrapMode: Text.Wrap
                                    textStyle: OnboardingStyles.secondary
                                    text: card.feature.body
                                }

                                Item {
                                    visible: card.feature.chips.length > 0
                                    width: cardColumn.width
                                    height: chipFlow.implicitHeight + 8

                                    ZVFlowLayout {
                                        id: chipFlow

                                        y: 8
                                        width: parent.width
                                        spacing: 4
                                        lineSpacing: 4
                                        alignment: Qt.AlignLeft
                                        rowAlignment: Qt.AlignTop

                                        Repeater {
                                            model: card.feature.chips

                                            ZVBadge {
                                                id: chip

                                                required property string modelData

                                                text: chip.modelData
                                                tone: ZVBadge.Neutral
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    actions: ZVButton {
        objectName: "FeatureOverviewContinue"
        text: qsTr("Weiter")
        variant: ZVButtonStyle.Prominent
        size: ZVButtonStyle.Sm
        onClicked: view.flow.continueFromPage()
    }
}
