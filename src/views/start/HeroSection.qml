import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Components as C
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// The readiness hero: whether dictation works now, the microphone, the dictation device, the main
// language, and the keys that start a dictation, the assistant and live translation.
ZVHomeHeroCard {
    id: hero

    required property HeroModel model
    property MainShortcutFields shortcuts: null
    property bool microphoneOpen: false
    property bool languageOpen: false
    property bool headlineEditing: false

    ZVFlowLayout {
        id: topRow

        objectName: "heroTopRow"
        width: parent.width
        spacing: 8
        lineSpacing: 8

        Item {
            objectName: "heroReadiness"
            implicitWidth: readiness.implicitWidth + 8
            implicitHeight: 34
            Accessible.role: Accessible.StaticText
            Accessible.name: hero.model.readinessText

            Row {
                id: readiness

                anchors.verticalCenter: parent.verticalCenter
                spacing: 9

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: hero.model.ready ? Qt.rgba(61 / 255, 209 / 255, 122 / 255, 1) : ZVEnv.palette.zvAccent
                }

                ZVText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZVTextStyles.label.withWeight(Font.DemiBold)
                    color: "white"
                    text: hero.model.readinessText
                    textFormat: Text.PlainText
                }
            }
        }

        HeroPill {
            id: microphoneButton

            objectName: "heroMicrophone"
            iconName: "zv-mic"
            caption: hero.model.microphoneCaption
            open: hero.microphoneOpen
            onClicked: {
                hero.model.refreshMicrophones();
                hero.microphoneOpen = true;
            }

            AdaptivePopover {
                anchorItem: microphoneButton
                arrowEdge: Qt.TopEdge
                presented: hero.microphoneOpen
                onDismissed: hero.microphoneOpen = false

                contentItem: ZVMenuPopoverList {
                    rows: hero.model.microphoneRows
                    selection: hero.model.microphoneSelection
                    onPick: index => {
                        hero.microphoneOpen = false;
                        hero.model.pickMicrophone(hero.model.microphoneRows[index].option);
                    }
                }
            }
        }

        HeroPill {
            objectName: "heroDevice"
            visible: hero.model.deviceConnected
            enabled: false
            chevron: false
            caption: hero.model.deviceLabel
        }

        HeroPill {
            id: languageButton

            objectName: "heroLanguage"
            iconName: "zv-translate"
            caption: hero.model.languageName
            open: hero.languageOpen
            onClicked: hero.languageOpen = true

            AdaptivePopover {
                anchorItem: languageButton
                arrowEdge: Qt.TopEdge
                presented: hero.languageOpen
                onDismissed: hero.languageOpen = false

                contentItem: C.LanguagePickerPopover {
                    pool: hero.model.languagePool
                    onSelected: code => {
                        hero.model.chooseLanguage(code);
                        hero.languageOpen = false;
                    }
                }
            }
        }
    }

    Column {
        y: topRow.height + 22
        width: parent.width
        spacing: 0

        Flow {
            id: headline

            width: parent.width
            spacing: 11

            ZVText {
                textStyle: ZVTextStyles.screenTitle.withSize(31.2)
                color: "white"
                text: qsTr("Halte")
            }

            ZVPlainButton {
                id: headlineKeys

                objectName: "heroHeadlineKeys"
                implicitWidth: keys.implicitWidth
                implicitHeight: 40
                Accessible.name: hero.shortcuts ? ZVKeyCaps.accessibilityLabel(hero.shortcuts.dictation.shortcut)
                                                : ""
                onClicked: hero.headlineEditing = true

                ZVKeycapRow {
                    id: keys

                    anchors.verticalCenter: parent.verticalCenter
                    shortcut: hero.shortcuts ? hero.shortcuts.dictation.shortcut : ({})
                    imageGround: true
                }

                AdaptivePopover {
                    anchorItem: headlineKeys
                    arrowEdge: Qt.TopEdge
                    presented: hero.headlineEditing
                    onDismissed: hero.headlineEditing = false
                    padding: 12

                    contentItem: MainShortcutField {
                        field: hero.shortcuts ? hero.shortcuts.dictation : null
                    }
                }
            }

            ZVText {
                textStyle: ZVTextStyles.screenTitle.withSize(31.2)
                color: "white"
                text: qsTr("und sprich.")
            }
        }

        ZVText {
            topPadding: 6
            width: parent.width
            textStyle: ZVTextStyles.body.withWeight(Font.Normal)
            color: Qt.rgba(1, 1, 1, 0.9)
            wrapMode: Text.WordWrap
            text: qsTr("Du diktierst in jedes Textfeld, in dem dein Cursor steht.")
        }

        Item {
            width: 1
            height: 18
        }

        ZVFlowLayout {
            width: parent.width
            spacing: 8
            lineSpacing: 8

            Repeater {
                model: [
                    {
                        "name": qsTr("Assistent"),
                        "slot": "assistant"
                    },
                    {
                        "name": qsTr("Live-Übersetzung"),
                        "slot": "translation"
                    }
                ]

                delegate: ZVPlainButton {
                    id: pill

                    required property var modelData
                    readonly property MainShortcutFieldModel field: hero.shortcuts ? hero.shortcuts[pill.modelData.slot]
                                                                                   : null
                    property bool editing: false

                    objectName: "heroShortcut-" + pill.modelData.slot
                    implicitWidth: pillRow.implicitWidth + 21
                    implicitHeight: Math.max(34, pillRow.implicitHeight + 8)

                    ZVMaterial {
                        anchors.fill: parent
                        style: pill.editing || pill.hovered ? ZVMaterial.ImageGlassHover : ZVMaterial.ImageGlass
                        radius: 10
                    }

                    Row {
                        id: pillRow

                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        ZVKeycapRow {
                            anchors.verticalCenter: parent.verticalCenter
                            shortcut: pill.field ? pill.field.shortcut : ({})
                            imageGround: true
                        }

                        ZVText {
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: ZVTextStyles.label
                            color: "white"
                            text: pill.modelData.name
                        }
                    }

                    onClicked: pill.editing = true

                    AdaptivePopover {
                        anchorItem: pill
                        arrowEdge: Qt.TopEdge
                        presented: pill.editing
                        onDismissed: pill.editing = false
                        padding: 12

                        contentItem: MainShortcutField {
                            field: pill.field
                        }
                    }
                }
            }
        }
    }
}
