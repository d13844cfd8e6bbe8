#include "FieldFixture.h"

#include "fields/AssistantFieldReads.h"

namespace zv::test {

class AssistantFieldReadsTest : public FieldFixture {
protected:
    void SetUp() override {
        FieldFixture::SetUp();
        desktop->set(field, QStringLiteral("AXPosition"), AXPoint{100, 100});
        desktop->set(field, QStringLiteral("AXSize"), AXSize{300, 20});
    }
    SelectionTarget capture() {
        auto t = captureSelectionTarget(*fx);
        EXPECT_TRUE(t);
        return t.value_or(SelectionTarget{});
    }
    // Bounds of one character: 10 points wide, on a line 20 high; an empty range is 0 high.
    void scriptBounds() {
        desktop->setParameterized(field, QStringLiteral("AXBoundsForRange"), [](const AXValue& p) {
            const AXRange r = *p.get<AXRange>();
            const double h = r.length == 0 ? 0 : 20;
            return AXResult{ax::kSuccess,
                            AXRect{{100.0 + 10 * double(r.location), 100}, {10.0 * double(r.length), h}}};
        });
    }
};

TEST_F(AssistantFieldReadsTest, TargetStaysCurrentUntilSelectionOrFocusMoves) {
    desktop->setSelection(field, 2, 1);
    const SelectionTarget t = capture();
    EXPECT_EQ(t.pid, 100);
    EXPECT_EQ(t.position, (SelectionPosition{SelectionPosition::Kind::range, 2, 1}));
    EXPECT_FALSE(t.resolvedPosition);
    EXPECT_TRUE(t.isStillCurrent(*fx));
    ASSERT_TRUE(currentDraftText(*fx, t));

    desktop->setSelection(field, 2, 0);
    EXPECT_FALSE(t.isStillCurrent(*fx));
    desktop->setSelection(field, 2, 1);
    EXPECT_TRUE(t.isStillCurrent(*fx));

    const auto other = desktop->addTextField(window, QStringLiteral("elsewhere"));
    desktop->focus(other);
    EXPECT_FALSE(t.isStillCurrent(*fx));
    EXPECT_FALSE(currentDraftText(*fx, t));
    EXPECT_FALSE(otherTexts(*fx, t, false));
}

TEST_F(AssistantFieldReadsTest, OwnWindowsGiveNoAssistantElement) {
    desktop->addApplication(1, QStringLiteral("zelvanvoice"));
    const auto ownWindow = desktop->addWindow(1, QStringLiteral("Settings"));
    const auto own = desktop->addTextField(ownWindow, QStringLiteral("mine"));
    desktop->setFrontmost(1);
    desktop->focus(own);
    const SelectionTarget t = capture();
    EXPECT_FALSE(assistantElement(*fx, t));
    EXPECT_FALSE(assistantCaretPoint(*fx, t));
    EXPECT_FALSE(assistantDraftText(*fx, t));
}

TEST_F(AssistantFieldReadsTest, CaretFallsBackToTheCharacterBeforeAndMustLieInTheField) {
    scriptBounds();
    desktop->setSelection(field, 3, 0);
    auto point = assistantCaretPoint(*fx, capture());
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->singleLine);
    EXPECT_EQ(point->fieldFrame, (AXRect{{100, 100}, {300, 20}}));
    // The empty range is 0 high; the character before gives its right edge.
    EXPECT_EQ(point->caret, (AXRect{{130, 100}, {0, 20}}));

    // A caret far outside the field (more than 4 points) is no caret, the rest stays.
    desktop->set(field, QStringLiteral("AXSize"), AXSize{20, 20});
    point = assistantCaretPoint(*fx, capture());
    ASSERT_TRUE(point);
    EXPECT_FALSE(point->caret);
    EXPECT_TRUE(point->fieldFrame);
    EXPECT_TRUE(point->singleLine);

    // An empty frame is no frame, so no caret either.
    desktop->set(field, QStringLiteral("AXSize"), AXSize{0, 20});
    point = assistantCaretPoint(*fx, capture());
    ASSERT_TRUE(point);
    EXPECT_FALSE(point->fieldFrame);
    EXPECT_FALSE(point->caret);
}

TEST_F(AssistantFieldReadsTest, DraftIsBoundedAroundTheCaretWithCleanedLabel) {
    const auto area =
        desktop->addTextField(window, QString(10000, QLatin1Char('x')), QStringLiteral("AXTextArea"));
    desktop->set(area, QStringLiteral("AXTitle"), QStringLiteral("  Your\n  reply   to\tthe team  "));
    desktop->setSelection(area, 5000, 0);
    desktop->focus(area);
    const auto draft = assistantDraftText(*fx, capture());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->kind, QStringLiteral("multi"));
    EXPECT_EQ(draft->label, QStringLiteral("Your reply to the team"));
    EXPECT_EQ(draft->before.size(), 1500);
    EXPECT_TRUE(draft->beforeTruncated);
    EXPECT_EQ(draft->after.size(), 3000);
    EXPECT_TRUE(draft->afterTruncated);
    EXPECT_TRUE(draft->others.empty());

    // The whole text in view: nothing truncated on either side.
    desktop->setValue(area, QStringLiteral("short text"));
    desktop->setSelection(area, 5, 1);
    const auto whole = assistantDraftText(*fx, capture());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->before, QStringLiteral("short"));
    EXPECT_FALSE(whole->beforeTruncated);
    EXPECT_EQ(whole->after, QStringLiteral("text"));
    EXPECT_FALSE(whole->afterTruncated);
}

