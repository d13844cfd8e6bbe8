// The settings-page scaffolding, the drop-down chooser, the flow layout and the default marker as
// QML items in an offscreen window: their geometry and what they show and report.

#include "ControlScene.h"
#include "app/Application.h"
#include "components/ConfirmModalModel.h"
#include "components/GlossaryRows.h"
#include "components/SettingMarks.h"
#include "components/SettingsRowItem.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_PageControlsTest {

class PageControls : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    }
    void TearDown() override {
        root.reset();
        app->stop();
    }

    QQuickWindow* scene(const QString& body, int width = 1200) {
        auto* window = showControlWindow(
            app->qmlEngine(), root,
            QStringLiteral("id: sceneRoot; width: %1; height: 900\nproperty SettingMarks marks\n"
                           "property ConfirmModalModel confirm")
                .arg(width),
            body,
            {{QStringLiteral("marks"), QVariant::fromValue(static_cast<QObject*>(&app->settingMarks()))},
             {QStringLiteral("confirm"), QVariant::fromValue(static_cast<QObject*>(&app->confirmModal()))}});
        if (!window)
            return nullptr;
        settleLayout();
        return window;
    }
    void settleLayout() {
        scheduler().settle();
        QCoreApplication::processEvents();
        if (auto* window = qobject_cast<QQuickWindow*>(root.get()))
            window->grabWindow(); // runs the polish of every item
    }
    QQuickItem* item(const char* name) const {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    double number(const char* name, const char* property) const {
        QObject* o = item(name);
        return o ? o->property(property).toDouble() : -1;
    }

    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
};

} // namespace detail_PageControlsTest

using detail_PageControlsTest::PageControls;

TEST_F(PageControls, APageKeepsItsColumnAt760FlushLeftUnderAFullWidthTitle) {
    for (const int width : {1000, 500}) {
        ASSERT_TRUE(scene(QStringLiteral(R"(
        SettingsPage { objectName: "page"; anchors.fill: parent; title: "Audio"
            SettingsGroup { objectName: "first"; title: "Wiedergabe"
                SettingsLabelRow { objectName: "row"; width: parent.width
                    label: Text { text: "Startton" }
                    SettingsPopupButton { objectName: "short"; label: "Glas" } } }
            SettingsGroup { objectName: "second"
                SettingsPopupButton { objectName: "long"
                    label: "Eine sehr lange Beschriftung, die nicht abgeschnitten wird" } } })"),
                          width));
        EXPECT_EQ(number("pageTitle", "width"), number("page", "availableWidth")) << width;
        EXPECT_EQ(number("pageColumn", "width"), width == 1000 ? 760 : number("page", "availableWidth"));
        EXPECT_EQ(item("pageColumn")->mapToItem(item("page"), QPointF()).x(), 0);
        // Consecutive children 32 apart; the group's heading 8 above its content.
        EXPECT_EQ(number("second", "y") - (number("first", "y") + number("first", "height")), 32);
        QQuickItem* heading = item("first")->childItems().value(0);
        ASSERT_TRUE(heading);
        EXPECT_EQ(item("row")->mapToItem(item("first"), QPointF()).y(), heading->height() + 8);
        // A group without a title shows no heading.
        EXPECT_FALSE(item("second")->childItems().value(0)->isVisible());
        // Rows are at least 48 high; the popup button 180 wide at least, growing to fit its label.
        EXPECT_EQ(number("row", "height"), 48);
        EXPECT_EQ(number("short", "width"), 180);
        EXPECT_EQ(number("short", "height"), 32);
        EXPECT_GT(number("long", "width"), 300);
    }
}

