#include "AssistantFixture.h"

#include <QJsonArray>

namespace zv::test {

using Controller = AssistantSessionController;

class AssistantSessionControllerTest : public AssistantFixture {
protected:
    const AnswerModel& model() { return assistant->presenter().model(); }
    QJsonArray lastMessages() { return lastBody()[QStringLiteral("messages")].toArray(); }
    // A single answer shown in the panel, as the end of a spoken question leaves it.
    void showSingleAnswer(const QString& question) {
        const Outcome o = ask(question);
        ASSERT_TRUE(std::holds_alternative<ProcessOutcome::Answer>(o));
        assistant->presentAnswer(std::get<ProcessOutcome::Answer>(o).text, true);
    }
};

TEST_F(AssistantSessionControllerTest, SpokenQuestionWithoutSelectionIsASingleAnswerInThePanel) {
    const Outcome o = ask(QStringLiteral("Wie spät ist es?"));
    EXPECT_EQ(o, Outcome(ProcessOutcome::Answer{QStringLiteral("Antwort auf „Wie spät ist es?“")}));
    const QJsonObject body = lastBody();
    EXPECT_EQ(body[QStringLiteral("prompt_id")].toString(), QStringLiteral("assistant"));
    EXPECT_EQ(body[QStringLiteral("mode")].toString(), QStringLiteral("assistant"));
    EXPECT_FALSE(body.contains(QStringLiteral("context_blocks")));
    EXPECT_FALSE(body.contains(QStringLiteral("field_context")));
    EXPECT_FALSE(body[QStringLiteral("request_id")].toString().isEmpty());
    EXPECT_EQ(server.lastRequest().header("Authorization"), QByteArray("Bearer tok-1"));
    ASSERT_TRUE(assistant->lastOneShot());
    EXPECT_FALSE(assistant->pendingAnswerIsDialog());

    assistant->presentAnswer(QStringLiteral("Antwort auf „Wie spät ist es?“"), true);
    EXPECT_TRUE(assistant->panelOpen());
    ASSERT_EQ(model().pairs().size(), 1U);
    EXPECT_EQ(model().pairs()[0].question, QStringLiteral("Wie spät ist es?"));
    EXPECT_FALSE(model().isDialog());
}

TEST_F(AssistantSessionControllerTest, ReplaceMarkerReplacesAnUnchangedSelection) {
    desktop->setSelection(field, 0, 5);
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("[[MODE:REPLACE]]  Hallo"),
                                                       QStringLiteral("pruefen"))));
    const Outcome o = ask(QStringLiteral("Übersetze das"));
    EXPECT_EQ(o, Outcome(ProcessOutcome::Insert{QStringLiteral("Hallo")}));
    EXPECT_EQ(lastBody()[QStringLiteral("context_blocks")].toString(), QStringLiteral("Hello"));
    ASSERT_TRUE(assistant->pendingReplace());
    EXPECT_EQ(assistant->pendingReplace()->context, QStringLiteral("Hello"));
    EXPECT_FALSE(assistant->pendingReplace()->insertsAtCursor);
    EXPECT_FALSE(assistant->pendingCheckHint()) << "a hint on a replacement is not kept";

    // The insertion takes the record only for the text it belongs to.
    EXPECT_FALSE(assistant->takePendingReplace(QStringLiteral("anders")));
    EXPECT_FALSE(assistant->pendingReplace()) << "taken in every case";
}

TEST_F(AssistantSessionControllerTest, ASelectionChangedWhileTheAnswerWasUnderWayShowsItInThePanel) {
    desktop->setSelection(field, 0, 5);
    server.queue("llm", HttpReply::heldUntilReleased(200, llmAnswer(QStringLiteral("[[mode:replace]] Hallo")),
                                                     QStringLiteral("answer")));
    auto box = std::make_shared<std::optional<Outcome>>();
    assistant->askAboutSelection(QStringLiteral("Übersetze"), *token, std::nullopt, nullptr,
                                 [box](Outcome o) { *box = std::move(o); });
    ASSERT_TRUE(server.waitForRequests(1));
    desktop->setSelection(field, 1, 3);
    server.release(QStringLiteral("answer"));
    EXPECT_EQ(pumpOutcome(box), Outcome(ProcessOutcome::Answer{QStringLiteral("Hallo")}));
    EXPECT_FALSE(assistant->pendingReplace());
}