TEST_F(AssistantFieldReadsTest, PlaceholderOnlyEditorReadsAsEmpty) {
    desktop->setValue(field, QStringLiteral("Write a message"));
    desktop->set(field, QStringLiteral("AXPlaceholderValue"), QStringLiteral("Write a message…"));
    desktop->setSelection(field, 0, 0);
    const auto draft = assistantDraftText(*fx, capture());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->before, QString());
    EXPECT_FALSE(draft->beforeTruncated);
    EXPECT_EQ(draft->after, QString());
    EXPECT_TRUE(draft->afterTruncated);
}

TEST_F(AssistantFieldReadsTest, WebAreaWithoutRangeReadsThroughMarkers) {
    const auto web =
        desktop->addTextField(window, QStringLiteral("Hello world"), QStringLiteral("AXWebArea"));
    desktop->setMarkers(web, true);
    desktop->setSelection(web, 5, 0);
    desktop->setError(web, QStringLiteral("AXSelectedTextRange"), ax::kAttributeUnsupported);
    EXPECT_EQ(draftAround(*fx, el(web), QStringLiteral("AXWebArea")),
              (DraftAround{QStringLiteral("Hello"), false, QStringLiteral(" world"), false}));
    // Only a web area may fall back to markers.
    EXPECT_FALSE(draftAround(*fx, el(web), QStringLiteral("AXTextArea")));
    // A selection outside the document is refused.
    desktop->set(web, QStringLiteral("AXSelectedTextRange"), AXRange{20, 0});
    desktop->setError(web, QStringLiteral("AXSelectedTextRange"), ax::kAttributeUnsupported);
    EXPECT_FALSE(draftAround(*fx, el(web), QStringLiteral("AXWebArea")));
}

TEST(AssistantPlaceholderRule, Cases) {
    const std::optional<QString> none;
    struct Case {
        QString value;
        bool web;
        std::optional<QString> placeholder;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("  \n"), true, none, false},
        {QStringLiteral(" Search "), false, QStringLiteral("Search…"), true},
        {QStringLiteral("Suche"), false, QStringLiteral("Suchen"), true},
        {QStringLiteral("Dear Anna"), true, QStringLiteral("Search"), false},
        // A blank placeholder counts as none.
        {QStringLiteral("Start typing"), true, QStringLiteral("  "), true},
        {QStringLiteral("Start typing"), false, none, false},
        {QStringLiteral("Nachricht schreiben…"), true, none, true},
        {QStringLiteral("line one\nline two"), true, none, false},
        {QString(80, QLatin1Char('a')), true, none, true},
        {QString(81, QLatin1Char('a')), true, none, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssistantCursorRules::looksLikePlaceholder(c.value, c.web, c.placeholder), c.expected)
            << c.value.toStdString();
}

TEST_F(AssistantFieldReadsTest, NeighbourTextsShareOneBudget) {
    for (const char* label : {"First", "Second", "Third"}) {
        const auto n = desktop->addTextField(window, QString(3000, QLatin1Char('n')));
        desktop->set(n, QStringLiteral("AXTitle"), QString::fromLatin1(label));
    }
    const auto others = otherTexts(*fx, capture(), false);
    ASSERT_TRUE(others);
    ASSERT_EQ(others->size(), 3u);
    EXPECT_EQ((*others)[0].label, QStringLiteral("First"));
    EXPECT_EQ((*others)[0].text.size(), 3000);
    EXPECT_FALSE((*others)[0].truncated);
    EXPECT_EQ((*others)[1].text.size(), 1000);
    EXPECT_TRUE((*others)[1].truncated);
    EXPECT_EQ((*others)[2].text.size(), 0);
    EXPECT_TRUE((*others)[2].truncated);
}

TEST_F(AssistantFieldReadsTest, ChildElementsRefusesMoreThanTheMaximum) {
    for (int i = 0; i < 3; ++i)
        desktop->addElement(window, QStringLiteral("AXStaticText"));
    auto kids = childElements(*fx, el(window), 8);
    ASSERT_TRUE(kids);
    EXPECT_EQ(kids->size(), 4u);
    EXPECT_FALSE(childElements(*fx, el(window), 3));
    EXPECT_EQ(childElements(*fx, el(field), 8), std::vector<AXElement>{});
}

} // namespace zv::test
