// The history row, which lays out and draws a dictation itself: its text wraps and elides as a
// Text item of the body style does and looks the same, the lines line up on the text's first
// baseline, and its mark, text area and hover actions report what the pointer did. Assistive
// technology reads the mark as a button and the texts as static texts.

#include "components/HistoryRowItem.h"
#include "ControlScene.h"
#include "components/TextLine.h"
#include "components/TextStyle.h"
#include "history/HistoryRowModel.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

namespace detail_HistoryRowItemTest {

const QString kLong = QStringLiteral(
    "Bitte schick mir den Bericht bis Freitag, und denk an die Zahlen vom letzten Quartal, die "
    "Übersicht der offenen Punkte und die Notizen aus dem Gespräch mit der Ärztin am Dienstag.");

std::unique_ptr<HistoryRowModel> rowModel(const QString& text) {
    DictationRecord record;
    record.id = QStringLiteral("A1");
    record.finalText = text;
    record.rawText = text;
    return std::make_unique<HistoryRowModel>(record);
}

// A row at the top of a window, and a Text item of the body style 200 points below where the
// row's text stands, set to the same width and line count.
ControlScene rowScene(HistoryRowModel& model, bool fullText) {
    auto s = controlScene(QStringLiteral("width: 760; height: 420; color: \"white\""), QStringLiteral(R"(
    property QtObject entry: null
    property bool fullText: true
    ZVHistoryRow {
        id: row
        objectName: "row"
        width: 760
        entryID: "A1"
        rowModel: entry
        timeText: "14:05"
        lengthText: "00:42"
        showsFullText: fullText
    }
    ZVText {
        objectName: "reference"
        x: row.textRect.x
        y: row.textRect.y + 200
        width: row.textRect.width
        textStyle: ZVTextStyles.body
        text: entry ? entry.displayText : ""
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: fullText ? 15 : 2
    }
)"),
                          {{QStringLiteral("entry"), QVariant::fromValue(static_cast<QObject*>(&model))},
                           {QStringLiteral("fullText"), fullText}});
    return s;
}

QImage region(const QImage& image, const QRectF& rect) {
    return image.copy(rect.toAlignedRect());
}

} // namespace detail_HistoryRowItemTest

using namespace detail_HistoryRowItemTest;

