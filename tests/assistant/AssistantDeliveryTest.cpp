#include "AssistantFixture.h"

namespace zv::test {

using namespace std::chrono_literals;
using Record = AssistantSessionController::PendingReplace;

class AssistantDeliveryTest : public AssistantFixture {
protected:
    const AnswerModel& model() { return assistant->presenter().model(); }
    Record record(const QString& question, const QString& answer) const {
        Record r;
        r.question = question;
        r.answer = answer;
        r.authEpoch = assistant->authEpoch();
        r.generation = assistant->contentGeneration();
        return r;
    }
    std::shared_ptr<AssistantCursorRequest> captureAtCaret() {
        desktop->set(field, QStringLiteral("AXPosition"), AXPoint{100, 100});
        desktop->set(field, QStringLiteral("AXSize"), AXSize{300, 20});
        desktop->setParameterized(field, QStringLiteral("AXBoundsForRange"), [](const AXValue& p) {
            const AXRange r = *p.get<AXRange>();
            return AXResult{ax::kSuccess,
                            AXRect{{100.0 + 10 * double(r.location), 100}, {10.0 * double(r.length), 20}}};
        });
        auto request = AssistantCursorRequest::capture(*fx, true);
        EXPECT_TRUE(request);
        return request;
    }
};

TEST_F(AssistantDeliveryTest, AFailedWriteFallsBackToThePanelAndALateConfirmationWithdrawsIt) {
    const Record r = record(QStringLiteral("Frage"), QStringLiteral("Antwort"));
    EXPECT_TRUE(assistant->deliverAnswer(r));
    EXPECT_TRUE(assistant->panelOpen());
    ASSERT_EQ(model().pairs().size(), 1U);
    EXPECT_EQ(model().pairs()[0].answer, QStringLiteral("Antwort"));
    ASSERT_TRUE(assistant->lastOneShot());

    // A confirmation for another answer leaves the panel alone; the right one closes it quietly.
    assistant->withdrawFallbackAnswer(record(QStringLiteral("Frage"), QStringLiteral("anders")));
    EXPECT_TRUE(assistant->panelOpen());
    const int generation = assistant->contentGeneration();
    assistant->withdrawFallbackAnswer(r);
    EXPECT_FALSE(assistant->panelOpen());
    EXPECT_FALSE(assistant->lastOneShot());
    EXPECT_EQ(assistant->contentGeneration(), generation + 1);
    EXPECT_EQ(panelClosed, 0) << "the program's own close is not the user's";
}

TEST_F(AssistantDeliveryTest, AWithdrawalWaitsForAPanelTheUserHasNotTouched) {
    const Record r = record(QStringLiteral("Frage"), QStringLiteral("Antwort"));
    ASSERT_TRUE(assistant->deliverAnswer(r));
    assistant->presenter().appendToQuestion(QStringLiteral("Ich tippe"));
    assistant->withdrawFallbackAnswer(r);
    EXPECT_TRUE(assistant->panelOpen());
}

TEST_F(AssistantDeliveryTest, DeliveryIsRefusedAfterCancelSignOutOrNewerContent) {
    Record r = record(QStringLiteral("Frage"), QStringLiteral("Antwort"));
    assistant->cancel();
    EXPECT_FALSE(assistant->deliverAnswer(r));
    r = record(QStringLiteral("Frage"), QStringLiteral("Antwort"));
    token.reset();
    EXPECT_FALSE(assistant->deliverAnswer(r));
    token = QStringLiteral("tok-1");
    ASSERT_TRUE(assistant->deliverAnswer(r));
    // The panel now shows content of a newer generation than a second, older record.
    EXPECT_FALSE(assistant->deliverAnswer(r));
    EXPECT_TRUE(assistant->panelOpen());
}

TEST_F(AssistantDeliveryTest, FallbackIntoAnOpenDialogJoinsIt) {
    ASSERT_TRUE(assistant->deliverAnswer(record(QStringLiteral("Eins"), QStringLiteral("A1"))));
    Record second = record(QStringLiteral("Zwei"), QStringLiteral("A2"));
    second.context = QString();
    ASSERT_TRUE(assistant->deliverAnswer(second));
    EXPECT_TRUE(model().isDialog());
    ASSERT_EQ(model().pairs().size(), 2U);
    const auto& turns = assistant->conversation().turns();
    EXPECT_EQ(turns[2].content, QStringLiteral("<Bezug>\n\n</Bezug>\nZwei"))
        << "an empty context keeps the wrapper";
}

TEST_F(AssistantDeliveryTest, PendingReplaceMatchesTheMarkerExpandedAnswer) {
    desktop->setSelection(field, 0, 5);
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("[[mode:replace]] Hallo"))));
    ask(QStringLiteral("Übersetze"));
    const auto taken = assistant->takePendingReplace(QStringLiteral("Hallo"));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->answer, QStringLiteral("Hallo"));
    ASSERT_TRUE(taken->target);
    EXPECT_EQ(taken->target->pid, 100);
}

