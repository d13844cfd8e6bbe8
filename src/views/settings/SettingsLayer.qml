import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// The settings over the main window: the sidebar with the way back, the categories, the content
// modules, the tester entry and the two footer rows, and the page of the chosen category. A
// category change builds its page afresh, so a page's own state lasts only while it is shown.
Item {
    id: overlay

    required property SettingsViewModels views
    // The content modules' page models; without them a module category shows an empty page.
    property ModuleViews modules: null
    readonly property SettingsLayerModel model: overlay.views.layer

    Component.onCompleted: overlay.model.begin()
    Component.onDestruction: overlay.views.setShownPage("")

    ZVWindowField {
        anchors.fill: parent
        usesWarmLight: false
    }

    // Clicks do not reach the main window below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: sidebar

        objectName: "settingsSidebar"
        width: 232
        height: parent.height
        color: ZVEnv.palette.zvSidebarColumn

        Rectangle {
            anchors.right: parent.right
            width: 0.5
            height: parent.height
            color: Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g, ZVEnv.palette.zvInkWash.b, 0.11)
        }

        Column {
            id: upper

            x: 10
            y: 62
            width: parent.width - 20
            spacing: 2

            ZVNavRow {
                objectName: "settings-back"
                width: upper.width
                iconName: "zv-chevron-left"
                title: qsTr("Zurück zu Home")
                onClicked: overlay.model.back()
            }

            Item {
                width: 1
                height: 14
            }

            Repeater {
                model: overlay.model.categoryRows

                ZVNavRow {
                    required property var modelData

                    objectName: "settings-" + modelData.id
                    width: upper.width
                    iconName: modelData.icon
                    title: modelData.title
                    isActive: modelData.active
                    onClicked: overlay.model.select(modelData.id)
                }
            }

            Item {
                visible: moduleRows.count > 0
                width: 1
                height: 16
            }

            Repeater {
                id: moduleRows

                model: overlay.model.moduleRows

                ZVNavRow {
                    required property var modelData

                    objectName: "settings-" + modelData.id
                    width: upper.width
                    iconName: modelData.icon
                    title: modelData.title
                    isActive: modelData.active
                    onClicked: overlay.model.select(modelData.id)
                }
            }
        }

        Column {
            id: footer

            x: 10
            anchors.bottom: parent.bottom
            anchors.bottomMargin: overlay.model.bottomInset
            width: parent.width - 20
            spacing: 2

            ZVNavRow {
                objectName: "settings-feedback"
                width: footer.width
                iconName: "zv-mail"
                title: qsTr("Rückmeldung senden")
                onClicked: overlay.model.sendFeedback()
            }

            ZVNavRow {
                objectName: "settings-help"
                width: footer.width
                iconName: "zv-help"
                title: qsTr("Hilfe & Kontakt")
                isExternal: true
                onClicked: overlay.model.openHelp()
            }
        }
    }

    Item {
        id: pageArea

        objectName: "settingsPageArea"
        x: 232
        width: Math.max(0, parent.width - 232)
        height: parent.height

        Loader {
            id: pageLoader

            // Each category shown gets a new page.
            property string shownCategory: overlay.model.category
            // The module whose page is shown. It stays while that page goes, so the page on its
            // way out never reads a missing model when the new category is no module.
            property string moduleSlug

            function showCategory() {
                pageLoader.active = false;
                if (overlay.model.moduleSlug !== "")
                    pageLoader.moduleSlug = overlay.model.moduleSlug;
                pageLoader.active = true;
            }

            objectName: "settingsPageLoader"
            anchors.fill: parent
            active: false
            onShownCategoryChanged: pageLoader.showCategory()
            Component.onCompleted: pageLoader.showCategory()
            onLoaded: overlay.views.setShownPage(overlay.model.page)
            sourceComponent: {
                switch (overlay.model.page) {
                case "allgemein":
                    return generalPage;
                case "audioEingang":
                    return audioPage;
                case "startSichtbarkeit":
                    return startPage;
                case "datenschutzBackup":
                    return privacyPage;
                case "tester":
                    return testerPage;
                case "agentModus":
                    return agentPage;
                case "module":
                    return overlay.modules ? modulePage : null;
                default:
                    return null;
                }
            }
        }
    }

    Component {
        id: generalPage

        AllgemeinPage {
            objectName: "settingsPage-allgemein"
            model: overlay.views.general
            shortcuts: overlay.views.shortcuts
            languages: overlay.views.languages
            marks: overlay.views.marks
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
        }
    }

    Component {
        id: audioPage

        AudioEingangPage {
            objectName: "settingsPage-audioEingang"
            model: overlay.views.audioInput
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
        }
    }

    Component {
        id: startPage

        StartSichtbarkeitPage {
            objectName: "settingsPage-startSichtbarkeit"
            model: overlay.views.startVisibility
            marks: overlay.views.marks
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
        }
    }

    Component {
        id: privacyPage

        DatenschutzPage {
            objectName: "settingsPage-datenschutzBackup"
            model: overlay.views.privacy
            permissions: overlay.views.permissions
            marks: overlay.views.marks
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
        }
    }

    Component {
        id: agentPage

        AgentModusPage {
            objectName: "settingsPage-agentModus"
            model: overlay.views.agent
            shortcuts: overlay.views.shortcuts
            marks: overlay.views.marks
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
        }
    }

    Component {
        id: testerPage

        TesterPage {
            objectName: "settingsPage-tester"
            model: overlay.views.tester
            shortcuts: overlay.views.shortcuts
            marks: overlay.views.marks
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
        }
    }

    Component {
        id: modulePage

        ModuleSettingsPage {
            objectName: "moduleSettingsPage"
            pickers: overlay.modules.model(pageLoader.moduleSlug)
            marks: overlay.views.marks
            topPadding: 60
            leftPadding: 48
            rightPadding: 56
            bottomPadding: 32
            onOpenCategory: category => overlay.model.select(category)
        }
    }
}