TEST(HistoryRowItem, WrapsAndElidesItsTextAsATextItemDoesAndDrawsItTheSame) {
    struct Case {
        const char* name;
        QString text;
        bool fullText;
        int lines;
        bool elided;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Termin verschoben."), true, 1, false},
        {"wrapped", kLong, true, 3, false},
        {"two lines at most", kLong, false, 2, true},
        {"line breaks", QStringLiteral("Erste Zeile\nZweite Zeile\nDritte Zeile"), false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = rowModel(c.text);
        auto s = rowScene(*model, c.fullText);
        ASSERT_TRUE(s.root);
        auto* row = s.item<ZVHistoryRow>("row");
        QQuickItem* reference = s.item("reference");
        ASSERT_TRUE(row && reference);
        EXPECT_EQ(row->shownLines().size(), c.lines);
        EXPECT_EQ(row->shownLines().last().endsWith(QChar(0x2026)), c.elided);
        EXPECT_EQ(reference->property("lineCount").toInt(), c.lines);
        EXPECT_EQ(reference->property("truncated").toBool(), c.elided);
        EXPECT_DOUBLE_EQ(row->textRect().height(), reference->height());
        EXPECT_DOUBLE_EQ(row->implicitHeight(), reference->height() + 24);
        // The mark's middle on the middle of the first line's capitals.
        const double capHeight = QFontMetricsF(ZVTextStyle::body().font()).capHeight();
        QQuickItem* mark = row->markItem();
        EXPECT_NEAR(mark->y() + mark->height() / 2, 12 + reference->baselineOffset() - capHeight / 2, 1e-9);

        const QImage image = s.window->grabWindow();
        const QRectF drawn = row->textRect();
        EXPECT_EQ(region(image, drawn), region(image, drawn.translated(0, 200)));
    }
}

// Times and lengths are set with digits of equal width: the text starts at the same place in
// every row, whatever the digits of its time (the interface font's own digits are not).
TEST(HistoryRowItem, TheTextStartsInOneColumnWhateverTheDigitsOfTimeAndLength) {
    auto model = rowModel(QStringLiteral("Die Präsentation ist fertig."));
    auto s = rowScene(*model, false);
    ASSERT_TRUE(s.root);
    auto* row = s.item<ZVHistoryRow>("row");
    ASSERT_TRUE(row);
    const QFont font = textItemFont(ZVTextStyle::label());
    ASSERT_NE(layOutLine(QStringLiteral("11:11:11"), font).width,
              layOutLine(QStringLiteral("20:08:00"), font).width);
    EXPECT_EQ(layOutFigures(QStringLiteral("11:11:11"), font).width,
              layOutFigures(QStringLiteral("20:08:00"), font).width);

    std::vector<qreal> starts;
    for (const auto& [time, length] :
         {std::pair{"11:11:11", "11:11"}, std::pair{"20:08:00", "00:48"}, std::pair{"17:45:09", "10:01"}}) {
        row->setProperty("timeText", QString::fromLatin1(time));
        row->setProperty("lengthText", QString::fromLatin1(length));
        s.window->grabWindow();
        starts.push_back(row->property("textRect").toRectF().x());
    }
    EXPECT_EQ(starts[0], starts[1]);
    EXPECT_EQ(starts[0], starts[2]);
}

// Rows share what they laid out: a text shown again, at a width or line count it had before,
// must still wrap, elide and draw as a Text item of that width and count does.
TEST(HistoryRowItem, ShowsATextLaidOutBeforeAsAtFirst) {
    auto model = rowModel(kLong);
    auto s = rowScene(*model, true);
    ASSERT_TRUE(s.root);
    auto* row = s.item<ZVHistoryRow>("row");
    QQuickItem* reference = s.item("reference");
    ASSERT_TRUE(row && reference);
    struct Step {
        qreal width;
        bool fullText;
    };
    for (const Step step : {Step{760, true}, Step{560, true}, Step{560, false}, Step{760, true},
                            Step{560, false}, Step{560, true}}) {
        SCOPED_TRACE(testing::Message() << step.width << (step.fullText ? " full" : " two lines"));
        s.root->setProperty("fullText", step.fullText);
        row->setWidth(step.width);
        EXPECT_EQ(row->shownLines().size(), reference->property("lineCount").toInt());
        EXPECT_EQ(row->shownLines().last().endsWith(QChar(0x2026)),
                  reference->property("truncated").toBool());
        EXPECT_DOUBLE_EQ(row->textRect().height(), reference->height());
        const QImage image = s.window->grabWindow();
        const QRectF drawn = row->textRect();
        EXPECT_EQ(region(image, drawn), region(image, drawn.translated(0, 200)));
    }
}

TEST(HistoryRowItem, FollowsItsModelAndReportsMarkTextAndActions) {
    auto model = rowModel(QStringLiteral("Die Präsentation ist fertig."));
    auto s = rowScene(*model, true);
    ASSERT_TRUE(s.root);
    auto* row = s.item<ZVHistoryRow>("row");
    ASSERT_TRUE(row);
    QSignalSpy marks(row, &ZVHistoryRow::markClicked);
    QSignalSpy texts(row, &ZVHistoryRow::textClicked);
    QSignalSpy copies(row, &ZVHistoryRow::copyClicked);

    // The mark reports a click; the text area only reacts in selection mode (or where the row
    // expands).
    QQuickItem* mark = s.item("mark-A1");
    ASSERT_TRUE(mark);
    s.click(mark);
    EXPECT_EQ(marks.size(), 1);
    // A double click is two clicks, as the window system sends it: press, release, press, double
    // click, release.
    const QPointF markCenter = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2));
    for (const QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, markCenter, markCenter, s.window->mapToGlobal(markCenter), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.window, &event);
    }
    EXPECT_EQ(marks.size(), 3);
    QQuickItem* text = s.item("text-A1");
    ASSERT_TRUE(text);
    s.click(text);
    EXPECT_EQ(texts.size(), 0);
    row->setSelectionMode(true);
    s.click(text);
    EXPECT_EQ(texts.size(), 1);

    // The model's hover brings the actions, whose copy reports; they go when it ends.
    model->setHovered(false);
    scheduler().pumpUntil([&] { return row->actionsItem() == nullptr; });
    ASSERT_EQ(row->actionsItem(), nullptr);
    model->setHovered(true);
    ASSERT_NE(row->actionsItem(), nullptr);
    EXPECT_EQ(row->actionsItem()->objectName(), QStringLiteral("actions-A1"));
    QQuickItem* copy = s.item("copy-A1");
    ASSERT_TRUE(copy && s.item("delete-A1") && s.item("more-A1"));
    QMetaObject::invokeMethod(copy, "click");
    EXPECT_EQ(copies.size(), 1);

    // A new entry for the row, handed over as a list does: the last one lets go of the hover, the
    // names follow, and only what differs from the last entry notifies.
    auto next = rowModel(QStringLiteral("Ruf mich morgen früh an."));
    ZVHistoryRowData data = row->rowData();
    data.entryID = QStringLiteral("B2");
    data.rowModel = next.get();
    data.lengthText = QStringLiteral("01:10");
    QSignalSpy times(row, &ZVHistoryRow::timeTextChanged);
    QSignalSpy lengths(row, &ZVHistoryRow::lengthTextChanged);
    row->setRowData(data);
    EXPECT_FALSE(model->isHovered());
    EXPECT_NE(s.item("mark-B2"), nullptr);
    EXPECT_NE(s.item("more-B2"), nullptr);
    EXPECT_EQ(row->shownLines(), QStringList{QStringLiteral("Ruf mich morgen früh an.")});
    EXPECT_EQ(row->rowData(), data);
    EXPECT_EQ(times.size(), 0);
    EXPECT_EQ(lengths.size(), 1);

    // Assistive technology: the mark is a button, the time, length and text are static texts.
    QAccessibleInterface* markA11y = QAccessible::queryAccessibleInterface(s.item("mark-B2"));
    QAccessibleInterface* textA11y = QAccessible::queryAccessibleInterface(s.item("text-B2"));
    ASSERT_TRUE(markA11y && textA11y);
    EXPECT_EQ(markA11y->role(), QAccessible::Button);
    EXPECT_EQ(markA11y->text(QAccessible::Name), QStringLiteral("Markieren"));
    EXPECT_EQ(textA11y->role(), QAccessible::StaticText);
    EXPECT_EQ(textA11y->text(QAccessible::Name), QStringLiteral("Ruf mich morgen früh an."));
}