TEST_F(PageControls, TheMenuPickerKeepsItsWidthAndReportsOnlyChanges) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    property var picks: []
    ZVMenuPicker { objectName: "menu"; selection: 1
        rows: [{ "option": 1, "label": "Kurz" }, { "divider": true },
               { "option": 2, "label": "Eine deutlich längere Wahl" }, { "hinweis": "Nur ein Hinweis" }]
        onPicked: value => sceneRoot.picks = sceneRoot.picks.concat([value]) }
    ZVMenuPicker { objectName: "capped"; y: 100; selection: "x"
        rows: [{ "option": "x", "label": "Ein Eintrag, der viel breiter ist als die Grenze der Spalte im Menü" }] })")));
    QQuickItem* menu = item("menu");
    const double width = menu->width();
    EXPECT_GE(width, 180);
    menu->setProperty("selection", 2);
    settleLayout();
    EXPECT_EQ(menu->width(), width) << "the widest option label is reserved";
    EXPECT_EQ(menu->property("selectedLabel").toString(), QStringLiteral("Eine deutlich längere Wahl"));
    menu->setProperty("selection", 9);
    settleLayout();
    EXPECT_EQ(menu->width(), width);
    EXPECT_TRUE(menu->property("selectedLabel").toString().isEmpty());

    // Picking: the selected value writes nothing, another is reported; either way it closes.
    menu->setProperty("selection", 1);
    menu->setProperty("open", true);
    QMetaObject::invokeMethod(menu, "pick", Q_ARG(QVariant, 0));
    EXPECT_FALSE(menu->property("open").toBool());
    menu->setProperty("open", true);
    QMetaObject::invokeMethod(menu, "pick", Q_ARG(QVariant, 2));
    EXPECT_FALSE(menu->property("open").toBool());
    QMetaObject::invokeMethod(menu, "pick", Q_ARG(QVariant, 3));
    EXPECT_EQ(root->property("picks").toList(), QVariantList{2});

    // A label longer than the cap is cut at the end.
    QQuickItem* capped = item("capped");
    QQuickItem* label = capped->findChild<QQuickItem*>(QStringLiteral("menuLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->width(), 280);
    EXPECT_TRUE(label->property("truncated").toBool());
}

// The device list arrives after the picker is made (it is read on a worker thread): the rows
// that come later are options like the first, with their labels; the list is as wide as its
// widest label on one line.
TEST_F(PageControls, TheMenuPickerListsRowsThatArriveAfterItWasMade) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    ZVMenuPicker { objectName: "menu"; selection: ""
        rows: [{ "option": "", "label": "Systemstandard" }] })")));
    QQuickItem* menu = item("menu");
    menu->setProperty("rows",
                      QVariantList{QVariantMap{{QStringLiteral("option"), QString()},
                                               {QStringLiteral("label"), QStringLiteral("Systemstandard")}},
                                   QVariantMap{{QStringLiteral("divider"), true}},
                                   QVariantMap{{QStringLiteral("option"), QStringLiteral("mic")},
                                               {QStringLiteral("label"), QStringLiteral("Headset")}}});
    menu->setProperty("open", true);
    settleLayout();
    // The popover's list lives in the window's overlay, outside the picker's own items.
    const auto find = [&](const QString& name) {
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == name)
                found = at;
            for (QQuickItem* child : at->childItems())
                if (!found)
                    walk(child);
        };
        walk(menu->window()->contentItem());
        return found;
    };
    QQuickItem* option = find(QStringLiteral("menuOption2"));
    ASSERT_TRUE(option);
    EXPECT_TRUE(option->isVisible());
    EXPECT_GT(option->height(), 20);
    QStringList texts;
    for (QQuickItem* child : option->findChildren<QQuickItem*>())
        if (child->property("text").isValid())
            texts << child->property("text").toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Headset"))) << texts.join(u'|').toStdString();
    QQuickItem* divider = find(QStringLiteral("menuOption1"));
    ASSERT_TRUE(divider);
    EXPECT_FALSE(divider->isVisible());
    QQuickItem* list = find(QStringLiteral("menuList"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->width(), 200) << "short labels: the least width";

    // A label wider than the list's least width is shown in full, on one line.
    const QString longLabel = QStringLiteral("Ein Mikrofon mit einem sehr langen Namen des Systems");
    menu->setProperty("open", false);
    menu->setProperty("rows", QVariantList{QVariantMap{{QStringLiteral("option"), QString()},
                                                       {QStringLiteral("label"), longLabel}}});
    menu->setProperty("open", true);
    settleLayout();
    QQuickItem* longOption = find(QStringLiteral("menuOption0"));
    ASSERT_TRUE(longOption);
    QQuickItem* label = nullptr;
    for (QQuickItem* child : longOption->findChildren<QQuickItem*>())
        if (child->property("text").toString() == longLabel)
            label = child;
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("lineCount").toInt(), 1);
    EXPECT_GT(find(QStringLiteral("menuList"))->width(), label->width() + 60);
}

