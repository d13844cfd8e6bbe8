// The rules behind the shared controls, without a window: the flow layout's rows, where a floating
// tooltip goes, and what the drop-down chooser shows and writes.

#include "components/FloatingTooltip.h"
#include "components/FlowLayout.h"
#include "components/Glossary.h"
#include "components/MenuPicker.h"
#include "components/WordEditing.h"

#include <gtest/gtest.h>

namespace zv::test {

TEST(FlowLayout, RowsWrapWhenTheNextChildCrossesTheWidth) {
    const std::vector<QSizeF> three(3, QSizeF(40, 20));
    // 40 + 8 + 40 + 8 + 40 = 136 is not more than 136.
    EXPECT_EQ(flowRows(three, 136, 8, 6).size(), 1u);
    EXPECT_EQ(flowSize(three, 136, 8, 6), QSizeF(136, 20));
    const std::vector<FlowRow> wrapped = flowRows(three, 135, 8, 6);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0].width, 88);
    EXPECT_EQ(wrapped[1].y, 26) << "first row height + line spacing";
    EXPECT_EQ(wrapped[1].items.front().index, 2);
    EXPECT_EQ(flowSize(three, 135, 8, 6), QSizeF(88, 46));
    // Without a width everything is one row.
    EXPECT_EQ(flowSize(three, kFlowUnbounded, 8, 6), QSizeF(136, 20));
    // No children, no size.
    EXPECT_EQ(flowSize({}, 200, 8, 6), QSizeF(0, 0));
    EXPECT_EQ(flowSize({}, kFlowUnbounded, 8, 6), QSizeF(0, 0));
    // A zero-width child still adds one gap.
    EXPECT_EQ(flowSize({QSizeF(0, 0), QSizeF(40, 20)}, kFlowUnbounded, 8, 6), QSizeF(48, 20));
}

TEST(FlowLayout, AnOversizedChildOverhangsButTheReportedWidthStaysTheProposal) {
    const std::vector<QSizeF> wide{QSizeF(300, 20)};
    const std::vector<FlowRow> rows = flowRows(wide, 200, 8, 8);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].width, 300);
    EXPECT_EQ(flowSize(wide, 200, 8, 8), QSizeF(200, 20));
    // The free space is floored at 0: right or centred, the row starts at the left edge.
    for (const Qt::Alignment alignment : {Qt::AlignRight, Qt::AlignHCenter})
        EXPECT_EQ(flowPlacement(wide, QRectF(10, 5, 200, 20), 8, 8, alignment, Qt::AlignTop)[0],
                  QPointF(10, 5));
}

