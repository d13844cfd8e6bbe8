import QtQuick
import ZelvanVoice.Views

// The two-column lesson page: the introduction on the left, the practice and its configuration
// on the right. Aligned to the microphone page, its content starts where the microphone page's
// introduction starts, measured on a hidden copy of that introduction.
OnboardingPage {
    id: scaffold

    property bool alignsPracticeToHeadline: true
    property real configurationGap: 24
    property real practiceRise: 0
    property bool alignsToMicrophone: false
    // Where the introduction's headline starts below its top (the page sets it from its headline).
    property real headlineGuide: 0
    readonly property var referenceHeight: scaffold.alignsToMicrophone && reference.height > 0 ? reference.height
                                                                                               : undefined
    property alias introduction: introductionSlot.data
    property alias practice: practiceSlot.data
    property alias configuration: configurationSlot.data

    centeredNavigation: false
    growsDownward: scaffold.alignsPracticeToHeadline
    contentAlignment: Qt.AlignCenter
    referenceContentHeight: scaffold.referenceHeight

    OnboardingColumns {
        width: parent ? parent.width : 0
        centered: !scaffold.alignsPracticeToHeadline
        leadingFraction: 0.5
        gap: 96
        alignsPracticeToHeadline: scaffold.alignsPracticeToHeadline

        Item {
            id: introductionColumn

            readonly property real headlineGuide: scaffold.headlineGuide

            implicitHeight: introductionSlot.childrenRect.height

            OnboardingMicrophoneIntroduction {
                id: reference

                width: introductionColumn.width
                visible: scaffold.alignsToMicrophone
                opacity: 0
                enabled: false
                Accessible.ignored: true
            }

            Item {
                id: introductionSlot

                width: introductionColumn.width
                height: childrenRect.height
            }
        }

        Column {
            spacing: scaffold.configurationGap

            Item {
                id: practiceSlot

                width: parent.width
                height: childrenRect.height
                transform: Translate {
                    y: -scaffold.practiceRise
                }
            }

            Item {
                id: configurationSlot

                width: parent.width
                height: childrenRect.height
                visible: children.length > 0
            }
        }
    }
}