TEST_F(PageControls, TheFlowLayoutWrapsItsChildren) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    ZVFlowLayout { objectName: "flow"; width: 135; spacing: 8; lineSpacing: 6
        Rectangle { objectName: "c1"; implicitWidth: 40; implicitHeight: 20 }
        Rectangle { objectName: "c2"; implicitWidth: 40; implicitHeight: 10 }
        Rectangle { objectName: "c3"; implicitWidth: 40; implicitHeight: 20 } })")));
    EXPECT_EQ(number("c2", "x"), 48);
    EXPECT_EQ(number("c3", "x"), 0);
    EXPECT_EQ(number("c3", "y"), 26);
    EXPECT_EQ(number("flow", "implicitHeight"), 46);
    EXPECT_EQ(number("flow", "implicitWidth"), 136);
    item("flow")->setWidth(136);
    settleLayout();
    EXPECT_EQ(number("c3", "x"), 96);
    EXPECT_EQ(number("flow", "implicitHeight"), 20);
}

TEST_F(PageControls, TheDefaultMarkerShowsDeviationsToTestersOnly) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    ZVDefaultMarker { objectName: "bySetting"; marks: sceneRoot.marks; setting: "dictationStartSound" }
    ZVDefaultMarker { objectName: "forcedOff"; marks: sceneRoot.marks; setting: "dictationStartSound"; deviates: false }
    ZVDefaultMarker { objectName: "forcedOn"; marks: sceneRoot.marks; setting: "primaryShortcut"; deviates: true }
    ZVDefaultMarker { objectName: "nothing"; marks: sceneRoot.marks }
    ZVSettingsRow { objectName: "row"; width: 600; title: "Töne"; marks: sceneRoot.marks; setting: "dictationStartSound"
        ZVToggle {} })")));
    SettingsStore& settings = app->settings();
    const auto shown = [&](const char* name) { return item(name)->property("shown").toBool(); };
    const bool initial = settings.dictationStartSound();
    settings.setDictationStartSound(!initial);
    // The tester interface is off: nothing anywhere, and the settings row's title is the title
    // alone.
    auto* row = qobject_cast<ZVSettingsRow*>(item("row"));
    ASSERT_TRUE(row && row->titleItem());
    const auto rowMarker = [&] {
        for (QQuickItem* child : row->childItems())
            if (child->property("shown").isValid())
                return child;
        return static_cast<QQuickItem*>(nullptr);
    };
    ASSERT_TRUE(rowMarker());
    EXPECT_FALSE(shown("bySetting"));
    EXPECT_FALSE(shown("forcedOn"));
    EXPECT_FALSE(rowMarker()->property("shown").toBool());
    const double rowAlone = number("row", "implicitWidth");

    settings.setTesterUIActive(true);
    EXPECT_TRUE(shown("bySetting"));
    EXPECT_FALSE(shown("forcedOff"));
    EXPECT_TRUE(shown("forcedOn"));
    EXPECT_FALSE(shown("nothing"));
    EXPECT_EQ(number("bySetting", "implicitWidth"), 6);
    // The row's marker follows its title, 8 apart, centred on the title's line.
    settleLayout();
    QQuickItem* title = row->titleItem();
    EXPECT_TRUE(rowMarker()->property("shown").toBool());
    EXPECT_EQ(number("row", "implicitWidth"), rowAlone + 8 + 6);
    EXPECT_DOUBLE_EQ(rowMarker()->x(), title->x() + title->implicitWidth() + 8);
    EXPECT_DOUBLE_EQ(rowMarker()->y() + 3, title->y() + title->implicitHeight() / 2);
    // Back at its default the marker goes at once.
    settings.setDictationStartSound(initial);
    EXPECT_FALSE(shown("bySetting"));
    EXPECT_EQ(app->settingMarks().title(QStringLiteral("dictationStartSound")),
              QStringLiteral("Töne bei Start und Ende"));
}

