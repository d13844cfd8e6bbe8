// The settings row, the chip, the notice and the dictionary's word row, which build and place
// their parts themselves: their texts set as the design system's text items are, where their
// parts stand, what their buttons report, and how they follow the scheme.

#include "ControlScene.h"
#include "app/Application.h"
#include "components/IconButtonItem.h"
#include "components/MaterialItem.h"
#include "components/NoticeItem.h"
#include "components/Palette.h"
#include "components/SettingsRowItem.h"
#include "components/TokenItem.h"
#include "components/WordRowItem.h"
#include "support/AssistiveTechnology.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"

#include <QAccessible>
#include <QFont>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ComposedControlsTest {

ControlScene scene(const QString& body) {
    return controlScene(QStringLiteral("id: window; width: 1000; height: 700"), body);
}

// The text a control made against the design system's text item of the same style and text.
void expectSameText(const QQuickItem* made, const QQuickItem* reference, const char* what) {
    ASSERT_TRUE(made) << what;
    ASSERT_TRUE(reference) << what;
    EXPECT_EQ(made->property("text").toString(), reference->property("text").toString()) << what;
    EXPECT_EQ(made->property("font").value<QFont>(), reference->property("font").value<QFont>()) << what;
    EXPECT_EQ(made->property("color").value<QColor>(), reference->property("color").value<QColor>()) << what;
    EXPECT_EQ(made->property("lineHeight").toDouble(), reference->property("lineHeight").toDouble()) << what;
    EXPECT_EQ(made->property("lineHeightMode").toInt(), reference->property("lineHeightMode").toInt())
        << what;
    EXPECT_EQ(made->property("textFormat").toInt(), int(Qt::PlainText)) << what;
    EXPECT_DOUBLE_EQ(made->implicitWidth(), reference->implicitWidth()) << what;
    EXPECT_DOUBLE_EQ(made->implicitHeight(), reference->implicitHeight()) << what;
}

} // namespace detail_ComposedControlsTest

namespace composed = detail_ComposedControlsTest;

TEST(ComposedControls, TheirTextsAreSetAsTheDesignSystemsTextItemsInEitherScheme) {
    for (const bool dark : {false, true}) {
        auto s = composed::scene(QStringLiteral(R"(
    property bool dark: %1
    Column {
        ZVEnv.requestedScheme: window.dark ? ZVEnv.Dark : ZVEnv.Light
        ZVSettingsRow { objectName: "row"; width: 600; title: "Töne abspielen"; subtitle: "Ein kurzer Ton." }
        ZVToken { objectName: "chip"; label: "Englisch"; canRemove: true }
        ZVNotice { objectName: "notice"; width: 500; text: "Gespeichert." }
        ZVText { objectName: "title"; textStyle: ZVTextStyles.bodyRegular; text: "Töne abspielen" }
        ZVText { objectName: "subtitle"; textStyle: ZVTextStyles.note; text: "Ein kurzer Ton." }
        ZVText { objectName: "label"; textStyle: ZVTextStyles.label; text: "Englisch" }
        ZVText { objectName: "message"; textStyle: ZVTextStyles.body.withSize(14); text: "Gespeichert." }
    }
)")
                                     .arg(dark ? QStringLiteral("true") : QStringLiteral("false")));
        ASSERT_TRUE(s.root);
        const std::string scheme = dark ? "dark" : "light";
        composed::expectSameText(s.item<ZVSettingsRow>("row")->titleItem(), s.item("title"),
                                 ("title " + scheme).c_str());
        composed::expectSameText(s.item<ZVSettingsRow>("row")->subtitleItem(), s.item("subtitle"),
                                 ("subtitle " + scheme).c_str());
        composed::expectSameText(s.item<ZVToken>("chip")->labelItem(), s.item("label"),
                                 ("label " + scheme).c_str());
        composed::expectSameText(s.item<ZVNotice>("notice")->messageItem(), s.item("message"),
                                 ("message " + scheme).c_str());
        // A change of scheme recolours them.
        s.root->setProperty("dark", !dark);
        scheduler().settle();
        composed::expectSameText(s.item<ZVSettingsRow>("row")->titleItem(), s.item("title"),
                                 ("recoloured " + scheme).c_str());
        EXPECT_EQ(s.item<ZVNotice>("notice")->iconColor(),
                  paletteColors(dark ? ColorScheme::light : ColorScheme::dark).zvTextSecondary);
        // So do their surfaces and buttons, which share the control's environment.
        const ColorScheme flipped = dark ? ColorScheme::light : ColorScheme::dark;
        const MaterialPlan flippedPlan =
            materialPlan(MaterialStyle::control, std::nullopt, {ZVEnv::Warm, ZVEnv::Window, flipped, false});
        auto* material = s.item("chip")->findChild<ZVMaterial*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(material);
        EXPECT_EQ(material->plan(), flippedPlan);
        EXPECT_EQ(s.item<ZVNotice>("notice")->surfacePlan(), flippedPlan);
        EXPECT_EQ(s.item<ZVToken>("chip")->findChild<ZVGlyphButton*>()->shownColor(),
                  paletteColors(flipped).zvTextSecondary);
    }
}

