#include "assistant/AnswerPresenter.h"

#include <gtest/gtest.h>

namespace zv::test {

using Live = AnswerModel::LiveDictationState;

TEST(AnswerModel, DictatedTextJoinsTheQuestionWithOneSpaceUnlessItAttaches) {
    struct Case {
        const char16_t* draft;
        const char16_t* text;
        const char16_t* joined;
    };
    const Case cases[] = {
        {u"", u"Hallo", u"Hallo"},
        {u"Wie", u"geht", u"Wie geht"},
        {u"Wie ", u"geht", u"Wie geht"},
        {u"Wie\n", u"geht", u"Wie\ngeht"},
        {u"Wie\t", u"geht", u"Wie\tgeht"},
        {u"Frage", u", bitte", u"Frage, bitte"},
        {u"Frage", u"\u2026 weiter", u"Frage\u2026 weiter"},
        {u"Frage", u") Ende", u"Frage) Ende"},
        {u"Frage", u"?", u"Frage?"},
        {u"Frage", u"\nneu", u"Frage\nneu"},
        {u"Frage", u"\u2028neu", u"Frage\u2028neu"},
        {u"Frage", u"\" und", u"Frage\" und"},
        {u"Frage", u"\"", u"Frage\""},
        {u"Frage", u"\u201C.", u"Frage\u201C."},
        {u"Frage", u"\"Zitat", u"Frage \"Zitat"},
        {u"Frage", u"\u00ABZitat", u"Frage \u00ABZitat"},
        // A full stop with a combining mark is not the full stop.
        {u"Frage", u".\u0301x", u"Frage .\u0301x"},
    };
    for (const Case& c : cases) {
        AnswerPresenter presenter;
        presenter.model().setInput(QString::fromUtf16(c.draft));
        presenter.appendToQuestion(QString::fromUtf16(c.text));
        EXPECT_EQ(presenter.model().input(), QString::fromUtf16(c.joined))
            << QString::fromUtf16(c.draft).toStdString() << " + " << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(AnswerModel, DialogIdsCountFromZeroAndTheHintGoesUnderTheLastAnswer) {
    AnswerModel model;
    model.showThinking(QStringLiteral("wartet"));
    model.showDialog({{QStringLiteral("a"), QStringLiteral("1"), false},
                      {QStringLiteral("b"), QStringLiteral("2"), true},
                      {QStringLiteral("c"), QStringLiteral("3"), false}},
                     true);
    ASSERT_EQ(model.pairs().size(), 3U);
    EXPECT_EQ(model.pairs()[2], (AnswerModel::QA{2, QStringLiteral("c"), QStringLiteral("3"), false}));
    EXPECT_TRUE(model.pairs()[1].startsSegment);
    EXPECT_EQ(model.checkHintID(), 2);
    EXPECT_TRUE(model.isDialog());
    EXPECT_FALSE(model.thinking());
    EXPECT_EQ(model.pairList()[1].toMap()[QStringLiteral("question")], QStringLiteral("b"));

    model.showDialog({}, true);
    EXPECT_FALSE(model.checkHintID());
    model.showAnswer(QStringLiteral("q"), QStringLiteral("a"), true);
    EXPECT_EQ(model.checkHintID(), 0);
    EXPECT_FALSE(model.isDialog());
}

TEST(AnswerModel, AnErrorShowsUnderThePendingQuestionUntilTheNextQuestion) {
    AnswerModel model;
    int retried = 0;
    QObject::connect(&model, &AnswerModel::retryRequested, &model, [&] { ++retried; });
    model.showThinking(QStringLiteral("Frage"));
    model.showError(QStringLiteral("Fehler"), true);
    EXPECT_EQ(model.thinking(), QStringLiteral("Frage"));
    EXPECT_EQ(model.errorText(), QStringLiteral("Fehler"));
    EXPECT_TRUE(model.canRetry());
    model.retry();
    EXPECT_EQ(retried, 1);

    model.showThinking(QStringLiteral("Neu"));
    EXPECT_FALSE(model.errorText());
    EXPECT_FALSE(model.canRetry());
    model.retry();
    EXPECT_EQ(retried, 1);
}

TEST(AnswerModel, LiveDictationStatesAndTheSendFlash) {
    AnswerPresenter presenter;
    AnswerModel& model = presenter.model();
    presenter.markLiveRecording();
    EXPECT_EQ(model.liveDictation(), Live::idle);

    auto* meter = reinterpret_cast<LevelMeter*>(&presenter); // only kept, never read
    model.setLiveDictation(Live::connecting, meter);
    presenter.markLiveConnecting();
    EXPECT_EQ(model.liveDictation(), Live::connecting);
    presenter.markLiveRecording();
    EXPECT_EQ(model.liveDictation(), Live::recording);
    EXPECT_EQ(model.liveLevelMeter(), meter);
    presenter.markLiveConnecting();
    EXPECT_EQ(model.liveDictation(), Live::connecting);

    // Empty input: the live state ends without a flash.
    presenter.endLiveDictation(true);
    EXPECT_EQ(model.liveDictation(), Live::idle);
    EXPECT_EQ(model.liveLevelMeter(), nullptr);
    EXPECT_EQ(model.sendFlashTick(), 0);

    model.setLiveDictation(Live::recording, meter);
    model.setInput(QStringLiteral("diktiert"));
    presenter.endLiveDictation(true);
    EXPECT_EQ(model.sendFlashTick(), 1);
    // Already idle: nothing, not even the flash.
    presenter.endLiveDictation(true);
    EXPECT_EQ(model.sendFlashTick(), 1);
}

TEST(AnswerModel, NewConversationKeepsTheTypedQuestionAndANewQuestionClearsIt) {
    AnswerPresenter presenter;
    AnswerModel& model = presenter.model();
    model.showAnswer(QStringLiteral("q"), QStringLiteral("a"), true);
    model.setInput(QStringLiteral("getippt"));
    presenter.startNewConversation();
    EXPECT_TRUE(model.pairs().empty());
    EXPECT_FALSE(model.checkHintID());
    EXPECT_EQ(model.input(), QStringLiteral("getippt"));
    EXPECT_EQ(model.inputFocusTick(), 1);

    model.showAnswer(QStringLiteral("q"), QStringLiteral("a"), true);
    presenter.resetForNewQuestion();
    EXPECT_TRUE(model.pairs().empty());
    EXPECT_TRUE(model.input().isEmpty());
    EXPECT_EQ(model.checkHintID(), 0);
    EXPECT_EQ(model.inputFocusTick(), 1);
}

TEST(AnswerModel, ContentAndIdleness) {
    AnswerPresenter presenter;
    AnswerModel& model = presenter.model();
    EXPECT_FALSE(presenter.hasContent());
    model.setInput(QStringLiteral(" "));
    EXPECT_TRUE(presenter.hasContent());
    EXPECT_FALSE(presenter.isIdle());
    model.setInput(QString());
    model.showAnswer(QStringLiteral("q"), QStringLiteral("a"), false);
    EXPECT_TRUE(presenter.hasContent());
    EXPECT_TRUE(presenter.isIdle());
    model.setLiveDictation(Live::connecting, nullptr);
    EXPECT_FALSE(presenter.isIdle());
}

TEST(AnswerModel, HidingKeepsTheConversationAndDropsTheRest) {
    AnswerPresenter presenter;
    AnswerModel& model = presenter.model();
    int closed = 0;
    int hidden = 0;
    QObject::connect(&presenter, &AnswerPresenter::closing, [&] { ++closed; });
    QObject::connect(&presenter, &AnswerPresenter::hidden, [&] { ++hidden; });
    presenter.show();
    model.showDialog({{QStringLiteral("q"), QStringLiteral("a"), false}}, false);
    model.showThinking(QStringLiteral("next"));
    model.setInput(QStringLiteral("draft"));
    model.setLiveDictation(Live::recording, nullptr);
    presenter.hide();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(presenter.hasPanel());
    EXPECT_EQ(model.pairs().size(), 1U);
    EXPECT_TRUE(model.isDialog());
    EXPECT_TRUE(model.input().isEmpty());
    EXPECT_FALSE(model.thinking());
    EXPECT_EQ(model.liveDictation(), Live::idle);
    // No insertion path: not inserted.
    EXPECT_EQ(presenter.insertAnswer(QStringLiteral("x"), nullptr), AnswerInsertResult::notInserted);
}

} // namespace zv::test