TEST_F(AssistantDeliveryTest, InsertAtTheCursorSendsTheFieldAndShowsTheOutcomeBadge) {
    desktop->setValue(field, QStringLiteral("Liebe Anna,"));
    desktop->setSelection(field, 11, 0);
    const auto request = captureAtCaret();
    ASSERT_TRUE(request->caretPoint);
    ASSERT_TRUE(assistant->beginCursorStageAtCaret(request, nullptr, true));
    EXPECT_EQ(assistant->cursor().state, AssistantCursorState::listening);
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("[[mode:insert]] danke für alles"))));
    EXPECT_EQ(ask(QStringLiteral("Bedanke dich"), std::nullopt, request),
              Outcome(ProcessOutcome::Insert{QStringLiteral("danke für alles")}));
    const QJsonObject field = lastBody()[QStringLiteral("field_context")].toObject();
    EXPECT_EQ(field[QStringLiteral("field")].toObject()[QStringLiteral("before")].toString(),
              QStringLiteral("Liebe Anna,"));
    ASSERT_TRUE(assistant->pendingReplace());
    EXPECT_TRUE(assistant->pendingReplace()->insertsAtCursor);
    EXPECT_TRUE(assistant->cursorAwaitingFetch());
    EXPECT_EQ(assistant->cursor().state, AssistantCursorState::thinking);

    const auto record = assistant->takePendingReplace(QStringLiteral("danke für alles"));
    ASSERT_TRUE(record);
    assistant->confirmCursorInsertion(*record);
    scheduler().advance(130ms);
    EXPECT_EQ(assistant->cursor().state, AssistantCursorState::inserted);
    EXPECT_TRUE(assistant->cursor().visible);
    scheduler().advance(2s);
    EXPECT_FALSE(assistant->cursor().visible);
    EXPECT_TRUE(assistant->cursorStageActive());
    scheduler().advance(400ms);
    EXPECT_FALSE(assistant->cursorStageActive());
}

TEST_F(AssistantDeliveryTest, AMultiLineAnswerForASingleLineFieldGoesToThePanel) {
    desktop->setSelection(field, 5, 0);
    const auto request = captureAtCaret();
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("[[mode:insert]] eins\nzwei"))));
    EXPECT_EQ(ask(QStringLiteral("Schreib"), std::nullopt, request),
              Outcome(ProcessOutcome::Answer{QStringLiteral("eins\nzwei")}));
    EXPECT_FALSE(assistant->pendingReplace());
}

TEST_F(AssistantDeliveryTest, CursorStageWatchesAppSwitchesUntilTheQuestionIsSent) {
    desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    const auto request = captureAtCaret();
    ASSERT_TRUE(assistant->beginCursorStageAtCaret(request, nullptr, true));
    desktop->setFrontmost(200);
    scheduler().pumpUntil([&] { return placeLost > 0; }, 2s);
    EXPECT_EQ(placeLost, 1);
    desktop->setFrontmost(100);
    scheduler().settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(placeLost, 1) << "back to the request's application";

    // At the bottom of the screen nothing is watched; the stage keeps its generation on restart.
    const int generation = assistant->cursorGeneration();
    ASSERT_TRUE(assistant->restartCursorStageAtScreen(nullptr, false));
    EXPECT_EQ(assistant->cursorGeneration(), generation);
    EXPECT_FALSE(assistant->watchingPlace());
    EXPECT_EQ(assistant->cursor().state, AssistantCursorState::thinking);
}

TEST_F(AssistantDeliveryTest, EndingAStageThatAwaitsItsPasteWaitsThreeSeconds) {
    desktop->setSelection(field, 5, 0);
    const auto request = captureAtCaret();
    ASSERT_TRUE(assistant->beginCursorStageAtCaret(request, nullptr, false));
    server.queue("llm", HttpReply::json(200, llmAnswer(QStringLiteral("[[mode:insert]] ok"))));
    ask(QStringLiteral("x"), std::nullopt, request);
    ASSERT_TRUE(assistant->cursorAwaitingFetch());
    assistant->endCursorSession(true);
    EXPECT_TRUE(assistant->cursorStageActive());
    scheduler().advance(2900ms);
    EXPECT_TRUE(assistant->cursorStageActive());
    scheduler().advance(200ms);
    EXPECT_FALSE(assistant->cursorStageActive());
    EXPECT_FALSE(assistant->cursor().visible);
}

TEST_F(AssistantDeliveryTest, AStageNeedsACaretOrTheFrameOfASingleLineField) {
    const auto request = captureAtCaret();
    request->caretPoint->caret.reset();
    request->caretPoint->singleLine = false;
    EXPECT_FALSE(assistant->beginCursorStageAtCaret(request, nullptr, true));
    request->caretPoint->singleLine = true;
    EXPECT_TRUE(assistant->beginCursorStageAtCaret(request, nullptr, true));
}

TEST_F(AssistantDeliveryTest, OwnWindowInFrontGivesNoCursorRequestAndAPasswordFieldNoDraft) {
    desktop->addApplication(1, QStringLiteral("zelvanvoice"));
    const auto own = desktop->addTextField(desktop->addWindow(1), QStringLiteral("mine"));
    desktop->focus(own);
    EXPECT_FALSE(AssistantCursorRequest::capture(*fx, true));

    const auto secret =
        desktop->addTextField(window, QStringLiteral("pw"), QStringLiteral("AXSecureTextField"));
    desktop->focus(secret);
    const auto request = AssistantCursorRequest::capture(*fx, true);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->acceptsText);
    EXPECT_FALSE(request->hasDraft());
}

} // namespace zv::test
