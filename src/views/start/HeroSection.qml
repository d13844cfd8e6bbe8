import QtQuick
import ZelvanVoice.Components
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

    // The popovers of the microphone and the language, made when they first open.
    property AdaptivePopover microphonePopover: null
    property AdaptivePopover languagePopover: null

    // Makes the document `file` beside this one, as a child of `parent` with `properties`: the
    // popovers and tips below are its own documents, compiled when first wanted and not before,
    // as the hero is made with every main window.
    function make(file, parent, properties) {
        return Qt.createComponent(file).createObject(parent, properties);
    }

    // A shortcut that can be changed shows a tip when the pointer rests on it and an editor when
    // clicked, each made for it the first time it is wanted: the hero shows three shortcuts and
    // most never show either. Once made they stay, and show and hide as usual.
    function furnishTip(owner) {
        if (!owner.tip)
            owner.tip = hero.make("HeroShortcutTip.qml", owner, {
                "owner": owner
            });
    }

    function furnishEditor(owner) {
        if (!owner.editor)
            owner.editor = hero.make("HeroShortcutEditor.qml", owner, {
                "owner": owner
            });
    }

    onMicrophoneOpenChanged: {
        if (hero.microphoneOpen && !hero.microphonePopover)
            hero.microphonePopover = hero.make("HeroMicrophonePopover.qml", microphoneButton, {
                "hero": hero,
                "anchorItem": microphoneButton
            });
    }
    onLanguageOpenChanged: {
        if (hero.languageOpen && !hero.languagePopover)
            hero.languagePopover = hero.make("HeroLanguagePopover.qml", languageButton, {
                "hero": hero,
                "anchorItem": languageButton
            });
    }

    // The glass, the keys and the name of a shortcut in one painted pill, which draws the keys
    // too: without a key, one cap that asks for one.
    component ShortcutPill: ZVGlassPill {
        id: pill

        property bool editing: false
        property QtObject tip: null
        property QtObject editor: null

        chevron: false
        keysPlaceholder: qsTr("Aufnehmen")
        open: pill.editing
        accessibleDescription: qsTr("Kürzel ändern")
        onClicked: pill.editing = true
        onHoveredChanged: {
            if (pill.hovered)
                hero.furnishTip(pill);
        }
        onEditingChanged: {
            if (pill.editing)
                hero.furnishEditor(pill);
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
        }

        // The connected dictation device, made only while one is connected: most never connect
        // one, and the hero is made with every main window.
        Loader {
            active: hero.model.deviceConnected
            visible: active

            sourceComponent: ZVGlassPill {
                objectName: "heroDevice"
                enabled: false
                chevron: false
                caption: hero.model.deviceLabel
            }
        }

        ZVGlassPill {
            id: languageButton

            objectName: "heroLanguage"
            iconName: "zv-translate"
            caption: hero.model.languageName
            open: hero.languageOpen
            onClicked: hero.languageOpen = true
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
            readonly property MainShortcutFieldModel field: hero.shortcuts ? hero.shortcuts.dictation : null
            property QtObject tip: null
            property QtObject editor: null

            objectName: "heroHeadlineKeys"
            implicitWidth: keys.implicitWidth
            implicitHeight: 40
            accessibleName: keys.accessibleLabel
            accessibleDescription: qsTr("Kürzel ändern")
            onClicked: headlineKeys.editing = true
            onHoveredChanged: {
                if (headlineKeys.hovered)
                    hero.furnishTip(headlineKeys);
            }
            onEditingChanged: {
                if (headlineKeys.editing)
                    hero.furnishEditor(headlineKeys);
            }

            // Large glass caps, lit while the pointer is over them or the editor is open: as high
            // as the button, they fill it.
            ZVShortcutKeys {
                id: keys

                objectName: "heroHeadlineCaps"
                field: headlineKeys.field
                placeholder: qsTr("Aufnehmen")
                compact: false
                capHeight: 40
                spacing: 7
                imageGround: true
                lit: headlineKeys.hovered || headlineKeys.editing
                accessibleIgnored: true
            }
        }

        ZVFlowLayout {
            id: shortcutRow

            spacing: 8
            lineSpacing: 8

            ShortcutPill {
                objectName: "heroShortcut-assistant"
                field: hero.shortcuts ? hero.shortcuts.assistant : null
                caption: qsTr("Assistent")
            }

            ShortcutPill {
                objectName: "heroShortcut-translation"
                field: hero.shortcuts ? hero.shortcuts.translation : null
                caption: qsTr("Live-Übersetzung")
            }
        }
    }
}
