import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// The readiness hero: whether dictation works now, the microphone, the dictation device, the main
// language, and the keys that start a dictation, the assistant and live translation. Drawn by the
// hero item itself, with a part for each thing the pointer and the keyboard reach.
ZVHomeHero {
    id: hero

    required property HeroModel model

    // The popovers of the microphone and the language, made when they first open.
    property AdaptivePopover microphonePopover: null
    property AdaptivePopover languagePopover: null

    // Makes the document `file` beside this one, as a child of `parent` with `properties`: the
    // popovers and tips below are its own documents, compiled when first wanted and not before,
    // as the hero is made with every main window.
    function make(file, parent, properties) {
        return Qt.createComponent(file).createObject(parent, properties);
    }

    readinessText: hero.model.readinessText
    ready: hero.model.ready
    microphoneCaption: hero.model.microphoneCaption
    languageCaption: hero.model.languageName
    deviceCaption: hero.model.deviceConnected ? hero.model.deviceLabel : ""

    // Its words ("Halte", the keys, "und sprich." on one line when they fit, otherwise "und
    // sprich." below, never wrapping a word or shrinking the type; the line below, the cap shown
    // without a key, the shortcuts' names) are the hero's own.

    onMicrophoneClicked: {
        hero.model.refreshMicrophones();
        if (!hero.microphonePopover)
            hero.microphonePopover = hero.make("HeroMicrophonePopover.qml", hero.microphoneItem, {
                "hero": hero,
                "anchorItem": hero.microphoneItem
            });
        hero.microphoneOpen = true;
    }
    onLanguageClicked: {
        if (!hero.languagePopover)
            hero.languagePopover = hero.make("HeroLanguagePopover.qml", hero.languageItem, {
                "hero": hero,
                "anchorItem": hero.languageItem
            });
        hero.languageOpen = true;
    }

    // A shortcut that can be changed shows a tip when the pointer rests on it and an editor when
    // clicked, each made for it the first time it is wanted: the hero shows three shortcuts and
    // most never show either. Once made they stay, and show and hide as usual.
    onTipWanted: part => part.tip = hero.make("HeroShortcutTip.qml", part, {
            "owner": part
        })
    onEditorWanted: part => part.editor = hero.make("HeroShortcutEditor.qml", part, {
            "owner": part
        })
}