TEST_F(PageControls, TheConfirmModalShowsTheRequestAndDismissesOnlyIt) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    ZVConfirmModal { objectName: "modal"; confirm: sceneRoot.confirm })")));
    ConfirmCenter& center = app->confirmCenter();
    QQuickItem* modal = item("modal");
    EXPECT_FALSE(modal->isVisible());

    // One destructive action: cancel, then the danger-filled action, side by side at the trailing
    // edge of a 420-wide card.
    int deleted = 0;
    ConfirmRequest one;
    one.title = QStringLiteral("Verlauf löschen?");
    one.message = QStringLiteral("Alle Diktate werden entfernt.");
    one.cancelLabel = QStringLiteral("Abbrechen");
    one.actions.push_back(
        {QUuid::createUuid(), QStringLiteral("Löschen"), ConfirmRequest::Action::Role::destructive, [&] {
             ++deleted;
             // A follow-up raised by the handler stays after the dismissal.
             ConfirmRequest followUp;
             followUp.title = QStringLiteral("Auch die Aufnahmen?");
             followUp.cancelLabel = QStringLiteral("Behalten");
             center.raise(followUp);
         }});
    center.raise(one);
    settleLayout();
    EXPECT_TRUE(modal->isVisible());
    EXPECT_EQ(modal->property("cardWidth").toDouble(), 420);
    QQuickItem* row = item("confirmRow");
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->isVisible());
    QList<QQuickItem*> buttons;
    for (QQuickItem* child : row->childItems())
        if (child->objectName().startsWith(QLatin1String("confirm")))
            buttons << child;
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->objectName(), QStringLiteral("confirmCancel"));
    EXPECT_EQ(buttons[1]->property("variant").toInt(), 5) << "danger filled";
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_EQ(row->x() + row->width(), item("confirmActions")->width());
    QMetaObject::invokeMethod(buttons[1], "clicked");
    EXPECT_EQ(deleted, 1);
    ASSERT_TRUE(center.request());
    EXPECT_EQ(center.request()->title, QStringLiteral("Auch die Aufnahmen?"));
    settleLayout();
    EXPECT_FALSE(app->confirmModal().sideBySide()) << "no action: a column with cancel alone";

    // Escape or the backdrop clears the follow-up without any handler.
    QMetaObject::invokeMethod(modal, "dismissed");
    EXPECT_FALSE(center.request());
    EXPECT_FALSE(modal->isVisible());

    // Two actions: a column, actions first, cancel last.
    ConfirmRequest two;
    two.cancelLabel = QStringLiteral("Abbrechen");
    two.actions.push_back({QUuid::createUuid(), QStringLiteral("Nur diesen"), {}, [] {}});
    two.actions.push_back({QUuid::createUuid(), QStringLiteral("Alle"), {}, [] {}});
    center.raise(two);
    settleLayout();
    QQuickItem* column = item("confirmColumn");
    ASSERT_TRUE(column && column->isVisible());
    QStringList labels;
    for (QQuickItem* child : column->childItems())
        for (QQuickItem* button : child->childItems())
            labels << button->property("text").toString();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Nur diesen"), QStringLiteral("Alle"),
                                   QStringLiteral("Abbrechen")}));
}

