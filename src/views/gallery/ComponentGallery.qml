import QtQuick
import ZelvanVoice.Components
import ZelvanVoice.Views

// Every shared control in one window, light or dark: for screenshots and the desktop test. Each
// control's calls go to the model, which records them.
Window {
    id: gallery

    required property ComponentGalleryModel model
    required property SettingMarks marks
    required property MainShortcutFields shortcuts
    required property LanguageSelectorModel languages
    property int scheme: ZVEnv.Light
    readonly property var icons: ["zv-voice", "zv-lines", "zv-book", "zv-swap", "zv-translate", "zv-user", "zv-gear",
        "zv-search", "zv-copy", "zv-trash", "zv-more", "zv-x", "zv-globe", "zv-learn", "zv-faders", "zv-window",
        "zv-mic", "zv-shield", "zv-lock", "zv-chats", "zv-help", "zv-chevron-left", "zv-chevron-right",
        "zv-chevron-down", "zv-arrow-up-right", "zv-arrow-right", "zv-arrow-up", "zv-info", "zv-check", "zv-logout",
        "zv-login", "zv-plus", "zv-warn", "zv-undo", "zv-refresh", "zv-document", "zv-scale", "zv-briefcase",
        "zv-code", "zv-cursor-text", "zv-mail", "zv-export", "zv-flask", "zv-bolt", "zv-pencil", "zv-play",
        "zv-pause", "zv-stop", "zv-grid", "zv-stethoscope", "zv-text-aa", "zv-bell-off", "zv-calendar", "zv-clock",
        "zv-return", "zv-credit-card", "zv-history", "zv-volume", "zv-volume-off", "zv-wifi-off",
        "zv-rectangle-dashed", "zv-x-square"]

    objectName: "ComponentGallery"
    title: qsTr("Komponenten")
    width: 1760
    height: 1500
    color: ZVEnv.palette.zvWindowBackground
    ZVEnv.requestedScheme: gallery.scheme

    ZVWindowField {
        anchors.fill: parent
        usesWarmLight: false
    }

    Row {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 36

        // Texts, buttons, notices, rows.
        Column {
            width: 600
            spacing: 14

            ZVScreenTitle {
                width: parent.width
                title: qsTr("Komponenten")

                BrandGlyph {
                    size: 32
                    color: ZVEnv.palette.zvAccent
                }
            }

            ZVGroupTitle {
                width: parent.width
                title: qsTr("Schaltflächen")
                count: 6
            }

            Flow {
                width: parent.width
                spacing: 10

                ZVButton {
                    objectName: "prominentButton"
                    text: qsTr("Speichern")
                    variant: ZVButtonStyle.Prominent
                    onClicked: gallery.model.record("button:prominent")
                }

                ZVButton {
                    text: qsTr("Abbrechen")
                    variant: ZVButtonStyle.Neutral
                    onClicked: gallery.model.record("button:neutral")
                }

                ZVButton {
                    text: qsTr("Mehr erfahren")
                    variant: ZVButtonStyle.Text
                }

                ZVButton {
                    text: qsTr("Leise")
                    variant: ZVButtonStyle.Quiet
                }

                ZVButton {
                    text: qsTr("Löschen")
                    variant: ZVButtonStyle.DangerText
                }

                ZVButton {
                    text: qsTr("Endgültig löschen")
                    variant: ZVButtonStyle.DangerFilled
                }

                ZVButton {
                    text: qsTr("Klein")
                    size: ZVButtonStyle.Xs
                }

                ZVButton {
                    text: qsTr("Gesperrt")
                    enabled: false
                }
            }

            ZVGroupNote {
                width: parent.width
                text: qsTr("Gruppenhinweise erklären, was die Einstellungen darunter bewirken, und umbrechen bei 600 Punkten.")
            }

            ZVNotice {
                objectName: "infoNotice"
                width: parent.width
                tone: ZVNotice.Info
                text: qsTr("Die Verbindung wurde wiederhergestellt.")
                actionLabel: qsTr("Erneut senden")
                actionBusy: gallery.model.noticeBusy
                hasAction: true
                dismissible: true
                onActionClicked: gallery.model.startNoticeAction()
                onDismissClicked: gallery.model.record("notice:dismiss")
            }

            ZVNotice {
                width: parent.width
                tone: ZVNotice.Warning
                markdown: qsTr("Aufnahmen werden nach 30 Tagen gelöscht. [Einstellungen](zvaction://datenschutz)")
                onLink: name => gallery.model.record("link:" + name)
            }

            ZVNotice {
                width: parent.width
                tone: ZVNotice.Success
                text: qsTr("Gespeichert.")
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Töne abspielen")
                subtitle: qsTr("Ein kurzer Ton am Anfang und am Ende jedes Diktats.")
                marks: gallery.marks
                deviates: !gallery.model.toggleOn

                ZVToggle {
                    objectName: "galleryToggle"
                    checked: gallery.model.toggleOn
                    onToggled: gallery.model.toggleOn = checked
                }
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Diktieren")

                MainShortcutField {
                    objectName: "dictationShortcutField"
                    field: gallery.shortcuts.dictation
                }
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Assistent")

                MainShortcutField {
                    objectName: "assistantShortcutField"
                    field: gallery.shortcuts.assistant
                }
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Übersetzen")

                MainShortcutField {
                    objectName: "translationShortcutField"
                    field: gallery.shortcuts.translation
                }
            }

            LanguageSelector {
                objectName: "galleryLanguages"
                width: parent.width
                languages: gallery.languages
            }

            ZVSettingsRow {
                width: parent.width
                title: qsTr("Erscheinungsbild")
                controlColumnWidth: 220

                ZVSegmentedControl {
                    objectName: "gallerySegments"
                    options: [{
                            "value": 0,
                            "label": qsTr("System")
                        }, {
                            "value": 1,
                            "label": qsTr("Hell")
                        }, {
                            "value": 2,
                            "label": qsTr("Dunkel")
                        }]
                    selection: gallery.model.segment
                    onSelected: value => gallery.model.segment = value
                }
            }

            ZVChoiceRow {
                objectName: "choiceStandard"
                width: parent.width
                title: qsTr("Standard")
                desc: qsTr("Der Text wird so eingefügt, wie du ihn sprichst.")
                selected: gallery.model.choice === 0
                onPicked: gallery.model.choice = 0
            }

            ZVChoiceRow {
                objectName: "choiceEnhanced"
                width: parent.width
                title: qsTr("Verbessert")
                titleBadge: qsTr("Neu")
                desc: qsTr("Füllwörter verschwinden, Satzzeichen werden gesetzt.")
                selected: gallery.model.choice === 1
                onPicked: gallery.model.choice = 1
            }

            ZVLinkText {
                width: parent.width
                markdown: qsTr("Sag **„Neue Zeile“** oder öffne die [Befehlsliste](zvaction://befehle).")
                linkWeight: ZVTextStyles.Semibold
                linkColor: ZVEnv.palette.zvAccent
                onAction: name => gallery.model.record("link:" + name)
            }

            ZVStyledMarkdown {
                width: parent.width
                markdown: qsTr("**Halten**, während du sprichst.")
            }

            ZVFieldNote {
                width: parent.width
                text: qsTr("Mindestens drei Zeichen.")
            }

            ZVFieldNote {
                width: parent.width
                tone: ZVFieldNote.Danger
                text: qsTr("Dieses Wort steht schon in der Liste.")
            }
        }

        // Fields, chips, keys, icons, surfaces, the announcement card.
        Column {
            width: gallery.width - 56 - 600 - 36 - 400 - 36
            spacing: 14

            ZVGroupTitle {
                width: parent.width
                title: qsTr("Wörter")
                count: gallery.model.chips.length

                ZVInfoPopoverButton {
                    objectName: "galleryInfo"
                    paragraphs: [qsTr("Wörter helfen der Erkennung bei Namen und Fachbegriffen."),
                        qsTr("Sie werden mit deinem Konto abgeglichen.")]
                }
            }

            Flow {
                width: parent.width
                spacing: 8

                Repeater {
                    model: gallery.model.chipEntries

                    delegate: ZVToken {
                        required property var modelData

                        objectName: "chip-" + modelData.chip
                        label: modelData.chip
                        canRemove: true
                        onRemoveClicked: modelData.owner.removeChip(modelData.chip)
                    }
                }

                ZVToken {
                    label: qsTr("Sprache")
                    isAddChip: true
                    onAddClicked: gallery.model.record("chip:add")
                }
            }

            Row {
                width: parent.width
                spacing: 10

                ZVAddField {
                    id: addField

                    objectName: "galleryAddField"
                    width: parent.width - 54
                    placeholderText: qsTr("Wort hinzufügen")
                    onSubmitted: {
                        gallery.model.addChip(addField.text);
                        addField.clear();
                    }
                }

                ZVAddButton {
                    size: 44
                    onClicked: gallery.model.record("add-button")
                }
            }

            Row {
                width: parent.width
                spacing: 10

                ZVSearchField {
                    width: parent.width - 230
                    placeholder: qsTr("Suchen")
                    fieldHeight: 36
                }

                ZVSearchField {
                    fixedWidth: 220
                    placeholder: qsTr("Im Verlauf suchen")
                    fieldHeight: 44
                }
            }

            Row {
                spacing: 10

                TranslationChip {
                    targetCode: "en"
                }

                TranslationChip {
                    targetCode: "en"
                    paused: true
                }

                AnchorChip {
                    label: qsTr("Betreff der E-Mail an das Team")
                }

                ZVBadge {
                    text: qsTr("Beta")
                    tone: ZVBadge.Accent
                }

                ZVBadge {
                    text: qsTr("Empfohlen")
                    tone: ZVBadge.Neutral
                }

                ZVBadge {
                    text: qsTr("Neu")
                    tone: ZVBadge.ContrastFilled
                }

                ZVThinkingDot {
                    ZVEnv.reduceMotion: true
                }

                ZVCheckCircle {
                    isOn: true
                    size: 22
                }

                ZVCheckCircle {
                    isOn: false
                    size: 22
                }
            }

            Row {
                spacing: 16

                ZVShortcutKeys {
                    shortcut: ({
                            "keyCode": 49,
                            "modifiers": 0x80000,
                            "isFnKey": false,
                            "display": "⌥Space"
                        })
                }

                ZVShortcutKeys {
                    shortcut: ({
                            "keyCode": 54,
                            "modifiers": 0,
                            "isFnKey": false,
                            "display": "⌘"
                        })
                }

                ZVShortcutKeys {
                    shortcut: ({
                            "modifiers": 0,
                            "isFnKey": true,
                            "display": "fn"
                        })
                }
            }

            Row {
                spacing: 8

                ZVKeycap {
                    kind: ZVKeyCaps.Fn
                    compact: false
                    capHeight: 40
                }

                ZVKeycap {
                    kind: ZVKeyCaps.Shift
                    compact: false
                    capHeight: 40
                }

                ZVKeycap {
                    kind: ZVKeyCaps.Space
                    compact: false
                    capHeight: 40
                }

                ZVKeycap {
                    kind: ZVKeyCaps.Label
                    text: "K"
                    compact: false
                    capHeight: 40
                }
            }

            Row {
                spacing: 6

                ZVIconButton {
                    objectName: "copyButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "zv-copy"
                    tooltip: qsTr("Text kopieren")
                    confirmIcon: "zv-check"
                    onActivated: gallery.model.record("copy")
                }

                ZVIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "zv-trash"
                    tooltip: qsTr("Löschen")
                }

                ZVIconButton {
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "zv-play"
                    tooltip: qsTr("Abspielen")
                    size: 26
                }

                ZVButton {
                    objectName: "scrimButton"
                    text: qsTr("Dialog zeigen")
                    size: ZVButtonStyle.Sm
                    onClicked: gallery.model.scrimShown = true
                }

                ZVAccentLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "zv-check"
                    text: qsTr("Deine Taste funktioniert.")
                }
            }

            Grid {
                columns: 21
                spacing: 8

                Repeater {
                    model: gallery.icons

                    delegate: ZVIconView {
                        required property string modelData

                        icon: modelData
                        size: 18
                        color: ZVEnv.palette.zvTextPrimary
                    }
                }
            }

            Row {
                spacing: 12

                Repeater {
                    model: [ZVMaterial.Pane, ZVMaterial.Control, ZVMaterial.Selected, ZVMaterial.Prominent,
                        ZVMaterial.Keycap, ZVMaterial.FloatingPill]

                    delegate: Item {
                        required property int modelData

                        width: 70
                        height: 44

                        ZVMaterial {
                            anchors.fill: parent
                            anchors.margins: -margin
                            style: parent.modelData
                            radius: 12
                        }
                    }
                }

                ZVDocumentSurface {
                    width: 120
                    height: 44
                    cornerRadius: 12
                }
            }

            ZVHomeHeroCard {
                width: parent.width

                Column {
                    spacing: 12

                    ZVText {
                        textStyle: ZVTextStyles.title.withColor("white")
                        text: qsTr("Bereit zum Diktieren")
                    }

                    ZVGlassPill {
                        iconName: "zv-mic"
                        caption: qsTr("Mikrofon: Eingebaut")
                    }
                }
            }

            ZVAnnouncementCard {
                objectName: "galleryAnnouncement"
                model: gallery.model.announcement
            }
        }

        // Page scaffolding, the drop-down chooser, the flow layout and the floating tooltip.
        Column {
            width: 400
            spacing: 14

            SettingsPage {
                objectName: "galleryPage"
                width: parent.width
                height: 420
                title: qsTr("Audio")

                SettingsGroup {
                    title: qsTr("Wiedergabe")
                    marks: gallery.marks
                    setting: "dictationStartSound"

                    SettingsLabelRow {
                        width: parent.width
                        label: ZVText {
                            textStyle: ZVTextStyles.bodyRegular
                            text: qsTr("Startton")
                        }

                        ZVMenuPicker {
                            objectName: "galleryMenu"
                            selection: gallery.model.menuChoice
                            rows: [{
                                    "option": 10,
                                    "label": qsTr("Glas")
                                }, {
                                    "option": 20,
                                    "label": qsTr("Tropfen")
                                }, {
                                    "option": 30,
                                    "label": qsTr("Sanfter Gong")
                                }, {
                                    "divider": true
                                }, {
                                    "hinweis": qsTr("Der Ton spielt auch beim Ende des Diktats.")
                                }]
                            onPicked: value => gallery.model.menuChoice = value
                        }
                    }

                    SettingsLabelRow {
                        width: parent.width
                        label: ZVText {
                            textStyle: ZVTextStyles.bodyRegular
                            text: qsTr("Stimme")
                        }

                        SettingsPopupButton {
                            objectName: "galleryPopupButton"
                            label: qsTr("Anna (Deutsch)")
                            onClicked: gallery.model.record("popup")
                        }
                    }
                }

                SettingsGroup {
                    title: qsTr("Sprachen")

                    ZVFlowLayout {
                        objectName: "galleryFlow"
                        width: parent.width
                        spacing: 8
                        lineSpacing: 8

                        Repeater {
                            model: [qsTr("Englisch"), qsTr("Französisch"), qsTr("Italienisch"), qsTr("Spanisch"),
                                qsTr("Niederländisch"), qsTr("Polnisch"), qsTr("Türkisch")]

                            delegate: ZVToken {
                                required property string modelData

                                label: modelData
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: 300

                Flickable {
                    id: glossaryScroll

                    anchors.fill: parent
                    clip: true
                    contentWidth: width
                    contentHeight: galleryGlossary.height

                    ZVGlossary {
                        id: galleryGlossary

                        objectName: "galleryGlossary"
                        width: glossaryScroll.width
                        height: implicitHeight
                        columns: 2
                        entries: [{
                                "word": "Über"
                            }, {
                                "word": "Azur"
                            }, {
                                "word": "apfel",
                                "heardAs": "Apfel"
                            }, {
                                "word": "Äpfel"
                            }, {
                                "word": "ßeta"
                            }, {
                                "word": "9 Leben"
                            }, {
                                "word": "Éclair",
                                "learned": true
                            }, {
                                "word": "mango"
                            }]
                        // qmllint disable unqualified
                        row: ZVWordRow {
                            required property var modelData

                            width: parent ? parent.width : 0
                            word: modelData.word
                            learned: modelData.learned === true
                            heardAs: modelData.heardAs ?? ""
                            onAction: gallery.model.record("forget:" + modelData.word)
                        }
                        // qmllint enable unqualified
                    }
                }

                ZVGlossaryIndexRail {
                    anchors.fill: parent
                    flickable: glossaryScroll
                    glossary: galleryGlossary
                }
            }

            WordChipEditor {
                objectName: "galleryWordChips"
                width: parent.width
                words: gallery.model.words
                placeholder: qsTr("Füllwort hinzufügen")
                onEdited: words => gallery.model.words = words
            }

            WeckwortButton {
                objectName: "galleryWakeWord"
                triggers: gallery.model.wakeWords
                onEdited: triggers => gallery.model.wakeWords = triggers
            }

            Row {
                spacing: 12

                ZVTooltipBubble {
                    text: qsTr("Kopieren")
                    ground: ZVTooltipBubble.Hell
                }

                ZVTooltipBubble {
                    text: qsTr("Kopieren")
                    ground: ZVTooltipBubble.Dunkel
                }

                ZVButton {
                    objectName: "floatingTooltipButton"
                    text: qsTr("Mit Tooltip")
                    variant: ZVButtonStyle.Neutral

                    ZVFloatingTooltip {
                        objectName: "galleryFloatingTooltip"
                        text: qsTr("Schwebt über jedem Fenster")
                    }
                }
            }
        }
    }

    ZVModalScrim {
        objectName: "galleryScrim"
        visible: gallery.model.scrimShown
        cardWidth: 420
        onDismissed: gallery.model.scrimShown = false

        Column {
            spacing: 12

            ZVText {
                textStyle: ZVTextStyles.title
                text: qsTr("Verlauf löschen?")
            }

            ZVText {
                width: 372
                textStyle: ZVTextStyles.note
                text: qsTr("Alle Diktate dieses Geräts werden entfernt.")
                wrapMode: Text.Wrap
            }
        }
    }
}
