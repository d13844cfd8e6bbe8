import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// The sign-in hand-over, shown while nobody is signed in: the browser sign-in and the registration
// start here, then the page waits for the web site's answer ("Anmeldung wird übernommen …") until
// the session arrives and the root view moves on. The session store's error shows below, as it is.
// A first-run stage with the logo and no counter; beside the column plays the hero animation.
OnboardingStage {
    id: page

    required property ActivationModel model

    objectName: "activationView"
    brand: OnboardingPage.Logo
    total: 6
    kicker: qsTr("Diktier-App mit KI-Assistent für Linux")
    title: qsTr("Schreib mit\ndeiner Stimme.")
    lead: qsTr("Melde dich im Browser an oder erstelle ein Konto. Danach geht es hier automatisch weiter.")

    stageContent: Column {
        id: column

        objectName: "signInColumn"
        width: parent ? parent.width : 0
        spacing: 0

        // The controls and the waiting row lie on top of each other, so switching moves nothing.
        Item {
            width: column.width
            height: Math.max(controls.height, waiting.visible ? waiting.height : 0)

            Column {
                id: controls

                objectName: "signInControls"
                width: parent.width
                spacing: 0
                opacity: waiting.visible ? 0 : 1
                enabled: !waiting.visible
                Accessible.ignored: waiting.visible

                ZVButton {
                    objectName: "signInButton"
                    ZVEnv.surfaceTheme: ZVEnv.Warm
                    text: qsTr("Im Browser anmelden")
                    variant: ZVButtonStyle.Prominent
                    size: ZVButtonStyle.Sm
                    onClicked: page.model.signIn()
                }

                Item {
                    width: 1
                    height: 24
                }

                ZVLinkText {
                    objectName: "registerLink"
                    width: controls.width
                    markdown: page.model.registerLink
                    textStyle: ZVTextStyles.body.withSize(14).withWeight(Font.Light).withColor("zvTextSecondary")
                    linkWeight: Font.Medium
                    linkColor: ZVEnv.palette.zvTextPrimary
                    onAction: name => page.model.linkAction(name)
                }

                Item {
                    width: 1
                    height: 32
                }

                ZVLinkText {
                    objectName: "legalLinks"
                    width: controls.width
                    markdown: page.model.legalLinks
                    textStyle: ZVTextStyles.body.withSize(14).withWeight(Font.Light).withColor("zvTextSecondary")
                    linkWeight: Font.Medium
                    linkColor: ZVEnv.palette.zvTextPrimary
                }
            }

            Row {
                id: waiting

                objectName: "signInWaiting"
                visible: page.model.isRedeeming || page.model.waitsForKeychain
                height: 46
                spacing: 8

                BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    running: waiting.visible && waiting.Window.visibility !== Window.Hidden && waiting.Window.visibility !== Window.Minimized
                }

                ZVText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZVTextStyles.body.withSize(14).withWeight(Font.Light).withColor("zvTextSecondary")
                    objectName: "signInWaitingText"
                    text: page.model.waitsForKeychain ? qsTr("Warte auf den Schlüsselbund – bitte im Dialog entsperren …")
                                                      : qsTr("Anmeldung wird übernommen …")
                }
            }
        }

        Item {
            width: 1
            height: note.visible ? 12 : 0
        }

        ZVFieldNote {
            id: note

            objectName: "signInError"
            width: column.width
            visible: opacity > 0
            opacity: page.model.authError !== "" ? 1 : 0
            tone: ZVFieldNote.Danger
            text: page.model.authError

            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    // The hero animation on a document surface.
    aside: ZVDocumentSurface {
        anchors.fill: parent
        cornerRadius: 24

        HeroDemoView {
            objectName: "heroDemo"
            anchors.fill: parent
            clip: true
            language: page.model.language
        }
    }
}