TEST_F(PageControls, TheWordEditorsReportTheirListsThroughTheirCallers) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    property var words: ["äh", "also"]
    property var triggers: ["hallo", "servus"]
    WordChipEditor { objectName: "chips"; width: 400; words: sceneRoot.words
        onEdited: list => sceneRoot.words = list }
    WeckwortButton { objectName: "wake"; y: 300; triggers: sceneRoot.triggers
        onEdited: list => sceneRoot.triggers = list }
    ZVText { objectName: "secondary"; color: ZVEnv.palette.zvTextSecondary })")));
    QQuickItem* chips = item("chips");
    chips->setProperty("draft", QStringLiteral(" Äh "));
    QMetaObject::invokeMethod(chips, "add");
    EXPECT_EQ(root->property("words").toStringList(),
              (QStringList{QStringLiteral("äh"), QStringLiteral("also")}));
    EXPECT_TRUE(chips->property("draft").toString().isEmpty()) << "a duplicate just clears the field";
    chips->setProperty("draft", QStringLiteral("Halt"));
    QMetaObject::invokeMethod(chips, "add");
    settleLayout();
    EXPECT_EQ(root->property("words").toStringList().last(), QStringLiteral("halt"));
    QQuickItem* chip = nullptr;
    for (QQuickItem* child : root->findChild<QQuickItem*>(QStringLiteral("wordChips"))->childItems())
        if (child->objectName() == QLatin1String("word-also"))
            chip = child;
    ASSERT_TRUE(chip);
    QMetaObject::invokeMethod(chip, "removeClicked");
    EXPECT_EQ(root->property("words").toStringList(),
              (QStringList{QStringLiteral("äh"), QStringLiteral("halt")}));

    QQuickItem* wake = item("wake");
    EXPECT_EQ(wake->property("text").toString(), QStringLiteral("Weckwort: hallo"));
    // The microphone before the text, 16 pt in the secondary text colour, 8 pt from it.
    settleLayout();
    QQuickItem* mic = nullptr;
    QQuickItem* label = nullptr;
    for (QQuickItem* child : wake->findChildren<QQuickItem*>()) {
        if (child->isVisible() && child->property("icon").toString() == QLatin1String("zv-mic"))
            mic = child;
        if (child->property("text").toString() == QLatin1String("Weckwort: hallo") && child != wake)
            label = child;
    }
    ASSERT_TRUE(mic && label);
    EXPECT_EQ(mic->width(), 16);
    EXPECT_EQ(mic->property("color").value<QColor>(), item("secondary")->property("color").value<QColor>());
    EXPECT_EQ(mic->parentItem(), label->parentItem());
    EXPECT_EQ(label->x() - (mic->x() + mic->width()), 8);
    wake->setProperty("showEditor", true);
    wake->setProperty("draft", QStringLiteral("Komma"));
    QMetaObject::invokeMethod(wake, "commit");
    EXPECT_TRUE(wake->property("showConflictHint").toBool());
    EXPECT_TRUE(wake->property("showEditor").toBool());
    // Closing with a command saves nothing and shows no hint.
    wake->setProperty("showEditor", false);
    EXPECT_EQ(root->property("triggers").toStringList().size(), 2);
    wake->setProperty("showEditor", true);
    wake->setProperty("draft", QStringLiteral(" Hey Voice\n"));
    QMetaObject::invokeMethod(wake, "commit");
    EXPECT_FALSE(wake->property("showEditor").toBool());
    EXPECT_EQ(root->property("triggers").toStringList(), QStringList{QStringLiteral("hey voice")});
    EXPECT_EQ(wake->property("text").toString(), QStringLiteral("Weckwort: hey voice"));
    root->setProperty("triggers", QStringList{});
    EXPECT_EQ(wake->property("text").toString(), QStringLiteral("Weckwort festlegen"));
}

TEST_F(PageControls, TheGlossaryBalancesItsColumnsAndItsRailFollowsTheScroll) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    Flickable { id: scroll; objectName: "scroll"; width: 700; height: 300; contentHeight: glossaryView.height; clip: true
        ZVGlossary { id: glossaryView; objectName: "glossary"; width: 700; height: implicitHeight; columns: 2
            entries: ["Über", "Azur", "apfel", "Äpfel", "ßeta", "9 Leben", "   ", "Éclair", "mango"].map(w => ({ "word": w }))
            row: ZVWordRow { required property var modelData; width: parent ? parent.width : 0; word: modelData.word } } }
    ZVGlossaryIndexRail { objectName: "rail"; width: 700; height: 300; flickable: scroll; glossary: glossaryView })")));
    const auto lettersIn = [&](const char* column) {
        QStringList letters;
        for (QQuickItem* child : item(column)->childItems())
            if (child->objectName().startsWith(QLatin1String("glossaryGroup-")))
                letters << child->objectName().mid(14);
        return letters;
    };
    EXPECT_EQ(lettersIn("glossaryColumn1"),
              (QStringList{QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("M")}));
    EXPECT_EQ(lettersIn("glossaryColumn2"), (QStringList{QStringLiteral("U"), QStringLiteral("#")}));
    EXPECT_EQ(number("glossary", "height"), 420);
    EXPECT_EQ(number("glossaryColumn1", "width"), number("glossaryColumn2", "width"));

    auto* rail = item("rail")->property("model").value<QObject*>();
    ASSERT_TRUE(rail);
    settleLayout();
    EXPECT_TRUE(rail->property("shown").toBool());
    EXPECT_EQ(rail->property("railLetters").toStringList().size(), 27);
    EXPECT_EQ(rail->property("current").toString(), QStringLiteral("A"));
    // A click on "#" pins it although the page cannot scroll it to the top.
    QMetaObject::invokeMethod(item("rail"), "select", Q_ARG(QString, QStringLiteral("#")));
    settleLayout();
    EXPECT_EQ(rail->property("current").toString(), QStringLiteral("#"));
    EXPECT_EQ(number("scroll", "contentY"), 36)
        << "the \"#\" block, below \"U\" in the second column, at the top";
}

