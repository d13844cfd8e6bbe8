#include "FieldFixture.h"

#include "fields/TextReplacement.h"
#include "support/DeliveryGuardFake.h"

namespace zv::test {

TEST(PhraseSearch, WordsAndMatches) {
    EXPECT_EQ(phraseWords(QStringLiteral("New-York, ok!")),
              (QStringList{QStringLiteral("new"), QStringLiteral("york"), QStringLiteral("ok")}));
    const QString text = QStringLiteral("I love New-York, new  york!");
    // Both stretches match; the limit picks the earlier one, preferLast the later.
    EXPECT_EQ(findPhrase(QStringLiteral("new york"), text, 16, false), (PhraseMatch{7, 8}));
    EXPECT_EQ(findPhrase(QStringLiteral("new york"), text, 100, false), (PhraseMatch{17, 9}));
    EXPECT_EQ(findPhrase(QStringLiteral("new york"), text, 0, true), (PhraseMatch{17, 9}));
    EXPECT_EQ(findPhrase(QStringLiteral("new york"), text, 0, false), (PhraseMatch{7, 8}));
    EXPECT_FALSE(findPhrase(QStringLiteral("boston"), text, 0, false));
    EXPECT_FALSE(findPhrase(QStringLiteral(" , "), text, 0, false));
}

class TextReplacementTest : public FieldFixture {
protected:
    using Sent = std::variant<EditResult, SentTextOperation>;
    void SetUp() override {
        FieldFixture::SetUp();
        doc = desktop->addTextField(window, QString(), QStringLiteral("AXTextArea"));
        desktop->setMarkers(doc, true);
        desktop->focus(doc);
    }
    // An editor whose text operation leaves `value` with `selection`, answering `answer`.
    void operationLeaves(const QString& value, AXRange selection,
                         AXValue::Array answer = {AXValue(QStringLiteral("ok"))}) {
        desktop->setParameterized(doc, QStringLiteral("AXTextOperation"),
                                  [this, value, selection, answer](const AXValue&) {
                                      desktop->setValue(doc, value);
                                      desktop->setSelection(doc, selection.location, selection.length);
                                      return AXResult{ax::kSuccess, answer};
                                  });
    }
    Sent send(std::int64_t start, std::int64_t end, const QString& expected, const QString& replacement,
              LiveWriteGuard& guard) {
        return sendTextOperation(*fx, el(doc), start, end, expected, replacement, 16, guard);
    }
    static Sent refused(const char* reason) { return EditResult{edit::Refused{QString::fromLatin1(reason)}}; }
    sim::SimDesktop::Id doc = 0;
};

TEST_F(TextReplacementTest, SearchAroundTheCaret) {
    desktop->setValue(doc, QStringLiteral("alpha beta gamma beta delta"));
    // Before the caret first, then after it.
    EXPECT_EQ(searchNearCaret(*fx, QStringLiteral("beta"), el(doc), 20, 27),
              (SearchResult{search::Found{6, 10}}));
    EXPECT_EQ(searchNearCaret(*fx, QStringLiteral("delta"), el(doc), 3, 27),
              (SearchResult{search::Found{22, 27}}));
    // A phrase straddling the caret is found by the backward window.
    EXPECT_EQ(searchNearCaret(*fx, QStringLiteral("gamma"), el(doc), 13, 27),
              (SearchResult{search::Found{11, 16}}));
    EXPECT_EQ(searchNearCaret(*fx, QStringLiteral("omega"), el(doc), 3, 27),
              (SearchResult{search::NotFound{false}}));

    desktop->setValue(doc, QString(5000, QLatin1Char('x')));
    EXPECT_EQ(searchNearCaret(*fx, QStringLiteral("omega"), el(doc), 1000, 5000),
              (SearchResult{search::NotFound{true}}));
    desktop->setMarkers(doc, false);
    EXPECT_EQ(searchNearCaret(*fx, QStringLiteral("x"), el(doc), 10, 5000),
              (SearchResult{search::Failed{QStringLiteral("search_back_read")}}));
}

TEST_F(TextReplacementTest, ATextOperationIsCheckedSentAndSeen) {
    desktop->setValue(doc, QStringLiteral("see you tomorrow"));
    EXPECT_FALSE(supportsTextOperation(*fx, el(doc)));
    operationLeaves(QStringLiteral("see you Monday"), {8, 6});
    EXPECT_TRUE(supportsTextOperation(*fx, el(doc)));
    LiveWriteGuard guard;
    EXPECT_EQ(send(8, 16, QStringLiteral("today"), QStringLiteral("Monday"), guard),
              refused("replace_stale"));
    EXPECT_EQ(send(8, 17, QStringLiteral("x"), QString(), guard), refused("replace_domain"));
    EXPECT_FALSE(guard.liveWriteTried);
    const Sent sent = send(8, 16, QStringLiteral("tomorrow"), QStringLiteral("Monday"), guard);
    EXPECT_EQ(sent, (Sent{SentTextOperation{8, 14, 14, QStringLiteral("replace_verify")}}));
    EXPECT_TRUE(guard.liveWriteTried);
    ASSERT_TRUE(std::holds_alternative<SentTextOperation>(sent));
    EXPECT_TRUE(
        textOperationShows(*fx, el(doc), std::get<SentTextOperation>(sent), QStringLiteral("Monday")));

    // An empty replacement shows as soon as the selection is empty where the range began.
    operationLeaves(QStringLiteral("see you "), {8, 0});
    const Sent erased = send(8, 14, QStringLiteral("Monday"), QString(), guard);
    ASSERT_TRUE(std::holds_alternative<SentTextOperation>(erased));
    EXPECT_TRUE(textOperationShows(*fx, el(doc), std::get<SentTextOperation>(erased), QString()));
}

TEST_F(TextReplacementTest, AnOperationWithoutASingleAnswerThatDoesNotShowIsUncertain) {
    desktop->setValue(doc, QStringLiteral("see you tomorrow"));
    desktop->setSelection(doc, 16, 0);
    desktop->setParameterized(doc, QStringLiteral("AXTextOperation"), [](const AXValue&) {
        return AXResult{ax::kSuccess, AXValue::Array{}};
    });
    LiveWriteGuard guard;
    const Sent sent = send(8, 16, QStringLiteral("tomorrow"), QStringLiteral("Monday"), guard);
    EXPECT_EQ(sent, (Sent{SentTextOperation{8, 14, 14, QStringLiteral("replace_call")}}));
    ASSERT_TRUE(std::holds_alternative<SentTextOperation>(sent));
    EXPECT_FALSE(
        textOperationShows(*fx, el(doc), std::get<SentTextOperation>(sent), QStringLiteral("Monday")));
}

TEST_F(TextReplacementTest, AGuardRefusalBlocksTheRestOfTheCommand) {
    desktop->setValue(doc, QStringLiteral("see you tomorrow"));
    int asked = 0;
    LiveWriteGuard guard;
    guard.liveMutationGuard = askedGuard([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(selectMarkerRange(*fx, el(doc), 8, 16, 16, guard),
              (EditResult{edit::Refused{QStringLiteral("set_proceed")}}));
    EXPECT_TRUE(guard.liveBlocked);
    EXPECT_EQ(send(8, 16, QStringLiteral("tomorrow"), QStringLiteral("x"), guard),
              refused("replace_proceed"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(guard.liveWriteTried);
}

TEST_F(TextReplacementTest, SelectingAMarkerRange) {
    desktop->setValue(doc, QStringLiteral("see you tomorrow"));
    desktop->setSelection(doc, 3, 0);
    LiveWriteGuard guard;
    EXPECT_EQ(selectMarkerRange(*fx, el(doc), 8, 16, 16, guard),
              (EditResult{edit::Done{QStringLiteral("tomorrow")}}));
    EXPECT_EQ(desktop->selection(doc), (AXRange{8, 8}));
    // An editor that does not take the new selection gets the former one back.
    desktop->setWriteError(doc, QStringLiteral("AXSelectedTextMarkerRange"), ax::kCannotComplete);
    EXPECT_EQ(selectMarkerRange(*fx, el(doc), 0, 3, 16, guard),
              (EditResult{edit::Refused{QStringLiteral("set_mismatch_restored")}}));
    EXPECT_EQ(selectMarkerRange(*fx, el(doc), 0, 17, 16, guard),
              (EditResult{edit::Refused{QStringLiteral("set_domain")}}));
}

TEST_F(TextReplacementTest, ClassicRangesAndCounts) {
    EXPECT_TRUE(setSelectedRange(*fx, 1, 2, el(field)));
    EXPECT_EQ(selectedText(*fx, el(field)), QStringLiteral("el"));
    desktop->setWriteError(field, QStringLiteral("AXSelectedTextRange"), ax::kCannotComplete);
    EXPECT_FALSE(setSelectedRange(*fx, 0, 1, el(field)));
    const QString text = QStringLiteral("a\U0001F600b");
    EXPECT_EQ(characterCount(text, 0, 4), 3);
    EXPECT_EQ(characterCount(text, 4, 1), 2);
    EXPECT_FALSE(characterCount(text, 0, 2)); // inside the emoji
    EXPECT_FALSE(characterCount(text, 0, 5));
}

} // namespace zv::test
