import QtQuick
import ZelvanVoice.Components

// The dictation languages: the main language behind a popup button, the additional ones as
// removable chips with an add chip; both open the language picker.
Column {
    id: selector

    required property LanguageSelectorModel languages
    property bool showMainPicker: false
    property bool showAddPicker: false

    spacing: 0

    // The flags open and close the popovers; a popover the user dismisses clears its flag.
    onShowMainPickerChanged: selector.showMainPicker ? mainPopover.open() : mainPopover.close()
    onShowAddPickerChanged: {
        if (selector.showAddPicker && !selector.languages.canAdd)
            selector.showAddPicker = false;
        else
            selector.showAddPicker ? addPopover.open() : addPopover.close();
    }

    ZVSettingsRow {
        width: selector.width
        title: qsTr("Hauptsprache")
        controlColumnWidth: 180

        SettingsPopupButton {
            id: mainButton

            objectName: "mainLanguageButton"
            width: 180
            label: selector.languages.mainName
            onClicked: selector.showMainPicker = true

            AdaptivePopover {
                id: mainPopover

                objectName: "mainLanguagePopover"
                anchorItem: mainButton
                arrowEdge: Qt.TopEdge
                padding: 0
                focus: true
                onAboutToShow: mainPicker.reset()
                onClosed: selector.showMainPicker = false

                LanguagePickerPopover {
                    id: mainPicker

                    objectName: "mainLanguagePicker"
                    pool: selector.languages.allLanguages
                    onSelected: code => {
                        selector.languages.chooseMainLanguage(code);
                        selector.showMainPicker = false;
                    }
                }
            }
        }
    }

    ZVSettingsRow {
        width: selector.width
        title: qsTr("Weitere Sprachen")
        controlColumnWidth: 180

        ZVFlowLayout {
            id: chips

            objectName: "additionalLanguages"
            width: 180
            spacing: 8
            lineSpacing: 8
            alignment: Qt.AlignLeft
            rowAlignment: Qt.AlignTop

            // qmllint disable unqualified
            Repeater {
                model: selector.languages.additional

                delegate: ZVToken {
                    required property var modelData

                    objectName: "languageToken-" + modelData.code
                    label: modelData.name
                    canRemove: true
                    onRemoveClicked: selector.languages.removeAdditional(modelData.code)
                }
            }
            // qmllint enable unqualified

            ZVToken {
                id: addToken

                objectName: "addLanguageToken"
                isAddChip: true
                label: qsTr("Sprache")
                enabled: selector.languages.canAdd
                onAddClicked: {
                    if (selector.languages.canAdd)
                        selector.showAddPicker = true;
                }

                AdaptivePopover {
                    id: addPopover

                    objectName: "addLanguagePopover"
                    anchorItem: addToken
                    arrowEdge: Qt.TopEdge
                    padding: 0
                    focus: true
                    onAboutToShow: addPicker.reset()
                    onClosed: selector.showAddPicker = false

                    LanguagePickerPopover {
                        id: addPicker

                        objectName: "addLanguagePicker"
                        pool: selector.languages.addPool
                        onSelected: code => {
                            selector.languages.addAdditional(code);
                            selector.showAddPicker = false;
                        }
                    }
                }
            }
        }
    }
}
