import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// The first step: microphone access and the accessibility trust, one row each with the state
// and the action that fits it; continuing needs the microphone only.
OnboardingCenteredScaffold {
    id: view

    required property OnboardingFlowModel flow
    required property PermissionsStepModel model

    step: view.flow.counterStep > 0 ? view.flow.counterStep : undefined
    total: view.flow.counterTotal
    hasBack: view.flow.hasBack
    onBack: view.flow.goBack()
    Component.onCompleted: view.model.pageShown()
    Component.onDestruction: view.model.pageHidden()

    introduction: Column {
        width: parent ? parent.width : 0
        spacing: 16

        ZVText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: OnboardingStyles.kicker
            text: qsTr("Zugriff erlauben").toUpperCase()
        }

        ZVText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: OnboardingStyles.headline
            text: qsTr("Bereit für deine Apps.")
            Accessible.role: Accessible.Heading
        }

        ZVText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: OnboardingStyles.lead
            text: qsTr("Zwei Freigaben, damit du direkt in deinen Apps diktieren kannst.")
        }
    }

    practice: OnboardingFloatingCard {
        width: parent ? parent.width : 0
        implicitHeight: rows.height + 56

        Column {
            id: rows

            y: 28
            width: parent.width
            spacing: 16

            PermissionRow {
                width: rows.width
                icon: "zv-mic"
                title: qsTr("Mikrofon")
                explanation: qsTr("Damit ZelvanVoice dich hört.")
                granted: view.model.micControl === PermissionsStepModel.Check
                actionText: view.model.micControl === PermissionsStepModel.Allow ? qsTr("Erlauben") : qsTr(
                                                                                       "Einstellungen")
                actionEnabled: !view.model.requestingMic
                actionName: "MicrophoneAction"
                onActivated: view.model.micControl === PermissionsStepModel.Allow ? view.model.requestMicrophone()
                                                                                  : view.model.openMicrophoneSettings()
            }

            PermissionRow {
                width: rows.width
                icon: "zv-cursor-text"
                title: qsTr("Bedienungshilfen")
                explanation: qsTr("Damit dein Text im aktiven Textfeld landet.")
                granted: view.model.axGranted
                actionText: qsTr("Erlauben")
                actionName: "AccessibilityAction"
                onActivated: view.model.requestAccessibility()
            }
        }
    }

    actions: OnboardingGatedContinue {
        width: 320
        title: qsTr("Weiter")
        unlocked: view.model.micAuthorized
        lockedHint: qsTr("Erlaube zuerst den Mikrofonzugriff.")
        alignment: Qt.AlignHCenter
        onContinued: view.flow.continueFromPage()
    }

    component PermissionRow: Item {
        id: row

        property string icon
        property string title
        property string explanation
        property bool granted: false
        property string actionText
        property bool actionEnabled: true
        property string actionName

        signal activated

        implicitHeight: Math.max(48, texts.height) + 24

        ZVIconView {
            id: iconView

            x: 24 + 12
            anchors.verticalCenter: parent.verticalCenter
            icon: row.icon
            size: 24
            width: 24
            height: 24
            color: ZVEnv.palette.zvTextSecondary
        }

        Column {
            id: texts

            x: 24 + 48 + 16
            width: row.width - x - 36 - 12 - control.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            ZVText {
                width: parent.width
                textStyle: OnboardingStyles.rowTitle
                text: row.title
            }

            ZVText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: OnboardingStyles.secondary
                text: row.explanation
            }
        }

        Item {
            id: control

            anchors.right: parent.right
            anchors.rightMargin: 36
            anchors.verticalCenter: parent.verticalCenter
            width: row.granted ? 22 : button.implicitWidth
            height: row.granted ? 22 : button.implicitHeight

            ZVCheckCircle {
                visible: row.granted
                isOn: true
                size: 22
            }

            ZVButton {
                id: button

                objectName: row.actionName
                visible: !row.granted
                text: row.actionText
                enabled: row.actionEnabled
                variant: ZVButtonStyle.Neutral
                size: ZVButtonStyle.Sm
                onClicked: row.activated()
            }
        }
    }
}
