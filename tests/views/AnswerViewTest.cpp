#include "assistant/AnswerPresenter.h"
#include "components/InlineMarkdown.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/assistant/AnswerActions.h"
#include "views/assistant/AnswerViewModel.h"

#include <gtest/gtest.h>

namespace zv::test {

using namespace std::chrono_literals;
using Live = AnswerModel::LiveDictationState;

class AnswerViewTest : public ::testing::Test {
protected:
    AnswerViewTest() {
        QObject::connect(&presenter, &AnswerPresenter::submitted,
                         [this](const QString& q) { submitted.push_back(q); });
        QObject::connect(&presenter, &AnswerPresenter::editFirstRequested,
                         [this](const QString& q) { edited.push_back(q); });
    }
    AnswerModel& model() { return presenter.model(); }

    AnswerPresenter presenter;
    sim::SimPasteboard pasteboard;
    AnswerViewModel view{presenter, &pasteboard};
    QStringList submitted;
    QStringList edited;
};

TEST_F(AnswerViewTest, SendingNeedsIdleDictationNoPendingAnswerAndText) {
    struct Case {
        const char* name;
        QString input;
        Live live;
        bool thinking;
        bool error;
        bool canSend;
    };
    const Case cases[] = {
        {"text", QStringLiteral("Frage"), Live::idle, false, false, true},
        {"blank", QStringLiteral("  \n "), Live::idle, false, false, false},
        {"empty", QString(), Live::idle, false, false, false},
        {"connecting", QStringLiteral("Frage"), Live::connecting, false, false, false},
        {"recording", QStringLiteral("Frage"), Live::recording, false, false, false},
        {"awaiting", QStringLiteral("Frage"), Live::idle, true, false, false},
        {"failed", QStringLiteral("Frage"), Live::idle, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().clearTransientState();
        if (c.thinking)
            model().showThinking(QStringLiteral("vorher"));
        if (c.error)
            model().showError(QStringLiteral("Fehler"), false);
        model().setLiveDictation(c.live, nullptr);
        model().setInput(c.input);
        EXPECT_EQ(view.canSend(), c.canSend);
        submitted.clear();
        view.submitQuestion();
        EXPECT_EQ(submitted.size(), c.canSend ? 1 : 0);
        // Refused: the text stays; sent: it is trimmed and the field empties.
        EXPECT_EQ(model().input(), c.canSend ? QString() : c.input);
        if (c.canSend) {
            EXPECT_EQ(submitted.front(), c.input.trimmed());
        }
    }
}

TEST_F(AnswerViewTest, EditingTheFirstQuestionSetsTheDraftAsideAndBringsItBack) {
    model().showAnswer(QStringLiteral("Erste Frage"), QStringLiteral("Antwort"), false);
    model().setInput(QStringLiteral("mein Entwurf"));
    view.setInputHeight(60);
    view.beginEditingFirst(QStringLiteral("Erste Frage"));
    EXPECT_TRUE(view.editingFirst());
    EXPECT_EQ(model().input(), QStringLiteral("Erste Frage"));
    EXPECT_EQ(view.inputHeight(), 20);
    EXPECT_EQ(view.editFocusRequest(), 1);
    EXPECT_FALSE(view.sendEnabled());
    view.submitQuestion();
    EXPECT_TRUE(submitted.isEmpty());

    // A blank edit cannot be sent.
    model().setInput(QStringLiteral("   "));
    view.submitEditedFirst();
    EXPECT_TRUE(view.editingFirst());
    EXPECT_TRUE(edited.isEmpty());

    model().setInput(QStringLiteral(" Neue Frage "));
    view.submitEditedFirst();
    EXPECT_FALSE(view.editingFirst());
    EXPECT_EQ(edited, QStringList{QStringLiteral("Neue Frage")});
    EXPECT_EQ(model().input(), QStringLiteral("mein Entwurf"));

    view.beginEditingFirst(QStringLiteral("Erste Frage"));
    view.cancelEditingFirst();
    EXPECT_EQ(model().input(), QStringLiteral("mein Entwurf"));
}

TEST_F(AnswerViewTest, AnEditEndsWhenTheFirstQuestionChangesOrTheInputIsFocused) {
    model().showAnswer(QStringLiteral("Erste"), QStringLiteral("A"), false);
    model().setInput(QStringLiteral("Entwurf"));

    view.beginEditingFirst(QStringLiteral("Erste"));
    model().showAnswer(QStringLiteral("Erste"), QStringLiteral("B"), false); // same question
    EXPECT_TRUE(view.editingFirst());
    model().showAnswer(QStringLiteral("Andere"), QStringLiteral("B"), false);
    EXPECT_FALSE(view.editingFirst());
    EXPECT_EQ(model().input(), QStringLiteral("Entwurf"));

    view.beginEditingFirst(QStringLiteral("Andere"));
    const int focus = view.focusRequest();
    presenter.startNewConversation();
    EXPECT_FALSE(view.editingFirst());
    EXPECT_EQ(model().input(), QStringLiteral("Entwurf"));
    EXPECT_EQ(view.focusRequest(), focus + 1);
    // A click in the input bar focuses the field, not during an edit.
    view.activateInput();
    EXPECT_EQ(view.focusRequest(), focus + 2);
    view.beginEditingFirst(QStringLiteral("x"));
    view.activateInput();
    EXPECT_EQ(view.focusRequest(), focus + 2);
}

TEST_F(AnswerViewTest, TheReportedHeightIsTheListPlusTheFixedPartsPlusTheFieldGrowth) {
    EXPECT_EQ(view.contentHeight(), 154);
    view.setMeasuredListHeight(16); // an empty list: its bottom padding
    EXPECT_EQ(view.contentHeight(), 170);
    view.setInputHeight(60);
    EXPECT_EQ(view.contentHeight(), 210);
}

TEST_F(AnswerViewTest, EscapeInTheFieldDropsTheFocusWithTextAndClosesWithout) {
    presenter.show();
    model().setInput(QStringLiteral("Text"));
    EXPECT_TRUE(view.escapeInInput());
    EXPECT_TRUE(presenter.hasPanel());
    model().setInput(QString());
    EXPECT_FALSE(view.escapeInInput());
    EXPECT_FALSE(presenter.hasPanel());
}

TEST_F(AnswerViewTest, TheSendFlashEndsAfterItsTimeWithoutGenerationCheck) {
    presenter.show();
    model().setLiveDictation(Live::recording, nullptr);
    model().setInput(QStringLiteral("diktiert"));
    presenter.endLiveDictation(true);
    EXPECT_TRUE(view.sendFlash());
    scheduler().advance(200ms);
    model().setLiveDictation(Live::recording, nullptr);
    presenter.endLiveDictation(true);
    scheduler().advance(80ms);
    // The first flash's timer ends the second one.
    EXPECT_FALSE(view.sendFlash());
}

TEST_F(AnswerViewTest, BlockRevealKeepsOnlyItsOwnId) {
    view.setBlockRevealed(1, true);
    view.setBlockRevealed(2, true);
    view.setBlockRevealed(1, false);
    EXPECT_EQ(view.hoveredQA(), 2);
    view.setBlockRevealed(2, false);
    EXPECT_EQ(view.hoveredQA(), -1);
}

TEST_F(AnswerViewTest, AnswersShowOnlyOutsideLinksAndCopyTheirPlainCharacters) {
    const QString answer = QStringLiteral(
        "**Fett** <img src=x> [gut](https://example.org) [böse](zvaction://copy) [datei](file:///etc)");
    const QString rich = outsideTextRichText(answer, 300, 600);
    EXPECT_TRUE(rich.contains(QStringLiteral("href=\"https://example.org\"")));
    EXPECT_FALSE(rich.contains(QStringLiteral("zvaction")));
    EXPECT_FALSE(rich.contains(QStringLiteral("file:")));
    EXPECT_FALSE(rich.contains(QStringLiteral("<img")));
    EXPECT_EQ(AnswerViewModel::answerPlainText(answer), QStringLiteral("Fett <img src=x> gut böse datei"));
}

TEST_F(AnswerViewTest, CopyShowsTheCheckUntilAfterTheLatestClickAndWarnsWhenTheWriteFails) {
    AnswerCopyAction copy;
    copy.setView(&view);
    copy.copy(QStringLiteral("Antwort"));
    EXPECT_TRUE(copy.copied());
    EXPECT_EQ(pasteboard.string(), QStringLiteral("Antwort"));
    scheduler().advance(1s);
    copy.copy(QStringLiteral("Antwort"));
    scheduler().advance(1s); // the first click's reset is due now
    EXPECT_TRUE(copy.copied());
    scheduler().advance(600ms);
    EXPECT_FALSE(copy.copied());

    pasteboard.failWrites(1);
    copy.copy(QStringLiteral("Antwort"));
    EXPECT_FALSE(copy.copied());
    EXPECT_TRUE(copy.failed());
    scheduler().advance(1600ms);
    EXPECT_FALSE(copy.failed());
}

TEST_F(AnswerViewTest, InsertFeedbackFollowsTheLatestClick) {
    using F = AnswerInsertAction;
    std::vector<AnswerInsertResult> answers;
    std::vector<std::function<void()>> lateFailures;
    struct Inserter final : AnswerInserter {
        std::vector<AnswerInsertResult>& answers;
        std::vector<std::function<void()>>& lateFailures;
        Inserter(std::vector<AnswerInsertResult>& a, std::vector<std::function<void()>>& l)
            : answers(a), lateFailures(l) {}
        AnswerInsertResult insertAnswer(const QString&, std::function<void()> late) override {
            lateFailures.push_back(std::move(late));
            const auto r = answers.front();
            answers.erase(answers.begin());
            return r;
        }
    };
    presenter.setInserter(std::make_shared<Inserter>(answers, lateFailures));
    AnswerInsertAction insert;
    insert.setView(&view);

    answers = {AnswerInsertResult::inserted, AnswerInsertResult::notInserted};
    insert.insert(QStringLiteral("A"));
    EXPECT_EQ(insert.feedback(), F::Inserted);
    scheduler().advance(1s);
    insert.insert(QStringLiteral("A"));
    EXPECT_EQ(insert.feedback(), F::Failed);
    scheduler().advance(600ms); // the first click's reset changes nothing
    EXPECT_EQ(insert.feedback(), F::Failed);
    scheduler().advance(2400ms);
    EXPECT_EQ(insert.feedback(), F::None);

    // Busy, then a late failure of the same click.
    answers = {AnswerInsertResult::busy};
    insert.insert(QStringLiteral("A"));
    EXPECT_EQ(insert.feedback(), F::None);
    scheduler().advance(5s);
    lateFailures.back()();
    EXPECT_EQ(insert.feedback(), F::Failed);
    scheduler().advance(3s);
    EXPECT_EQ(insert.feedback(), F::None);

    // A late failure of an earlier click does nothing.
    answers = {AnswerInsertResult::busy, AnswerInsertResult::busy};
    insert.insert(QStringLiteral("A"));
    auto earlier = lateFailures.back();
    insert.insert(QStringLiteral("A"));
    earlier();
    EXPECT_EQ(insert.feedback(), F::None);
}

TEST_F(AnswerViewTest, HoverRevealHidesOnlyAfterThePointerStayedAway) {
    AnswerHoverReveal reveal;
    reveal.setHovered(true);
    EXPECT_TRUE(reveal.revealed());
    reveal.setHovered(false);
    scheduler().advance(200ms);
    reveal.setHovered(true);
    scheduler().advance(1s);
    EXPECT_TRUE(reveal.revealed());
    reveal.setHovered(false);
    scheduler().advance(299ms);
    EXPECT_TRUE(reveal.revealed());
    scheduler().advance(1ms);
    EXPECT_FALSE(reveal.revealed());
}

} // namespace zv::test
