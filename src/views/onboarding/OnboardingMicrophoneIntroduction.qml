import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The microphone page's text column: kicker, headline and advice on the microphone; with the
// name of a dictation device whose microphone is selected, that device instead of the advice.
Column {
    id: root

    // The dictation device's model label, or "" for none.
    property string dictationMicName
    readonly property real headlineGuide: headline.y

    spacing: 16

    ZVText {
        width: root.width
        textStyle: OnboardingStyles.kicker
        text: qsTr("Mikrofon testen").toUpperCase()
    }

    ZVText {
        id: headline

        width: root.width
        textStyle: OnboardingStyles.headline
        text: qsTr("Kommt deine Stimme an?")
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    Column {
        width: root.width
        spacing: 16

        ZVText {
            width: parent.width
            visible: root.dictationMicName !== ""
            textStyle: OnboardingStyles.lead
            text: qsTr("%1 erkannt.").arg(root.dictationMicName)
            wrapMode: Text.Wrap
        }

        ZVText {
            width: parent.width
            visible: root.dictationMicName !== ""
            textStyle: OnboardingStyles.lead
            text: qsTr("Sein Mikrofon ist vorausgewählt.")
            wrapMode: Text.Wrap
        }

        ZVText {
            width: parent.width
            visible: root.dictationMicName === ""
            textStyle: OnboardingStyles.lead
            text: qsTr("Für optimale Diktierergebnisse empfehlen wir das eingebaute Mikrofon dieses Computers.")
            wrapMode: Text.Wrap
        }

        ZVMarkdownText {
            width: parent.width
            visible: root.dictationMicName === ""
            markdown: qsTr("**Bluetooth-Headsets** und andere Bluetooth-Geräte sind beliebt, für Diktate aber weniger zuverlässig.")
            size: 14.5
            weight: ZVTextStyles.Light
            strongWeight: ZVTextStyles.Semibold
            lineHeightMode: Text.FixedHeight
            lineHeight: OnboardingStyles.lead.textLineHeight
        }
    }
}