// Entries added or removed without changing the grid's height (it is never lower than the rail)
// still reach the rail: the letters it offers and the one it marks.
TEST_F(PageControls, TheGlossaryRailFollowsEntriesThatLeaveTheGridsHeightAlone) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    Flickable { id: scroll; objectName: "scroll"; width: 700; height: 600; contentHeight: glossaryView.height; clip: true
        ZVGlossary { id: glossaryView; objectName: "glossary"; width: 700; columns: 2
            visible: entries.length > 0; height: visible ? implicitHeight : 0
            row: ZVWordRow { required property var modelData; width: parent ? parent.width : 0; word: modelData.word } } }
    ZVGlossaryIndexRail { objectName: "rail"; width: 700; height: 600; flickable: scroll; glossary: glossaryView })")));
    auto* rail = item("rail")->property("model").value<QObject*>();
    ASSERT_TRUE(rail);
    const struct {
        QStringList words;
        QStringList available;
        QString current;
    } steps[] = {
        {{QStringLiteral("mango")}, {QStringLiteral("M")}, QStringLiteral("M")},
        {{QStringLiteral("mango"), QStringLiteral("Apfel"), QStringLiteral("Zebra")},
         {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("Z")},
         QStringLiteral("A")},
        {{QStringLiteral("Zebra")}, {QStringLiteral("Z")}, QStringLiteral("Z")},
    };
    for (const auto& step : steps) {
        QVariantList entries;
        for (const QString& word : step.words)
            entries << QVariantMap{{QStringLiteral("word"), word}};
        item("glossary")->setProperty("entries", entries);
        settleLayout();
        EXPECT_TRUE(rail->property("shown").toBool()) << step.words.join(u',').toStdString();
        EXPECT_EQ(rail->property("available").toStringList(), step.available)
            << step.words.join(u',').toStdString();
        EXPECT_EQ(rail->property("current").toString(), step.current) << step.words.join(u',').toStdString();
    }
}

} // namespace zv::test

