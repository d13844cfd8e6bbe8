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

    // The tip of a shortcut that can be changed, made when the pointer first comes over the
    // shortcut: the hero shows three and most never show their tip.
    component ShortcutTip: Loader {
        id: tipSlot

        property bool pointerOver: false
        property Item raises: null

        anchors.fill: parent
        active: false
        onPointerOverChanged: {
            if (tipSlot.pointerOver)
                tipSlot.active = true;
        }

        sourceComponent: Component {
            ZVIconHoverTooltip {
                text: qsTr("Kürzel ändern")
                external: true
                hoveredBy: tipSlot.pointerOver
                raises: tipSlot.raises
            }
        }
    }

    ZVFlowLayout {
        id: topRow

        objectName: "heroTopRow"
        width: parent.width
        spacing: 8
        lineSpacing: 8
        rowAlignment: Qt.AlignVCenter

        ZVReadinessMark {
            objectName: "heroReadiness"
            text: hero.model.readinessText
            ready: hero.model.ready
        }

        ZVGlassPill {
            id: microphoneButton

            objectName: "heroMicrophone"
            iconName: "zv-mic"
            caption: hero.model.microphoneCaption
            open: hero.microphoneOpen
            onClicked: {
                hero.model.refreshMicrophones();
                hero.microphoneOpen = true;
            }

            ZVPopoverSlot {
                presented: hero.microphoneOpen

                popover: AdaptivePopover {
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
        }

        ZVGlassPill {
            objectName: "heroDevice"
            visible: hero.model.deviceConnected
            enabled: false
            chevron: false
            caption: hero.model.deviceLabel
        }

        ZVGlassPill {
            id: languageButton

            objectName: "heroLanguage"
            iconName: "zv-translate"
            caption: hero.model.languageName
            open: hero.languageOpen
            onClicked: hero.languageOpen = true

            ZVPopoverSlot {
                presented: hero.languageOpen

                popover: AdaptivePopover {
                    anchorItem: languageButton
                    arrowEdge: Qt.TopEdge
                    presented: hero.languageOpen
                    onDismissed: hero.languageOpen = false
                    // Each time with an empty search.
                    onOpened: languagePicker.reset()

                    contentItem: C.LanguagePickerPopover {
                        id: languagePicker

                        pool: hero.model.languagePool
                        onSelected: code => {
                            hero.model.chooseLanguage(code);
                            hero.languageOpen = false;
                        }
                    }
                }
            }
        }
    }

    // The lower half: the headline, the line below it and the shortcut pills, at the bottom of at
    // least 158, so the headline sits low in a tall card. "Halte", the keys, "und sprich." on one
    // line when they fit; otherwise "und sprich." goes below, never wrapping a word or shrinking
    // the type.
    ZVHeroHeadline {
        objectName: "heroHeadline"
        y: topRow.height + 22
        width: parent.width
        leading: qsTr("Halte")
        trailing: qsTr("und sprich.")
        note: qsTr("Du diktierst in jedes Textfeld, in dem dein Cursor steht.")
        keys: headlineKeys
        shortcuts: shortcutRow

        // Drawn by its keys; the pointing hand over them.
        ZVBareButton {
            id: headlineKeys

            property bool editing: false

            objectName: "heroHeadlineKeys"
            implicitWidth: keys.implicitWidth
            implicitHeight: 40
            Accessible.name: keys.accessibleLabel
            Accessible.description: qsTr("Kürzel ändern")
            onClicked: headlineKeys.editing = true

            // Large glass caps, lit while the pointer is over them or the editor is open.
            ZVShortcutKeys {
                id: keys

                objectName: "heroHeadlineCaps"
                anchors.verticalCenter: parent.verticalCenter
                shortcut: hero.shortcuts ? hero.shortcuts.dictation.shortcut : ({})
                placeholder: qsTr("Aufnehmen")
                compact: false
                capHeight: 40
                spacing: 7
                imageGround: true
                lit: headlineKeys.hovered || headlineKeys.editing
                Accessible.ignored: true
            }

            ShortcutTip {
                pointerOver: headlineKeys.hovered
                raises: headlineKeys
            }

            ZVPopoverSlot {
                presented: headlineKeys.editing

                popover: AdaptivePopover {
                    anchorItem: headlineKeys
                    arrowEdge: Qt.TopEdge
                    presented: headlineKeys.editing
                    onDismissed: headlineKeys.editing = false
                    padding: 12

                    contentItem: MainShortcutField {
                        field: hero.shortcuts ? hero.shortcuts.dictation : null
                    }
                }
            }
        }

        ZVFlowLayout {
            id: shortcutRow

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

                // The glass, the keys and the name in one painted pill; the keys lie on it.
                delegate: ZVGlassPill {
                    id: pill

                    required property var modelData
                    readonly property MainShortcutFieldModel field: hero.shortcuts ? hero.shortcuts[pill.modelData.slot] : null
                    readonly property var shortcut: pill.field ? pill.field.shortcut : ({})
                    property bool editing: false

                    objectName: "heroShortcut-" + pill.modelData.slot
                    caption: pill.modelData.name
                    chevron: false
                    leadingWidth: pillKeys.implicitWidth
                    open: pill.editing
                    Accessible.description: qsTr("Kürzel ändern")

                    // Without a key: one cap that asks for one.
                    ZVShortcutKeys {
                        id: pillKeys

                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        shortcut: pill.shortcut
                        placeholder: qsTr("Aufnehmen")
                        imageGround: true
                    }

                    onClicked: pill.editing = true

                    ShortcutTip {
                        pointerOver: pill.hovered
                        raises: pill
                    }

                    ZVPopoverSlot {
                        presented: pill.editing

                        popover: AdaptivePopover {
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
}