TEST_F(AssistantSessionControllerTest, EmptyAnswerAndServiceFailuresBecomeNoticesWithTheirTexts) {
    struct Case {
        HttpReply reply;
        std::optional<std::int64_t> status;
        QString title;
        std::optional<QString> detail;
        bool retry;
    };
    const Case cases[] = {
        {HttpReply::json(200, llmAnswer(QStringLiteral("[[mode:insert]]"))), std::nullopt,
         QStringLiteral("Keine Antwort vom Assistenten"), std::nullopt, true},
        {HttpReply::json(500, llmError(QStringLiteral("provider_error"))), 500,
         QStringLiteral("Keine Antwort vom Assistenten"), std::nullopt, true},
        {HttpReply::json(403, llmError(QStringLiteral("ai_blocked"))), 403,
         QStringLiteral("Assistent vorübergehend gesperrt"), QStringLiteral("Wende dich an den Support."),
         false},
    };
    for (const Case& c : cases) {
        notices.clear();
        server.queue("llm", c.reply);
        EXPECT_EQ(ask(QStringLiteral("Frage")), Outcome(ProcessOutcome::AssistantFailed{c.status}));
        ASSERT_EQ(notices.size(), 1U);
        const NotificationEvent& n = notices[0];
        EXPECT_EQ(n.rootCause,
                  c.retry ? NotificationRootCause::assistantFailed : NotificationRootCause::assistantBlocked);
        EXPECT_EQ(n.title, c.title);
        EXPECT_EQ(n.detail, c.detail);
        EXPECT_EQ(n.iconName, ZVIcon::warn);
        EXPECT_EQ(n.severity, NotificationSeverity::error);
        ASSERT_EQ(n.actions.size(), c.retry ? 1U : 0U);
        if (c.retry) {
            EXPECT_EQ(n.actions[0].label, QStringLiteral("Erneut senden"));
        }
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(AssistantSessionControllerTest, NoticeRetryAsksAgainInThePanel) {
    server.queue("llm", HttpReply::json(500, llmError(QStringLiteral("x"))));
    ask(QStringLiteral("Frage"));
    ASSERT_EQ(notices.size(), 1U);
    const QString firstID = lastBody()[QStringLiteral("request_id")].toString();
    bool performed = false;
    notices[0].actions[0].perform([&](bool ok) { performed = ok; });
    EXPECT_TRUE(performed);
    EXPECT_EQ(model().thinking(), QStringLiteral("Frage"));
    pumpUntil([&] { return !model().pairs().empty(); });
    EXPECT_EQ(lastBody()[QStringLiteral("request_id")].toString(), firstID);
    ASSERT_EQ(model().pairs().size(), 1U);
    EXPECT_EQ(model().pairs()[0].answer, QStringLiteral("Antwort auf „Frage“"));
    EXPECT_TRUE(assistant->lastOneShot());
}

TEST_F(AssistantSessionControllerTest, RefusedTokenGoesToTheSignInHandlingNotToANotice) {
    server.queue("llm", HttpReply::json(401, llmError(QStringLiteral("unauthorized"))));
    EXPECT_EQ(ask(QStringLiteral("Frage")), Outcome(ProcessOutcome::AssistantFailed{401}));
    EXPECT_TRUE(notices.empty());
    ASSERT_EQ(reported.size(), 1U);
    EXPECT_TRUE(reported[0].error.isUnauthorized());
    EXPECT_EQ(reported[0].token, QStringLiteral("tok-1"));

    // Without a notice reporter every failure goes there with its message.
    noticesReach = false;
    server.queue("llm", HttpReply::json(500, llmError(QStringLiteral("x"))));
    ask(QStringLiteral("Frage"));
    ASSERT_EQ(reported.size(), 2U);
    EXPECT_EQ(reported[1].message, QStringLiteral("Der Assistent konnte nicht antworten."));
}

TEST_F(AssistantSessionControllerTest, TypedQuestionsNeedATokenAndText) {
    assistant->askTypedQuestion(QStringLiteral("   \n"));
    token.reset();
    assistant->askTypedQuestion(QStringLiteral("Hallo?"));
    EXPECT_FALSE(model().thinking());
    EXPECT_FALSE(assistant->panelOpen());
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("llm"), 0);
}

TEST_F(AssistantSessionControllerTest, TypedFollowUpAfterASingleAnswerSendsThatExchangeFirst) {
    desktop->setSelection(field, 0, 5);
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("Ein Gruß."))));
    showSingleAnswer(QStringLiteral("Was ist das?"));
    assistant->askTypedQuestion(QStringLiteral("  Und auf Französisch? "));
    EXPECT_EQ(model().thinking(), QStringLiteral("Und auf Französisch?"));
    pumpUntil([&] { return model().isDialog(); });
    const QJsonObject body = lastBody();
    EXPECT_EQ(body[QStringLiteral("prompt_id")].toString(), QStringLiteral("conversational"));
    const QJsonArray messages = body[QStringLiteral("messages")].toArray();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].toObject()[QStringLiteral("content")].toString(),
              QStringLiteral("<Bezug>\nHello\n</Bezug>\nWas ist das?"));
    EXPECT_EQ(messages[1].toObject()[QStringLiteral("content")].toString(), QStringLiteral("Ein Gruß."));
    EXPECT_EQ(messages[2].toObject()[QStringLiteral("content")].toString(),
              QStringLiteral("Und auf Französisch?"));
    ASSERT_EQ(model().pairs().size(), 2U);
    EXPECT_EQ(model().pairs()[1].answer,
              QStringLiteral("Antwort auf „Und auf Französisch?“ (3 Nachrichten)"));
    EXPECT_FALSE(model().thinking());
}