// Rows about to show are laid out ahead on a queue of its own. A row handed such an entry takes
// that layout and draws it as it would have laid it out itself.
TEST(HistoryRowItem, DrawsAnEntryLaidOutAheadAsOneItLaysOutItself) {
    struct Case {
        const char* name;
        QString text;
        bool fullText;
    };
    const Case cases[] = {
        {"wrapped", kLong + QStringLiteral(" Danke!"), true},
        {"two lines at most", kLong + QStringLiteral(" Bis bald."), false},
    };
    auto first = rowModel(QStringLiteral("Termin verschoben."));
    auto s = rowScene(*first, true);
    ASSERT_TRUE(s.root);
    auto* row = s.item<ZVHistoryRow>("row");
    QQuickItem* reference = s.item("reference");
    ASSERT_TRUE(row && reference);
    int minute = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = rowModel(c.text);
        ZVHistoryRowData data = row->rowData();
        data.entryID = QString::fromLatin1(c.name);
        data.rowModel = model.get();
        data.timeText = QStringLiteral("07:%1").arg(++minute);
        data.text = c.text;
        data.showsFullText = c.fullText;
        ASSERT_TRUE(ZVHistoryRow::prepare({data}));
        scheduler().settle();
        const int used = ZVHistoryRow::preparedLayoutsUsed();
        s.root->setProperty("fullText", c.fullText);
        row->setRowData(data);
        s.root->setProperty("entry", QVariant::fromValue(static_cast<QObject*>(model.get())));
        EXPECT_EQ(ZVHistoryRow::preparedLayoutsUsed() - used, 1);
        EXPECT_EQ(row->shownLines().size(), reference->property("lineCount").toInt());
        EXPECT_DOUBLE_EQ(row->textRect().height(), reference->height());
        const QImage image = s.window->grabWindow();
        const QRectF drawn = row->textRect();
        EXPECT_EQ(region(image, drawn), region(image, drawn.translated(0, 200)));
    }
}

} // namespace zv::test