TEST(FlowLayout, RowsAndChildrenAlign) {
    const std::vector<QSizeF> sizes{QSizeF(40, 30), QSizeF(40, 10), QSizeF(100, 20)};
    const QRectF bounds(0, 0, 120, 100);
    struct Case {
        Qt::Alignment alignment;
        Qt::Alignment rowAlignment;
        std::vector<QPointF> origins;
    };
    const Case cases[] = {
        {Qt::AlignLeft, Qt::AlignTop, {{0, 0}, {48, 0}, {0, 38}}},
        {Qt::AlignRight, Qt::AlignTop, {{32, 0}, {80, 0}, {20, 38}}},
        {Qt::AlignHCenter, Qt::AlignVCenter, {{16, 0}, {64, 10}, {10, 38}}},
        {Qt::AlignLeft, Qt::AlignBottom, {{0, 0}, {48, 20}, {0, 38}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flowPlacement(sizes, bounds, 8, 8, c.alignment, c.rowAlignment), c.origins)
            << int(c.alignment) << "/" << int(c.rowAlignment);
}

TEST(FloatingTooltipPlacement, AboveCentredOrBelowAndInsideTheVisibleArea) {
    // Screen coordinates grow upward; the tooltip is 100 × 28, the visible area 800 × 450.
    const QSizeF size(100, 28);
    const QRectF visible(0, 0, 800, 450);
    struct Case {
        QRectF anchor;
        QPointF origin;
    };
    const Case cases[] = {
        // Near the left edge: 4 from it, 6 above the view.
        {QRectF(2, 30, 20, 20), QPointF(4, 56)},
        // No room above: 6 below the view; centred on it.
        {QRectF(700, 400, 40, 20), QPointF(670, 366)},
        // Near the right edge: 4 from it.
        {QRectF(780, 100, 20, 20), QPointF(696, 126)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(floatingTooltipOrigin(c.anchor, size, visible), c.origin) << c.anchor.x();
    // Wider than the visible area allows: the right-hand bound wins.
    EXPECT_EQ(floatingTooltipOrigin(QRectF(10, 100, 20, 20), QSizeF(900, 28), visible), QPointF(-104, 126));
}

TEST(MenuPicker, LabelSelectionAndPicks) {
    MenuPickerModel menu;
    menu.setRows(
        {QVariantMap{{QStringLiteral("hinweis"), QStringLiteral("Wählen Sie eine Stimme.")}},
         QVariantMap{{QStringLiteral("divider"), true}},
         QVariantMap{{QStringLiteral("option"), 1}, {QStringLiteral("label"), QStringLiteral("Kurz")}},
         QVariantMap{{QStringLiteral("option"), 2}, {QStringLiteral("label"), QStringLiteral("Lang")}},
         QVariantMap{{QStringLiteral("option"), 1}, {QStringLiteral("label"), QStringLiteral("Auch eins")}}});
    EXPECT_EQ(menu.optionLabels(),
              (QStringList{QStringLiteral("Kurz"), QStringLiteral("Lang"), QStringLiteral("Auch eins")}));
    EXPECT_EQ(menu.kind(0), MenuPickerModel::Kind::Hint);
    EXPECT_EQ(menu.kind(1), MenuPickerModel::Kind::Divider);
    // Equal values: the first label shows, both rows are marked.
    menu.setSelection(1.0);
    EXPECT_EQ(menu.selectedLabel(), QStringLiteral("Kurz"));
    EXPECT_TRUE(menu.isSelected(2));
    EXPECT_FALSE(menu.isSelected(3));
    EXPECT_TRUE(menu.isSelected(4));
    // Picking the selected value writes nothing; another value is written; rows other than
    // options pick nothing.
    EXPECT_FALSE(menu.change(2).isValid());
    EXPECT_FALSE(menu.change(4).isValid());
    EXPECT_EQ(menu.change(3), QVariant(2));
    EXPECT_FALSE(menu.change(0).isValid());
    EXPECT_FALSE(menu.change(1).isValid());
    // A selection that matches no option shows no label and marks nothing.
    menu.setSelection(7);
    EXPECT_TRUE(menu.selectedLabel().isEmpty());
    EXPECT_EQ(menu.change(2), QVariant(1));

    MenuPickerModel hintsOnly;
    hintsOnly.setRows({QVariantMap{{QStringLiteral("hinweis"), QStringLiteral("Nichts")}},
                       QVariantMap{{QStringLiteral("divider"), true}}});
    hintsOnly.setSelection(QString());
    EXPECT_TRUE(hintsOnly.optionLabels().isEmpty());
    EXPECT_FALSE(hintsOnly.isSelected(0));
    EXPECT_FALSE(hintsOnly.change(0).isValid());
}

TEST(WordChips, AddTrimmedLowerCaseOnceAndRemoveKeepsTheOrder) {
    EXPECT_EQ(wordchips::added({}, QStringLiteral(" Äh ")), QStringList{QStringLiteral("äh")});
    const QStringList words{QStringLiteral("äh"), QStringLiteral("ähm"), QStringLiteral("also")};
    EXPECT_EQ(wordchips::added(words, QStringLiteral("ÄH")), words);
    EXPECT_EQ(wordchips::added(words, QStringLiteral(" \t ")), words);
    EXPECT_EQ(wordchips::added(words, QStringLiteral("\tHalt")).last(), QStringLiteral("halt"));
    EXPECT_EQ(wordchips::removed(words, QStringLiteral("ähm")),
              (QStringList{QStringLiteral("äh"), QStringLiteral("also")}));
}

TEST(WakeWord, CommitAndCloseStoreOneNormalisedWordThatIsNoCommand) {
    using Outcome = wakeword::Commit::Outcome;
    const QStringList two{QStringLiteral("hallo"), QStringLiteral("servus")};
    EXPECT_EQ(wakeword::current(two), QStringLiteral("hallo"));
    EXPECT_EQ(wakeword::current({}), QString());
    EXPECT_EQ(wakeword::current({QString()}), QString());

    const wakeword::Commit stored = wakeword::commit(two, QStringLiteral("  Hey Voice \n"));
    EXPECT_EQ(stored.outcome, Outcome::store);
    EXPECT_EQ(stored.triggers, QStringList{QStringLiteral("hey voice")}) << "the whole list is replaced";
    // Commands are refused, whatever their case and the punctuation at their ends.
    for (const char* command : {"Komma", "Punkt."})
        EXPECT_EQ(wakeword::commit(two, QString::fromUtf8(command)).outcome, Outcome::showHint) << command;
    EXPECT_EQ(wakeword::commit(two, QStringLiteral("Kom-ma")).outcome, Outcome::store);
    // An empty draft closes and keeps the word.
    EXPECT_EQ(wakeword::commit(two, QStringLiteral("   ")).outcome, Outcome::close);

    // Closing any other way saves a valid changed word, nothing else.
    EXPECT_EQ(wakeword::onClose(two, QStringLiteral("Neu")), QStringList{QStringLiteral("neu")});
    EXPECT_FALSE(wakeword::onClose(two, QStringLiteral("Hallo ")));
    EXPECT_FALSE(wakeword::onClose(two, QStringLiteral("komma")));
    EXPECT_FALSE(wakeword::onClose(two, QString()));
}

TEST(Glossary, GroupsByIndexLetterInCollationOrder) {
    const QStringList keys{QStringLiteral("Über"),  QStringLiteral("Azur"),   QStringLiteral("apfel"),
                           QStringLiteral("Äpfel"), QStringLiteral("ßeta"),   QStringLiteral("9 Leben"),
                           QStringLiteral("   "),   QStringLiteral("Éclair"), QStringLiteral("mango")};
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<glossary::Group> groups = glossary::groups(keys, collator);
    QStringList letters;
    for (const glossary::Group& g : groups)
        letters << g.letter;
    EXPECT_EQ(letters, (QStringList{QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("M"),
                                    QStringLiteral("U"), QStringLiteral("#")}));
    EXPECT_EQ(groups[0].items, (std::vector<int>{2, 3, 1})) << "apfel, Äpfel, Azur";
    EXPECT_EQ(groups[4].items.size(), 3u) << "ß, a digit and a blank key";
    // Equal keys keep their input order.
    const std::vector<glossary::Group> same = glossary::groups(
        {QStringLiteral("Mango"), QStringLiteral("mango"), QStringLiteral("MANGO")}, collator);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].items, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(glossary::groups({}, collator).empty());

    // Two columns: A E M | U #, the tie going to the first column.
    std::vector<double> weights;
    for (const glossary::Group& g : groups)
        weights.push_back(double(g.items.size()) * 36);
    EXPECT_EQ(glossary::balancedSplit(weights), 3);
    EXPECT_EQ(glossary::minimumHeight(true), 420);
    EXPECT_EQ(glossary::minimumHeight(false), 405);
}

TEST(Glossary, IndexLettersAndSplits) {
    const std::pair<const char*, const char*> letters[] = {
        {"Äpfel", "A"}, {"éclair", "E"}, {"  zebra", "Z"}, {"ßeta", "#"}, {"9", "#"}, {"", "#"},
        {"\n ", "#"},   {"Ωmega", "#"},  {"😀", "#"},       {"-x", "#"},   {"Ñu", "N"}};
    for (const auto& [text, letter] : letters)
        EXPECT_EQ(glossary::indexLetter(QString::fromUtf8(text)), QString::fromUtf8(letter)) << text;

    const std::pair<std::vector<double>, int> splits[] = {{{}, 0},        {{1}, 1},       {{1, 1}, 1},
                                                          {{1, 1, 1}, 2}, {{1, 2, 1}, 2}, {{3, 1, 1, 1}, 1}};
    for (const auto& [weights, k] : splits)
        EXPECT_EQ(glossary::balancedSplit(weights), k) << weights.size();
}

TEST(GlossaryRail, CurrentLetterAndPin) {
    glossary::RailState state;
    state.letters = {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("Z")};
    state.top = 100;
    state.groups = {{QStringLiteral("A"), {100, 300}},
                    {QStringLiteral("M"), {300, 500}},
                    {QStringLiteral("Z"), {500, 560}}};
    EXPECT_EQ(glossary::railLetters(state).size(), 26);
    EXPECT_EQ(glossary::currentLetter(state, std::nullopt, 0), QStringLiteral("A"));
    EXPECT_EQ(glossary::currentLetter(state, std::nullopt, 287), QStringLiteral("A"));
    // A ends exactly 12 below the top: no longer current.
    EXPECT_EQ(glossary::currentLetter(state, std::nullopt, 288), QStringLiteral("M"));
    EXPECT_EQ(glossary::currentLetter(state, std::nullopt, 900), QStringLiteral("Z")) << "the last stays";
    EXPECT_FALSE(glossary::currentLetter({}, std::nullopt, 0));

    // A click on Z pins it; the first report records where the glossary landed; up to 24 from
    // there it stays, beyond that the position decides again.
    std::optional<glossary::Pin> pin = glossary::Pin{QStringLiteral("Z"), std::nullopt};
    state.top = -200;
    pin = glossary::pinAfter(pin, state);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->landedTop, -200);
    EXPECT_EQ(glossary::currentLetter(state, pin, 0), QStringLiteral("Z"));
    state.top = -176;
    pin = glossary::pinAfter(pin, state);
    EXPECT_TRUE(pin);
    state.top = -175;
    EXPECT_FALSE(glossary::pinAfter(pin, state));
    // The pinned group leaves the glossary (a search filter): the pin goes.
    state.top = -200;
    state.letters.removeLast();
    EXPECT_FALSE(glossary::pinAfter(pin, state));
    // Without a "#" group 26 marks; with one, 27, "#" last.
    state.letters << QStringLiteral("#");
    EXPECT_EQ(glossary::railLetters(state).last(), QStringLiteral("#"));
    EXPECT_EQ(glossary::railLetters(state).size(), 27);
}

} // namespace zv::test