TEST_F(AssistantSessionControllerTest, PanelFailureShowsAnErrorWhoseRetrySendsTheSameRequest) {
    showSingleAnswer(QStringLiteral("Erste"));
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("  \n "))));
    assistant->askTypedQuestion(QStringLiteral("Zweite"));
    pumpUntil([&] { return model().errorText().has_value(); });
    EXPECT_EQ(model().errorText(), QStringLiteral("Der Assistent konnte nicht antworten."));
    ASSERT_TRUE(model().canRetry());
    EXPECT_EQ(assistant->conversation().turns().size(), 2U) << "a failed question leaves no turn";
    const QString id = lastBody()[QStringLiteral("request_id")].toString();
    assistant->presenter().model().retry();
    pumpUntil([&] { return model().pairs().size() == 2; });
    EXPECT_EQ(lastBody()[QStringLiteral("request_id")].toString(), id);

    // The blocked account gets the service's text and no retry.
    server.queue("llm", HttpReply::json(403, llmError(QStringLiteral("ai_blocked"))));
    assistant->askTypedQuestion(QStringLiteral("Dritte"));
    pumpUntil([&] { return model().errorText().has_value(); });
    EXPECT_EQ(model().errorText(), APIError::messageForServerCode(QStringLiteral("ai_blocked")));
    EXPECT_FALSE(model().canRetry());
}

TEST_F(AssistantSessionControllerTest, AnswersForAClosedPanelOrAfterCancelAreDropped) {
    showSingleAnswer(QStringLiteral("Erste"));
    server.queue("llm",
                 HttpReply::heldUntilReleased(200, llmAnswer(QStringLiteral("spät")), QStringLiteral("a")));
    assistant->askTypedQuestion(QStringLiteral("Zweite"));
    ASSERT_TRUE(server.waitForRequests(2));
    const int generation = assistant->contentGeneration();
    assistant->presenter().hide();
    EXPECT_EQ(panelClosed, 1);
    EXPECT_EQ(assistant->contentGeneration(), generation + 1);
    server.release(QStringLiteral("a"));
    EXPECT_TRUE(server.roundTrip());
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(assistant->conversation().turns().size(), 2U) << "only the seeded exchange";
    EXPECT_FALSE(assistant->panelOpen());

    // A spoken question answered after a cancel is abandoned; the cancel empties the dialog.
    server.queue("llm",
                 HttpReply::heldUntilReleased(200, llmAnswer(QStringLiteral("x")), QStringLiteral("b")));
    auto box = std::make_shared<std::optional<Outcome>>();
    assistant->askAboutSelection(QStringLiteral("Frage"), *token, std::nullopt, nullptr,
                                 [box](Outcome o) { *box = std::move(o); });
    ASSERT_TRUE(server.waitForRequests(3));
    assistant->cancel();
    server.release(QStringLiteral("b"));
    EXPECT_EQ(pumpOutcome(box), Outcome(ProcessOutcome::AssistantAbandoned{}));
    EXPECT_FALSE(assistant->lastOneShot());
    EXPECT_TRUE(assistant->conversation().isEmpty());
}

TEST_F(AssistantSessionControllerTest, SpokenQuestionWithoutSelectionContinuesTheDialogInThePanel) {
    showSingleAnswer(QStringLiteral("Erste"));
    const Outcome o = ask(QStringLiteral("Und weiter?"));
    EXPECT_EQ(o,
              Outcome(ProcessOutcome::Answer{QStringLiteral("Antwort auf „Und weiter?“ (3 Nachrichten)")}));
    EXPECT_EQ(lastBody()[QStringLiteral("prompt_id")].toString(), QStringLiteral("conversational"));
    EXPECT_TRUE(assistant->pendingAnswerIsDialog());
    assistant->presentAnswer(QString(), true);
    EXPECT_TRUE(model().isDialog());
    EXPECT_EQ(model().pairs().size(), 2U);

    // A follow-up answer that is only white space is a failure, not an empty answer.
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral(" "))));
    EXPECT_EQ(followUp(QStringLiteral("Noch?")), Outcome(ProcessOutcome::AssistantFailed{std::nullopt}));
    EXPECT_EQ(assistant->conversation().turns().size(), 4U);
}

TEST_F(AssistantSessionControllerTest, SpecialtyContextIsSentAndKeepsTheFieldTextBack) {
    const auto request = AssistantCursorRequest::capture(*fx, true);
    ASSERT_TRUE(request);
    ask(QStringLiteral("Frage"), QStringLiteral("medizin"), request);
    const QJsonObject body = lastBody();
    EXPECT_EQ(body[QStringLiteral("context")].toString(), QStringLiteral("medizin"));
    EXPECT_FALSE(body.contains(QStringLiteral("field_context")));
    EXPECT_EQ(assistant->rootFachContext(), QStringLiteral("medizin"));
}

} // namespace zv::test
