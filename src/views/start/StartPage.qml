import QtQuick
import QtQuick.Controls
import ZelvanVoice.Components
import ZelvanVoice.Views

// qmllint disable unqualified deferred-property-id

// The start page: one list whose header holds the hero, the statistics line, the history's
// heading with its search and the notices; the days are its sections, the rows its items and
// "Mehr laden" its footer. The bulk delete floats at the bottom-trailing corner.
Item {
    id: startPage

    required property StartPageModel model
    required property HeroModel hero
    property MainShortcutFields shortcuts: null
    // The server's banner above the hero.
    property AnnouncementBannerModel banner: null
    property real topPadding: 36
    property real leftPadding: 48
    property real rightPadding: 56
    property real bottomPadding: 32
    readonly property real columnWidth: Math.max(0, startPage.width - startPage.leftPadding - startPage.rightPadding)
    // The "more" button last pressed, and its row.
    property Item menuButton: null
    property string menuButtonRow
    // The button's bottom-trailing corner in the list's content.
    property point menuCorner

    // The components of what the page and its header make only when it is first wanted, made
    // together as the first of it is (see furnishParts).
    component PageParts: QtObject {
        property Component loadMoreFooter
        property Component historyRow
        property Component scrollBarComponent
        property Component rowMenuComponent
        property Component bulkDeleteComponent
        property Component escapeComponent
    }
    component HeaderParts: QtObject {
        property Component bannerComponent
        property Component statsComponent
        property Component searchComponent
        property Component storageComponent
    }

    function reveal(index: int) {
        list.positionViewAtIndex(index, ListView.Beginning);
    }

    // The row menu over the list, made while a menu is open; the bulk delete and the Escape
    // handler, made when the selection mode first starts and kept for the next ones. Each is made
    // by the change that asks for it (or, for the state the page opens in, as it completes): the
    // page opens with none of them.
    readonly property bool menuWanted: startPage.model.menuRowID !== "" && startPage.menuButton !== null
                                       && startPage.model.menuRowID === startPage.menuButtonRow
    readonly property bool selecting: startPage.model.selectionMode
    property Item rowMenu: null
    property Item bulkDeleteButton: null

    onMenuWantedChanged: startPage.placeRowMenu()
    onSelectingChanged: startPage.furnishSelection()

    // What only a history with rows, a long page or the selection mode uses, made when first
    // wanted and kept: the rows, "Mehr laden", the scroll bar, the row menu, the bulk delete and
    // its Escape. A component costs about as much to make as a small item, and an empty history
    // that fits the page wants none of them.
    property PageParts parts: null

    function furnishParts(): PageParts {
        if (!startPage.parts)
            startPage.parts = partsComponent.createObject(startPage);
        return startPage.parts;
    }

    function placeRowMenu() {
        if (startPage.menuWanted && !startPage.rowMenu) {
            startPage.rowMenu = startPage.furnishParts().rowMenuComponent.createObject(startPage);
        } else if (!startPage.menuWanted && startPage.rowMenu) {
            const menu = startPage.rowMenu;
            startPage.rowMenu = null;
            menu.visible = false;
            menu.parent = null;
            menu.destroy();
        }
    }

    function furnishSelection() {
        if (!startPage.selecting || startPage.bulkDeleteButton)
            return;
        startPage.bulkDeleteButton = startPage.furnishParts().bulkDeleteComponent.createObject(startPage);
        startPage.parts.escapeComponent.createObject(startPage);
    }

    // What the state the page opens in wants is made as it completes; a call into a function that
    // makes parts is made only where there is something to make, as the call alone costs more
    // than the test.
    Component.onCompleted: {
        if (list.hasRows)
            list.furnishRows();
        list.noteTop();
        if (list.scrolls)
            list.furnishScrollBar();
        startPage.model.revealRow.connect(startPage.reveal);
        startPage.model.pageShown();
        startPage.hero.shown();
        if (startPage.menuWanted)
            startPage.placeRowMenu();
        if (startPage.selecting)
            startPage.furnishSelection();
    }
    Component.onDestruction: {
        startPage.model.revealRow.disconnect(startPage.reveal);
        startPage.model.pageHidden();
    }

    ListView {
        id: list

        objectName: "historyList"
        anchors.fill: parent
        topMargin: startPage.topPadding
        bottomMargin: startPage.bottomPadding + (startPage.model.selectionMode ? 94 : 0)
        leftMargin: startPage.leftPadding
        rightMargin: startPage.rightPadding
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        // No row is the list's current one: a list gives its current row the keyboard, which
        // would take it from the search field whenever rows come back after a search.
        currentIndex: -1
        keyNavigationEnabled: false
        // Where the list stood when it last moved, if that was its beginning. The header settles
        // its height afterwards (the rows come and the first day's heading takes back its space, a
        // notice comes or goes), which would leave a list at its top part-way down its header; a
        // list that has moved on since (its position is no longer that one) is left where it is.
        // The list rounds a position between its bounds to a whole pixel as it lays out again, and
        // its top is rarely on one (the header's texts have fractional heights): it may have done
        // so just before its origin moves, and a list within a pixel of that place has not moved.
        property real topContentY: NaN
        function noteTop() {
            list.topContentY = list.contentY <= list.originY - list.topMargin + 0.5 ? list.contentY : NaN;
        }
        onContentYChanged: list.noteTop()
        onOriginYChanged: {
            if (Math.abs(list.contentY - list.topContentY) < 1)
                list.contentY = list.originY - list.topMargin;
        }
        // The list takes its model and its rows once the history first has rows, and keeps them:
        // a list given a model ties itself to it by the names of its signals, which an empty
        // history has no use for. The model comes first: given before it, the rows would make the
        // list a model of its own, whose ties it would undo by their names, and whose first row
        // it would make its current one (which takes the keyboard from the search field).
        readonly property bool hasRows: !startPage.model.isEmpty
        onHasRowsChanged: list.furnishRows()
        function furnishRows() {
            if (!list.hasRows || list.delegate)
                return;
            const parts = startPage.furnishParts();
            list.model = startPage.model;
            list.delegate = parts.historyRow;
        }

        // The scroll bar and the clip come once the list is longer than the page, and stay: a
        // list that fits would never show the bar, and its content never reaches past its edges
        // (a clip costs each item below it as every frame is drawn). A list that shrinks, once it
        // was longer, moves its content back within the clip.
        readonly property bool scrolls: list.height > 0
                                        && list.contentHeight + list.topMargin + list.bottomMargin > list.height
        onScrollsChanged: list.furnishScrollBar()
        function furnishScrollBar() {
            if (!list.scrolls || list.ScrollBar.vertical)
                return;
            list.clip = true;
            list.ScrollBar.vertical = startPage.furnishParts().scrollBarComponent.createObject(list);
        }

        // The first day's heading brings 22 points of its own above it; the header gives them
        // back, so the first day starts 28 below "Verlauf", or 20 below a notice.
        header: Item {
            id: headerRoot

            // The server's banner above the hero, none while the app is blocked for a required
            // update; made while it shows, with 24 points below it.
            readonly property bool bannerWanted: startPage.banner !== null && startPage.banner.shown
                                                 && startPage.model.bannerShown
            property Item banner: null
            property real bannerHeight: 0
            // What the header makes as it is wanted: the banner and the storage warning while
            // they show, the search (once the history has content) and the statistics (once they
            // show), which stay.
            readonly property int wanted: (headerRoot.bannerWanted ? 1 : 0) | (startPage.model.hasContent ? 2 : 0)
                                          | (startPage.model.statsShown ? 4 : 0)
                                          | (startPage.model.storageNotice !== "" ? 8 : 0)
            property Item search: null
            property Item figures: null
            property Item storageNotice: null
            // Below the hero, each part at the foot of the one above it, placed by its own position
            // (a column and the slots it would need cost more than the parts): the lifetime
            // statistics (or an empty 36-point area), "Verlauf" and the search in their top 36
            // points, 28 above what follows, the storage warning with 20 points below it, the
            // privacy notice with 20 below it, and the empty history's text with 8 below it.
            readonly property real statsHeight: startPage.model.statsShown && headerRoot.figures
                                                ? headerRoot.figures.height + 18 + 28 : 36

            // The components of the header's parts, made when the first of them is wanted (see the
            // page's parts).
            property HeaderParts parts: null

            function furnishParts(): HeaderParts {
                if (!headerRoot.parts)
                    headerRoot.parts = headerPartsComponent.createObject(headerRoot);
                return headerRoot.parts;
            }

            function furnish() {
                if (headerRoot.bannerWanted && !headerRoot.banner) {
                    headerRoot.banner = headerRoot.furnishParts().bannerComponent.createObject(headerRoot);
                    headerRoot.bannerHeight = Qt.binding(() => headerRoot.banner ? headerRoot.banner.height : 0);
                } else if (!headerRoot.bannerWanted && headerRoot.banner) {
                    const banner = headerRoot.banner;
                    headerRoot.banner = null;
                    headerRoot.bannerHeight = 0;
                    banner.visible = false;
                    banner.parent = null;
                    banner.destroy();
                }
                if (startPage.model.hasContent && !headerRoot.search)
                    headerRoot.search = headerRoot.furnishParts().searchComponent.createObject(headerRoot);
                if (startPage.model.statsShown && !headerRoot.figures)
                    headerRoot.figures = headerRoot.furnishParts().statsComponent.createObject(headerRoot);
                const storageWanted = startPage.model.storageNotice !== "";
                if (storageWanted && !headerRoot.storageNotice) {
                    headerRoot.storageNotice = headerRoot.furnishParts().storageComponent.createObject(headerRoot);
                } else if (!storageWanted && headerRoot.storageNotice) {
                    const notice = headerRoot.storageNotice;
                    headerRoot.storageNotice = null;
                    notice.visible = false;
                    notice.parent = null;
                    notice.destroy();
                }
            }

            width: startPage.columnWidth
            height: startPage.model.isEmpty ? emptyText.y + emptyText.height + 8
                                            : emptyText.y - 22
            onWantedChanged: headerRoot.furnish()
            // As the page's (see there).
            Component.onCompleted: {
                if (headerRoot.wanted)
                    headerRoot.furnish();
            }

            Component {
                id: headerPartsComponent

                HeaderParts {
                    bannerComponent: Component {
                        Column {
                            objectName: "announcementBanner"
                            width: startPage.columnWidth
                            bottomPadding: 24

                            AnnouncementBannerView {
                                width: startPage.columnWidth
                                model: startPage.banner
                            }
                        }
                    }

                    // The lifetime statistics, made when they first show.
                    statsComponent: Component {
                        ZVFlowLayout {
                            objectName: "statsLine"
                            y: hero.y + hero.height + 18
                            width: headerRoot.width
                            visible: startPage.model.statsShown
                            spacing: 28
                            lineSpacing: 8

                            // The figures are made only while they show.
                            Repeater {
                                model: !startPage.model.statsShown ? [] : [
                                    {
                                        "icon": "zv-clock",
                                        "value": startPage.model.savedText,
                                        //: Startseite, Kennzahl unter der Kachel: steht nach der gesparten Zeit („18 Std. 17 Min. gespart“).
                                        "label": qsTr("gespart"),
                                        "help": ""
                                    },
                                    {
                                        "icon": "zv-document",
                                        "value": startPage.model.wordsText,
                                        "label": qsTr("Wörter"),
                                        "help": ""
                                    },
                                    {
                                        "icon": "zv-bolt",
                                        "value": startPage.model.wordsPerMinuteText,
                                        "label": qsTr("WPM"),
                                        "help": qsTr("Wörter pro Minute")
                                    }
                                ]

                                delegate: Row {
                                    id: figure

                                    required property var modelData

                                    spacing: 6
                                    ToolTip.visible: figure.modelData.help !== "" && figureHover.hovered
                                    ToolTip.text: figure.modelData.help

                                    HoverHandler {
                                        id: figureHover
                                    }

                                    ZVIconView {
                                        anchors.verticalCenter: parent.verticalCenter
                                        icon: figure.modelData.icon
                                        size: 15
                                        color: ZVEnv.palette.zvTextSecondary
                                    }

                                    // The value and its label share their first baseline.
                                    Item {
                                        anchors.verticalCenter: parent.verticalCenter
                                        implicitWidth: figureLabel.x + figureLabel.implicitWidth
                                        implicitHeight: Math.max(figureValue.implicitHeight, figureLabel.y
                                                                 + figureLabel.implicitHeight)

                                        ZVText {
                                            id: figureValue

                                            textStyle: ZVTextStyles.bodyMedium
                                            text: figure.modelData.value
                                            textFormat: Text.PlainText
                                        }

                                        ZVText {
                                            id: figureLabel

                                            x: figureValue.implicitWidth + 4
                                            y: figureValue.baselineOffset - figureLabel.baselineOffset
                                            textStyle: ZVTextStyles.caption
                                            text: figure.modelData.label
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // The search, made when the history first has content; it stays.
                    searchComponent: Component {
                        ZVSearchField {
                            x: headerRoot.width - width
                            y: hero.y + hero.height + headerRoot.statsHeight
                            objectName: "historySearch"
                            visible: startPage.model.hasContent
                            fixedWidth: 280
                            fieldHeight: 36
                            placeholder: qsTr("Diktate durchsuchen")
                            text: startPage.model.searchText
                            onTextChanged: {
                                if (text !== startPage.model.searchText)
                                    startPage.model.searchText = text;
                            }
                        }
                    }

                    // The storage warning, made while there is one.
                    storageComponent: Component {
                        ZVNotice {
                            objectName: "storageNotice"
                            y: hero.y + hero.height + headerRoot.statsHeight + 36 + 28
                            width: headerRoot.width
                            tone: ZVNotice.Warning
                            text: startPage.model.storageNotice
                            dismissible: true
                            onDismissClicked: startPage.model.dismissStorageNotice()
                        }
                    }
                }
            }

            HeroSection {
                id: hero

                objectName: "hero"
                y: headerRoot.bannerHeight
                width: headerRoot.width
                model: startPage.hero
                shortcuts: startPage.shortcuts
            }

            // Centred in the top 36 points of its place, as a centre anchor sets it (an odd height
            // half a point lower).
            ZVPlainLabel {
                y: hero.y + hero.height + headerRoot.statsHeight + 18
                   - (Math.trunc(height) % 2 ? (height + 1) / 2 : height / 2)
                textStyle: ZVTextStyles.heading
                text: qsTr("Verlauf")
            }

            ZVNotice {
                id: privacyNotice

                objectName: "privacyNotice"
                visible: startPage.model.privacyNoticeShown
                y: hero.y + hero.height + headerRoot.statsHeight + 36 + 28
                   + (headerRoot.storageNotice ? headerRoot.storageNotice.height + 20 : 0)
                width: headerRoot.width
                tone: ZVNotice.Info
                markdown: startPage.model.privacyMarkdown
                dismissible: true
                onDismissClicked: startPage.model.dismissPrivacyNotice()
                onLink: name => startPage.model.privacyLink(name)
            }

            // An empty history says so below the header, where its first day would start.
            // The key name stands out in semibold in the primary colour.
            ZVMarkdownLabel {
                id: emptyText

                objectName: "historyEmpty"
                visible: startPage.model.isEmpty
                x: 12
                y: privacyNotice.y + (startPage.model.privacyNoticeShown ? privacyNotice.height + 20 : 0)
                width: Math.min(520, headerRoot.width - 12)
                textStyle: ZVTextStyles.body.withColor("zvTextSecondary")
                lineHeight: emptyText.textStyle.fixedLineHeight
                markdown: startPage.model.emptyMarkdown
                weight: ZVTextStyles.Light
                strongWeight: ZVTextStyles.Semibold
                strongColorName: "zvTextPrimary"
            }
        }

        section.property: "day"
        section.delegate: Item {
            id: heading

            required property string section

            width: startPage.columnWidth
            height: dayRow.height + 6 + 22

            Row {
                id: dayRow

                objectName: "day-" + heading.section
                y: 22
                spacing: 10

                ZVText {
                    textStyle: ZVTextStyles.bodyStrong.withSize(14.5)
                    text: startPage.model.dayName(heading.section)
                    textFormat: Text.PlainText
                }

                ZVText {
                    textStyle: ZVTextStyles.caption.withSize(14)
                    text: startPage.model.dayMeta(heading.section)
                    textFormat: Text.PlainText
                }
            }
        }

        // Rows are pooled and handed new data as the list scrolls; a row draws a dictation itself
        // and only builds its hover actions while the pointer is over it.
        reuseItems: true

        // "Mehr laden", while there is more to load.
        footer: startPage.parts && startPage.model.canLoadMore && !startPage.model.isEmpty
                ? startPage.parts.loadMoreFooter : null
    }

    Component {
        id: partsComponent

        PageParts {
            loadMoreFooter: Component {
                Item {
                    width: startPage.columnWidth
                    height: 30 + 28

                    ZVButton {
                        objectName: "loadMore"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 28
                        size: ZVButtonStyle.Sm
                        busy: startPage.model.loadingMore
                        enabled: !startPage.model.loadingMore
                        text: qsTr("Mehr laden")
                        onClicked: startPage.model.loadMore()
                    }
                }
            }

            // The list's rows, handed to it after its model (see furnishRows).
            historyRow: Component {
                HistoryRow {
                    id: entry

                    required rowData

                    width: startPage.columnWidth
                    page: startPage.model
                    selectionMode: startPage.model.selectionMode
                    onMenuAnchor: button => {
                        startPage.menuButton = button;
                        startPage.menuButtonRow = entry.entryID;
                        startPage.menuCorner = button.mapToItem(list.contentItem, button.width, button.height);
                    }
                }
            }

            scrollBarComponent: Component {
                ScrollBar {
                }
            }

            // The row menu over the list: a click beside it closes it.
            rowMenuComponent: Component {
                MouseArea {
                    anchors.fill: parent
                    z: 1
                    objectName: "menuCatcher"
                    onClicked: startPage.model.closeMenu()

                    Rectangle {
                        id: menu

                        objectName: "rowMenu"
                        // Under the button's trailing edge; it moves with the list.
                        readonly property point origin: startPage.model.menuOrigin(
                                                            startPage.menuCorner.x - list.contentX,
                                                            startPage.menuCorner.y - list.contentY)

                        x: menu.origin.x
                        y: menu.origin.y
                        width: 232
                        height: menuColumn.height + 8
                        radius: 12
                        color: Qt.rgba(ZVEnv.palette.zvAppBackground.r, ZVEnv.palette.zvAppBackground.g,
                                       ZVEnv.palette.zvAppBackground.b, 0.96)
                        border.color: ZVEnv.palette.zvGlassRing

                        MouseArea {
                            anchors.fill: parent
                        }

                        Column {
                            id: menuColumn

                            x: 4
                            y: 4
                            width: parent.width - 8

                            Repeater {
                                model: [
                                    {
                                        "key": "undo",
                                        "icon": "zv-undo",
                                        "title": qsTr("Verfeinern rückgängig"),
                                        "shown": startPage.model.menuOffersUndo,
                                        "disabled": false
                                    },
                                    {
                                        "key": "retry",
                                        "icon": "zv-refresh",
                                        "title": qsTr("Verfeinern anwenden"),
                                        "shown": !startPage.model.menuOffersUndo,
                                        "disabled": startPage.model.menuRetryDisabled
                                    },
                                    {
                                        "key": "export",
                                        "icon": "zv-export",
                                        "title": qsTr("Audio exportieren"),
                                        "shown": startPage.model.menuOffersExport,
                                        "disabled": false
                                    }
                                ]

                                delegate: ZVPlainButton {
                                    id: entryButton

                                    required property var modelData

                                    objectName: "menu-" + entryButton.modelData.key
                                    visible: entryButton.modelData.shown
                                    enabled: !entryButton.modelData.disabled
                                    width: menuColumn.width
                                    height: visible ? entryLabel.height + 16 : 0
                                    onClicked: {
                                        if (entryButton.modelData.key === "undo")
                                            startPage.model.revertRefinement();
                                        else if (entryButton.modelData.key === "retry")
                                            startPage.model.retryRefinement();
                                        else
                                            startPage.model.exportMenuRow();
                                    }

                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 8
                                        color: entryButton.hovered && entryButton.enabled
                                               ? Qt.rgba(ZVEnv.palette.zvInkWash.r, ZVEnv.palette.zvInkWash.g,
                                                         ZVEnv.palette.zvInkWash.b, 0.06)
                                               : "transparent"
                                    }

                                    Row {
                                        x: 8
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 10

                                        ZVIconView {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: 18
                                            icon: entryButton.modelData.icon
                                            size: 15
                                            color: ZVEnv.palette.zvTextSecondary
                                        }

                                        ZVText {
                                            id: entryLabel

                                            textStyle: ZVTextStyles.body
                                            text: entryButton.modelData.title
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The bulk delete at the bottom-trailing corner, over the list and its menu.
            bulkDeleteComponent: Component {
                ZVButton {
                    id: bulkDelete

                    objectName: "bulkDelete"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.rightMargin: 56
                    anchors.bottomMargin: 32
                    z: 2
                    // Comes and goes with the selection mode, fading and growing from 0.9; made as it
                    // starts to show, so it comes from clear and small as before.
                    opacity: 0
                    scale: 0.9
                    visible: opacity > 0
                    enabled: startPage.model.selectionMode
                    text: startPage.model.bulkDeleteLabel
                    leadingIcon: "zv-trash"
                    leadingIconSize: 15
                    labelSpacing: 8
                    Component.onCompleted: {
                        bulkDelete.opacity = Qt.binding(() => startPage.model.selectionMode ? 1 : 0);
                        bulkDelete.scale = Qt.binding(() => startPage.model.selectionMode ? 1 : 0.9);
                    }

                    Behavior on opacity {
                        NumberAnimation {
                            duration: 300
                            easing.type: Easing.OutQuad
                        }
                    }

                    Behavior on scale {
                        NumberAnimation {
                            duration: 300
                            easing.type: Easing.OutBack
                            easing.overshoot: 0.6
                        }
                    }
                    onClicked: startPage.model.requestBulkDelete()
                }
            }

            // Escape, as the standard cancel key: a sequence given by its name is parsed against every
            // key's translated name each time it is made. It acts only in the selection mode.
            escapeComponent: Component {
                Shortcut {
                    sequence: StandardKey.Cancel
                    enabled: startPage.model.escapeActive
                    onActivated: startPage.model.escape()
                }
            }
        }
    }
}
