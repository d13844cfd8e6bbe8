import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Components as C

// qmllint disable deferred-property-id

// The hero's choice of the main language, below its pill while it is open: made when it first
// opens (see HeroSection).
AdaptivePopover {
    id: popover

    // The hero it chooses for: its model and whether the choice is open.
    property var hero: null

    arrowEdge: Qt.TopEdge
    presented: popover.hero ? popover.hero.languageOpen : false
    onDismissed: {
        if (popover.hero)
            popover.hero.languageOpen = false;
    }
    // Each time with an empty search.
    onOpened: languagePicker.reset()

    contentItem: C.LanguagePickerPopover {
        id: languagePicker

        pool: popover.hero ? popover.hero.model.languagePool : []
        onSelected: code => {
            popover.hero.model.chooseLanguage(code);
            popover.hero.languageOpen = false;
        }
    }
}