namespace zv::test {

TEST_F(PageControls, TheGlossaryMakesOnlyTheRowsNearTheVisibleAreaAndReusesThem) {
    ASSERT_TRUE(scene(QStringLiteral(R"(
    Flickable { id: scroll; objectName: "scroll"; width: 700; height: 300; contentHeight: glossaryView.height; clip: true
        ZVGlossary { id: glossaryView; objectName: "glossary"; width: 700; height: implicitHeight; columns: 1
            entries: Array.from({ length: 400 }, (_, i) => ({ "word": "a" + String(i).padStart(3, "0") }))
            row: ZVWordRow { required property var modelData; objectName: "row-" + modelData.word
                             width: parent ? parent.width : 0; word: modelData.word } } })")));
    const auto find = [](auto&& self, QQuickItem* in, const QString& name) -> QQuickItem* {
        if (in->objectName() == name)
            return in;
        for (QQuickItem* child : in->childItems())
            if (QQuickItem* found = self(self, child, name))
                return found;
        return nullptr;
    };
    QQuickItem* group = find(find, item("glossary"), QStringLiteral("glossaryGroup-A"));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->height(), 400 * 36) << "the group is as tall as all its rows";
    const auto madeRows = [&] {
        int made = 0;
        for (QQuickItem* child : group->childItems())
            made += child->property("madeRows").toInt();
        return made;
    };
    const auto shownWords = [&] {
        QStringList words;
        for (QQuickItem* rows : group->childItems())
            for (QQuickItem* row : rows->childItems())
                if (row->isVisible())
                    words << row->objectName();
        words.sort();
        return words;
    };
    EXPECT_LE(madeRows(), 12) << "300 high: 9 rows and one beyond";
    EXPECT_TRUE(shownWords().contains(QStringLiteral("row-a000")));

    item("scroll")->setProperty("contentY", 200 * 36 + 10);
    settleLayout();
    EXPECT_LE(madeRows(), 13);
    const QStringList shown = shownWords();
    EXPECT_TRUE(shown.contains(QStringLiteral("row-a200")));
    EXPECT_TRUE(shown.contains(QStringLiteral("row-a207")));
    EXPECT_FALSE(shown.contains(QStringLiteral("row-a000")));
    QQuickItem* row = find(find, group, QStringLiteral("row-a200"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->mapToItem(group, QPointF()).y(), 200 * 36);

    // Fewer entries: rows past the end go, the others show their new entry.
    group->childItems().first()->setProperty(
        "entries", QVariantList{QVariantMap{{QStringLiteral("word"), QStringLiteral("kurz")}}});
    settleLayout();
    EXPECT_EQ(group->height(), 36);
}

TEST_F(PageControls, TheGlossaryHandsRowsThatScrolledOutToTheGroupThatScrollsIn) {
    // 26 letters of 30 words each, one column: a jump from "A" to "M" shows only "M" rows.
    ASSERT_TRUE(scene(QStringLiteral(R"(
    Flickable { id: scroll; objectName: "scroll"; width: 700; height: 300; contentHeight: glossaryView.height; clip: true
        ZVGlossary { id: glossaryView; objectName: "glossary"; width: 700; height: implicitHeight; columns: 1
            entries: Array.from({ length: 26 * 30 }, (_, i) => ({
                "word": String.fromCharCode(97 + Math.floor(i / 30)) + String(i % 30).padStart(2, "0") }))
            row: ZVWordRow { required property var modelData; objectName: "row-" + modelData.word
                             width: parent ? parent.width : 0; word: modelData.word } } })")));
    const auto rows = [](auto&& self, QQuickItem* in, QList<QQuickItem*>& out) -> void {
        if (in->objectName().startsWith(QLatin1String("row-")))
            out << in;
        for (QQuickItem* child : in->childItems())
            self(self, child, out);
    };
    const auto allRows = [&] {
        QList<QQuickItem*> out;
        rows(rows, item("glossary"), out);
        return out;
    };
    const qsizetype madeAtTop = allRows().size();
    EXPECT_GT(madeAtTop, 0);

    QQuickItem* glossary = item("glossary");
    QVariant block;
    QMetaObject::invokeMethod(glossary, "block", Q_RETURN_ARG(QVariant, block),
                              Q_ARG(QVariant, QStringLiteral("M")));
    auto* groupM = qvariant_cast<QQuickItem*>(block);
    ASSERT_TRUE(groupM);
    item("scroll")->setProperty("contentY", groupM->mapToItem(glossary, QPointF()).y() + 5 * 36);
    settleLayout();

    const QList<QQuickItem*> after = allRows();
    EXPECT_LE(after.size(), madeAtTop + 2) << "the rows of \"A\" moved to \"M\" instead of new ones";
    QStringList shown;
    for (QQuickItem* row : after) {
        if (!row->isVisible())
            continue;
        shown << row->objectName();
        EXPECT_TRUE(row->objectName().startsWith(QLatin1String("row-m")) ||
                    row->objectName().startsWith(QLatin1String("row-l")) ||
                    row->objectName().startsWith(QLatin1String("row-n")))
            << qPrintable(row->objectName());
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("row-m05")));
    // Each row sits at its own entry's place in its new group.
    for (QQuickItem* row : after) {
        if (row->isVisible() && row->objectName() == QLatin1String("row-m07")) {
            EXPECT_EQ(row->mapToItem(groupM, QPointF()).y(), 7 * 36);
        }
    }
}

TEST(GlossaryRowsRange, OneRowBeyondEitherEdgeWithinTheEntries) {
    struct Case {
        double top, bottom;
        int count;
        std::pair<int, int> range;
    };
    for (const Case& c :
         {Case{0, 300, 400, {0, 10}}, Case{7210, 7510, 400, {199, 210}}, Case{-500, -400, 400, {0, 0}},
          Case{-500, -10, 400, {0, 1}}, Case{14300, 14700, 400, {396, 400}}, Case{0, 300, 0, {0, 0}},
          Case{100, 100, 10, {0, 0}}}) {
        EXPECT_EQ(GlossaryRows::rowRange(c.top, c.bottom, 36, c.count), c.range) << c.top << "–" << c.bottom;
    }
}

} // namespace zv::test