TEST(ComposedControls, ARowPlacesTitleSubtitleAndControl) {
    auto s = composed::scene(QStringLiteral(R"(
    Column {
        ZVSettingsRow { objectName: "plain"; width: 600; title: "Töne"; ZVToggle { objectName: "toggle" } }
        ZVSettingsRow {
            objectName: "sub"; width: 600; title: "Töne"
            subtitle: "Ein kurzer Ton am Anfang und am Ende jedes Diktats, damit du hörst, dass es läuft und wann es endet."
            ZVToggle {}
        }
        ZVSettingsRow {
            objectName: "column"; width: 600; title: "Erscheinungsbild"; controlColumnWidth: 220
            Rectangle { objectName: "wide"; width: 150; height: 30 }
        }
    }
)"));
    ASSERT_TRUE(s.root);
    auto* plain = s.item<ZVSettingsRow>("plain");
    QQuickItem* toggle = s.item("toggle");
    EXPECT_EQ(plain->height(), 48);
    // The control at the trailing end, 12 in, centred; the title 12 in, centred.
    EXPECT_EQ(toggle->mapToItem(plain, QPointF(toggle->width(), 0)).x(), 600 - 12);
    EXPECT_DOUBLE_EQ(toggle->mapToItem(plain, QPointF(0, 0)).y(), (48 - toggle->height()) / 2);
    EXPECT_EQ(plain->titleItem()->x(), 12);
    EXPECT_FALSE(plain->subtitleItem()) << "no subtitle, no text for it";

    // A long subtitle wraps in the room left of the control and the row grows with it.
    auto* sub = s.item<ZVSettingsRow>("sub");
    QQuickItem* subtitle = sub->subtitleItem();
    ASSERT_TRUE(subtitle);
    EXPECT_DOUBLE_EQ(subtitle->width(), 600 - 24 - 38 - 64);
    EXPECT_GE(subtitle->property("lineCount").toInt(), 2);
    EXPECT_DOUBLE_EQ(subtitle->y(), sub->titleItem()->y() + sub->titleItem()->implicitHeight() + 4);
    EXPECT_DOUBLE_EQ(sub->height(), sub->titleItem()->implicitHeight() + 4 + subtitle->height() + 8);

    // With a column the control's slot is that wide and the row aligns at the top: a one-line
    // title sits centred in the top 39.
    auto* column = s.item<ZVSettingsRow>("column");
    EXPECT_EQ(column->controlSlot()->width(), 220);
    EXPECT_EQ(column->controlSlot()->x(), 600 - 12 - 220);
    EXPECT_EQ(column->height(), 48);
    EXPECT_NEAR(column->titleItem()->y() + column->titleItem()->height() / 2, (48 - 39) / 2.0 + 39.0 / 2,
                0.5);
}

TEST(ComposedControls, ChipsAndNoticesReportTheirButtons) {
    auto s = composed::scene(QStringLiteral(R"(
    property var calls: []
    property bool busy: false
    property bool removable: true
    Column {
        spacing: 10
        ZVToken { objectName: "chip"; label: "Englisch"; canRemove: window.removable; onRemoveClicked: window.calls = window.calls.concat(["remove"]) }
        ZVToken { objectName: "add"; label: "Sprache"; isAddChip: true; canRemove: true; onAddClicked: window.calls = window.calls.concat(["add"]) }
        ZVNotice {
            objectName: "notice"; width: 600; text: "Die Verbindung wurde wiederhergestellt."
            actionLabel: "Erneut senden"; hasAction: true; dismissible: true; actionBusy: window.busy
            onActionClicked: window.calls = window.calls.concat(["action"])
            onDismissClicked: window.calls = window.calls.concat(["dismiss"])
        }
    }
)"));
    ASSERT_TRUE(s.root);
    auto* chip = s.item<ZVToken>("chip");
    QQuickItem* remove = chip->findChild<QQuickItem*>(QStringLiteral("removeChip"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->property("tooltip").toString(), QStringLiteral("Entfernen"));
    const double label = chip->labelItem()->implicitWidth();
    EXPECT_DOUBLE_EQ(chip->implicitWidth(), 10 + label + 6 + 18 + 6);
    EXPECT_DOUBLE_EQ(remove->x(), 10 + label + 6);
    EXPECT_EQ(chip->height(), 30);
    s.click(remove);

    auto* add = s.item<ZVToken>("add");
    EXPECT_FALSE(add->removable()) << "an add chip never removes";
    EXPECT_FALSE(add->findChild<QQuickItem*>(QStringLiteral("removeChip")));
    QQuickItem* addButton = add->findChild<QQuickItem*>(QStringLiteral("addChip"));
    ASSERT_TRUE(addButton);
    EXPECT_DOUBLE_EQ(add->implicitWidth(), addButton->implicitWidth());
    s.click(addButton);

    auto* notice = s.item<ZVNotice>("notice");
    QQuickItem* action = notice->findChild<QQuickItem*>(QStringLiteral("noticeAction"));
    QQuickItem* dismiss = notice->findChild<QQuickItem*>(QStringLiteral("noticeDismiss"));
    ASSERT_TRUE(action);
    ASSERT_TRUE(dismiss);
    // Dismiss 8 in from the trailing edge, the action 12 before it, the message beside the icon
    // in the room that is left.
    EXPECT_EQ(dismiss->x() + dismiss->width(), 600 - 8);
    EXPECT_DOUBLE_EQ(action->x() + action->width(), dismiss->x() - 12);
    EXPECT_EQ(notice->messageItem()->x(), 42);
    EXPECT_DOUBLE_EQ(notice->messageItem()->width(),
                     600 - 14 - 16 - 12 - 8 - (action->width() + 12 + 26 + 12));
    s.click(action);
    s.click(dismiss);
    s.root->setProperty("busy", true);
    EXPECT_FALSE(action->isEnabled()) << "busy, the action waits";
    s.click(action);

    // Without removal the chip narrows and hides its button.
    s.root->setProperty("removable", false);
    EXPECT_FALSE(remove->isVisible());
    EXPECT_DOUBLE_EQ(chip->implicitWidth(), 10 + label + 10);
    EXPECT_EQ(s.root->property("calls").toStringList(),
              (QStringList{QStringLiteral("remove"), QStringLiteral("add"), QStringLiteral("action"),
                           QStringLiteral("dismiss")}));
}

// The dictionary's word row against the composition of design-system items it draws as: its word
// and note where those would stand, the remove button only while the pointer is over it.
TEST(ComposedControls, TheWordRowPlacesItsNoteAndRemovesItsWordFromTheHoverButton) {
    AssistiveTechnologyOn screenReader;
    auto s = composed::scene(QStringLiteral(R"(
    property var calls: []
    property bool dark: false
    Column {
        ZVEnv.requestedScheme: window.dark ? ZVEnv.Dark : ZVEnv.Light
        ZVWordRow { objectName: "plain"; width: 400; word: "Haus"; onAction: window.calls = window.calls.concat(["Haus"]) }
        ZVWordRow { objectName: "heard"; width: 200; word: "Maus"; learned: true; heardAs: "Mueller und noch viel mehr"
                    onAction: window.calls = window.calls.concat(["Müller"]) }
        Item {
            width: 200; height: 36
            Row {
                x: 12; anchors.verticalCenter: parent.verticalCenter; spacing: 10
                ZVText { id: refWord; objectName: "refWord"; anchors.verticalCenter: parent.verticalCenter
                         textStyle: ZVTextStyles.bodyMedium; text: "Müller"; maximumLineCount: 1 }
                Row {
                    objectName: "refNote"; anchors.verticalCenter: parent.verticalCenter; spacing: 6
                    ZVIconView { objectName: "refIcon"; anchors.verticalCenter: parent.verticalCenter; icon: "zv-learn"; size: 13
                                 color: ZVEnv.palette.zvTextSecondary }
                    ZVText { objectName: "refHeard"; anchors.verticalCenter: parent.verticalCenter
                             width: Math.min(implicitWidth, Math.max(0, 200 - 12 - 36 - refWord.implicitWidth - 10 - 19))
                             textStyle: ZVTextStyles.note; text: "gehört als Mueller und noch viel mehr"; elide: Text.ElideRight
                             maximumLineCount: 1 }
                }
            }
        }
    }
)"));
    ASSERT_TRUE(s.root);
    auto* plain = s.item<ZVWordRow>("plain");
    auto* heard = s.item<ZVWordRow>("heard");
    const auto part = [](QQuickItem* in, const char* name) {
        return in->findChild<QQuickItem*>(QLatin1String(name));
    };
    const auto at = [](QQuickItem* item) {
        return item->mapToItem(item->window()->contentItem(), QPointF());
    };
    const QPointF rowOffset(0, 36); // the reference stands one row below the heard row

    // A row handed another word, as the glossary hands its rows the words that scroll in.
    heard->setProperty("word", QStringLiteral("Müller"));
    QCoreApplication::processEvents();

    // The word is drawn where the Text item stands and measures as it does.
    QQuickItem* word = part(heard, "word");
    ASSERT_TRUE(word);
    EXPECT_EQ(word->property("text").toString(), QStringLiteral("Müller"));
    EXPECT_DOUBLE_EQ(word->implicitWidth(), s.item("refWord")->implicitWidth());
    EXPECT_DOUBLE_EQ(word->implicitHeight(), s.item("refWord")->implicitHeight());
    auto* line = qobject_cast<ZVWordRowLine*>(word);
    ASSERT_TRUE(line);
    EXPECT_EQ(word->mapToItem(word->window()->contentItem(), line->textOrigin()),
              at(s.item("refWord")) - rowOffset);
    QQuickItem* heardAs = part(heard, "heardAs");
    ASSERT_TRUE(heardAs);
    EXPECT_EQ(heardAs->property("text"), s.item("refHeard")->property("text"));
    EXPECT_DOUBLE_EQ(heardAs->width(), s.item("refHeard")->width()) << "elided to the room left";
    EXPECT_EQ(at(heardAs), at(s.item("refHeard")) - rowOffset);
    EXPECT_EQ(at(part(heard, "heardAsNote")), at(s.item("refNote")) - rowOffset);
    EXPECT_DOUBLE_EQ(heard->implicitWidth(),
                     12 + word->implicitWidth() + 10 + s.item("refNote")->implicitWidth() + 36);
    EXPECT_FALSE(part(plain, "heardAsNote") && part(plain, "heardAsNote")->isVisible());
    EXPECT_DOUBLE_EQ(plain->implicitWidth(), 12 + part(plain, "word")->implicitWidth() + 36);

    // Assistive technology reads a list item named by its word; its press action removes it.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(heard);
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::ListItem);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Müller"));
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    // Hovered, the row shows its remove button, named for what it does to the word.
    const auto moveTo = [&](QPointF local) {
        QMouseEvent move(QEvent::MouseMove, local, local, s.window->mapToGlobal(local), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.window, &move);
        scheduler().settle();
    };
    moveTo(QPointF(900, 600));
    EXPECT_FALSE(part(plain, "removeWord"));
    // Away from the pointer, it draws as the composition does, pixel for pixel, in either scheme.
    for (const bool dark : {false, true}) {
        s.root->setProperty("dark", dark);
        scheduler().settle();
        const QImage frame = s.window->grabWindow();
        const qreal dpr = frame.devicePixelRatio();
        const auto band = [&](int y) {
            return frame.copy(QRect(QPoint(0, int(y * dpr)), QSize(int(200 * dpr), int(36 * dpr))));
        };
        EXPECT_EQ(band(36), band(72)) << "the heard row against the composition below it, dark " << dark;
    }
    s.root->setProperty("dark", false);
    scheduler().settle();
    moveTo(plain->mapToScene(QPointF(50, 18)));
    EXPECT_TRUE(plain->hovered());
    QQuickItem* remove = part(plain, "removeWord");
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->property("tooltip").toString(), QStringLiteral("Entfernen"));
    EXPECT_EQ(remove->mapToItem(plain, QPointF()), QPointF(400 - 4 - 26, 5));
    s.click(remove);
    moveTo(heard->mapToScene(QPointF(50, 18)));
    EXPECT_FALSE(plain->hovered());
    EXPECT_FALSE(part(plain, "removeWord")) << "the button goes with the pointer";
    ASSERT_TRUE(part(heard, "removeWord"));
    EXPECT_EQ(part(heard, "removeWord")->property("tooltip").toString(), QStringLiteral("Vergessen"));
    EXPECT_EQ(s.root->property("calls").toStringList(),
              (QStringList{QStringLiteral("Müller"), QStringLiteral("Haus")}));
}

// The accent label is as wide as its text: a longer text given later takes its own width instead
// of wrapping at the width of the one before, and only a text wider than the limit wraps.
TEST(ComposedControls, TheAccentLabelIsAsWideAsItsTextAndWrapsOnlyAtItsLimit) {
    ControlScene s = composed::scene(QStringLiteral(R"(
    Item { width: 300; height: 100
        ZVAccentLabel { objectName: "free"; anchors.centerIn: parent; text: "Kurz." }
        ZVAccentLabel { objectName: "limited"; y: 50; maximumWidth: 200; icon: "zv-voice"; text: "Kurz." } })"));
    ASSERT_TRUE(s.window);
    struct Case {
        const char* label;
        QString text;
        bool wraps;
    } cases[] = {
        {"free", QStringLiteral("Drücke einmal deine Tastenkombination."), false},
        {"limited", QStringLiteral("Drücke einmal deine Tastenkombination."), true},
        {"limited", QStringLiteral("Kurz."), false},
    };
    for (const Case& c : cases) {
        s.item(c.label)->setProperty("text", c.text);
        QCoreApplication::processEvents();
        QQuickItem* text = nullptr;
        for (QQuickItem* child : s.item(c.label)->childItems())
            if (child->property("lineCount").isValid())
                text = child;
        ASSERT_TRUE(text) << c.label;
        const int lines = text->property("lineCount").toInt();
        EXPECT_EQ(lines > 1, c.wraps)
            << c.label << ": " << c.text.toStdString() << " in " << lines << " lines";
        EXPECT_LE(s.item(c.label)->width(), std::string(c.label) == "limited" ? 200.0 : 1000.0) << c.label;
    }
}

} // namespace zv::test
