import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// The paged setup card of one content module, 640 by 640: the welcome page or one of the five
// numbered steps, sliding in from the side it comes from. The close button shows on the welcome
// page only.
FocusScope {
    id: setupCard

    required property ModuleSetupCardModel card

    objectName: "moduleSetupCard"
    implicitWidth: 640
    implicitHeight: 640
    width: 640
    height: 640
    focus: true
    Accessible.role: Accessible.Dialog

    ZVMaterial {
        anchors.fill: parent
        anchors.margins: -margin
        style: ZVMaterial.Pane
        radius: 16
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: ZVEnv.palette.zvAppBackground
    }

    Item {
        id: pageArea

        anchors.fill: parent
        clip: true

        Loader {
            id: pageLoader

            property int shownPage: -1

            objectName: "setupPage"
            width: pageArea.width
            height: pageArea.height
            sourceComponent: {
                switch (setupCard.card.page) {
                case 0:
                    return welcomePage;
                case 1:
                    return placePage;
                case 2:
                    return punctuationPage;
                case 3:
                    return fieldsPage;
                case 4:
                    return vocabularyPage;
                default:
                    return donePage;
                }
            }
            onLoaded: {
                if (pageLoader.shownPage >= 0 && pageLoader.shownPage !== setupCard.card.page) {
                    slide.from = setupCard.card.forward ? pageArea.width : -pageArea.width;
                    slide.restart();
                }
                pageLoader.shownPage = setupCard.card.page;
            }

            NumberAnimation on x {
                id: slide

                running: false
                to: 0
                duration: 280
                easing.type: Easing.InOutQuad
            }
        }
    }

    ZVIconButton {
        objectName: "closeButton"
        visible: setupCard.card.showsClose
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 14
        iconName: "zv-x"
        tooltip: qsTr("Schließen")
        onActivated: setupCard.card.close()
    }

    Component {
        id: welcomePage

        SetupWelcomePage {
            card: setupCard.card
        }
    }

    Component {
        id: placePage

        SetupPlacePage {
            card: setupCard.card
        }
    }

    Component {
        id: punctuationPage

        SetupPunctuationPage {
            card: setupCard.card
        }
    }

    Component {
        id: fieldsPage

        SetupFieldsPage {
            card: setupCard.card
        }
    }

    Component {
        id: vocabularyPage

        SetupVocabularyPage {
            card: setupCard.card
        }
    }

    Component {
        id: donePage

        SetupDonePage {
            card: setupCard.card
        }
    }
}
