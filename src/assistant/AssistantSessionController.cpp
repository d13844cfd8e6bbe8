#include "assistant/AssistantSessionController.h"

#include "assistant/Log.h"
#include "assistant/SelectionCapture.h"
#include "foundation/Scheduler.h"
#include "networking/APIClient.h"

namespace zv {

namespace detail_AssistantSessionController {
QString newRequestID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace detail_AssistantSessionController

AssistantSessionController::AssistantSessionController(APIClient& api, FieldTextAccessor& fields,
                                                       SelectionCapture& selection,
                                                       const OwnPanelFocus& ownPanels)
    : api_(api), fields_(fields), selection_(selection), ownPanels_(ownPanels) {
    QPointer<AssistantSessionController> self(this);
    connect(&cursor_, &AssistantCursorPresenter::hiddenByScreenChange, this, [self] {
        if (!self || !self->cursorStageActive_)
            return;
        if (self->cursorAwaitingFetch_)
            self->endCursorSession(false);
        else
            Q_EMIT self->cursorPlaceLost();
    });
    connect(&presenter_, &AnswerPresenter::submitted, this, &AssistantSessionController::askTypedQuestion);
    connect(&presenter_, &AnswerPresenter::editFirstRequested, this,
            &AssistantSessionController::editFirstQuestion);
    connect(&presenter_, &AnswerPresenter::closing, this, &AssistantSessionController::handlePanelClosed);
    connect(&presenter_, &AnswerPresenter::resetRequested, this,
            &AssistantSessionController::resetConversation);
    connect(&presenter_.model(), &AnswerModel::retryRequested, this,
            &AssistantSessionController::retryInPanel);
}

AssistantSessionController::~AssistantSessionController() {
    removePlaceObserver();
}

// ---- Panel questions ----

void AssistantSessionController::askTypedQuestion(const QString& text) {
    startPanelQuestion(text, std::nullopt, std::nullopt, std::nullopt);
}

void AssistantSessionController::startPanelQuestion(const QString& question,
                                                    const std::optional<QString>& context,
                                                    const std::optional<AssistantFieldContext>& fieldContext,
                                                    const std::optional<QString>& requestID) {
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto token = sessionToken();
    if (!token)
        return;
    FollowUpRequest request;
    request.requestID = requestID.value_or(detail_AssistantSessionController::newRequestID());
    if (conversation_.isEmpty() && lastOneShot_)
        conversation_.seedIfEmpty(lastOneShot_->question, lastOneShot_->answer, lastOneShot_->context);
    presenter_.model().showThinking(trimmed);
    presenter_.show();
    request.sentAt = Scheduler::current().clock().wall();
    const QString text = AssistantConversation::withReference(trimmed, context);
    request.messages = conversation_.prepareMessages(text, request.sentAt, presenter_.hasPanel());
    request.generation = contentGeneration_;
    request.fieldContext = fieldContext;
    request.token = *token;
    request.question = trimmed;
    if (context)
        request.sendContent = text;
    request.context = context;
    runFollowUpRequest(std::move(request));
}

void AssistantSessionController::editFirstQuestion(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const auto pairs = conversation_.displayPairs();
    std::optional<QString> first;
    if (!pairs.empty())
        first = pairs.front().question;
    else if (lastOneShot_)
        first = lastOneShot_->question;
    OneShotRequest request;
    if (lastOneShot_ && (!first || lastOneShot_->question == *first)) {
        request.reference = lastOneShot_->context;
        request.fieldContext = lastOneShot_->fieldContext;
    }
    request.fachContext = rootFachContext_;
    const auto token = sessionToken();
    if (!token)
        return;
    request.requestID = detail_AssistantSessionController::newRequestID();
    presenter_.model().showThinking(trimmed);
    presenter_.show();
    request.question = trimmed;
    request.token = *token;
    request.generation = contentGeneration_;
    runOneShotRequest(std::move(request));
}

void AssistantSessionController::handlePanelClosed() {
    captureStageActive_ = false;
    captureStageOpenedPanel_ = false;
    if (suppressPanelClosedCallback_)
        return;
    ++contentGeneration_;
    Q_EMIT panelClosed();
}

std::optional<AssistantFieldContext>
AssistantSessionController::fieldContextToSend(const std::optional<QString>& fachContext,
                                               const std::optional<AssistantFieldContext>& captured) const {
    if (fachContext)
        return std::nullopt;
    return fieldContextAllowed() ? captured : std::nullopt;
}

void AssistantSessionController::showDialogPanel(bool hinted) {
    std::vector<AnswerModel::Turn> dialog;
    for (const auto& pair : conversation_.displayPairs())
        dialog.push_back({pair.question, pair.answer, pair.startsSegment});
    presenter_.model().showDialog(dialog, hinted);
    presenter_.show();
}

void AssistantSessionController::runFollowUpRequest(FollowUpRequest request) {
    QPointer<AssistantSessionController> self(this);
    const auto field = fieldContextToSend(conversationFachContext_, request.fieldContext);
    api_.continueConversation(
        request.messages, conversationFachContext_, field, request.requestID, request.token,
        [self, request](APIResult<QString> answer) {
            if (!self)
                return;
            const bool current =
                request.generation == self->contentGeneration_ && self->presenter_.hasPanel();
            if (answer) {
                if (!current)
                    return;
                self->conversation_.append(request.sendContent.value_or(request.question), request.question,
                                           *answer);
                self->conversation_.setLastActivity(request.sentAt);
                self->showDialogPanel(false);
                Q_EMIT self->resultPresented();
                return;
            }
            const Failure failure = answer.error();
            if (!current)
                return self->reportSessionFailureIfCurrent(failure, request.token);
            qCInfo(lcAssistant).noquote() << QStringLiteral("Assistent (Eingabefeld) fehlgeschlagen: %1")
                                                 .arg(answer.error().errorDescription());
            self->presentPanelFailure(failure, request.token, request);
        });
}

void AssistantSessionController::runOneShotRequest(OneShotRequest request) {
    QPointer<AssistantSessionController> self(this);
    const auto field = fieldContextToSend(request.fachContext, request.fieldContext);
    api_.askAssistant(
        request.question, request.reference, request.fachContext, field, request.requestID, request.token,
        [self, request](APIResult<AssistantResult> result) {
            if (!self)
                return;
            const bool current =
                request.generation == self->contentGeneration_ && self->presenter_.hasPanel();
            if (!result) {
                if (!current)
                    return self->reportSessionFailureIfCurrent(result.error(), request.token);
                qCInfo(lcAssistant).noquote()
                    << QStringLiteral("Assistent (Panel-One-Shot) fehlgeschlagen: %1")
                           .arg(result.error().errorDescription());
                return self->presentPanelFailure(result.error(), request.token, request);
            }
            if (!current)
                return;
            if (result->text.isEmpty())
                return self->presentPanelFailure(EmptyAssistantAnswer{}, request.token, request);
            const QString answer = result->text;
            auto& conversation = self->conversation_;
            const bool dialog = request.continuesDialog && (!conversation.isEmpty() || self->lastOneShot_);
            if (dialog) {
                if (conversation.isEmpty())
                    conversation.seedIfEmpty(self->lastOneShot_->question, self->lastOneShot_->answer,
                                             self->lastOneShot_->context);
                ++self->contentGeneration_;
                conversation.breakHere();
                self->conversationFachContext_ = request.fachContext;
                conversation.append(AssistantConversation::withReference(request.question, request.reference),
                                    request.question, answer);
                conversation.setLastActivity(Scheduler::current().clock().wall());
                self->pendingQuestion_ = request.question;
                self->pendingAnswerIsDialog_ = true;
                self->showDialogPanel(result->checkHint);
            } else {
                self->contentGeneration_ = request.generation + 1;
                conversation.reset();
                self->conversationFachContext_ = request.fachContext;
                self->rootFachContext_ = request.fachContext;
                self->lastOneShot_ =
                    OneShot{request.question, answer, request.reference, request.fieldContext};
                self->presenter_.model().showAnswer(request.question, answer, result->checkHint);
                self->presenter_.show();
            }
            Q_EMIT self->resultPresented();
        });
}

void AssistantSessionController::restartOneShot(OneShotRequest captured) {
    captured.continuesDialog = captured.continuesDialog && captured.generation == contentGeneration_;
    const auto token = sessionToken();
    if (!token)
        return;
    presenter_.model().showThinking(captured.question);
    presenter_.show();
    captured.token = *token;
    captured.generation = contentGeneration_;
    runOneShotRequest(std::move(captured));
}

void AssistantSessionController::retryFromNotice(OneShotRequest captured) {
    const bool sameGeneration = captured.generation == contentGeneration_;
    bool continues = false;
    if (presenter_.hasPanel() && presenter_.hasContent()) {
        if (sameGeneration && !captured.continuesDialog)
            return startPanelQuestion(captured.question, captured.reference, captured.fieldContext,
                                      captured.requestID);
        continues = captured.continuesDialog && sameGeneration;
    }
    const auto token = sessionToken();
    if (!token)
        return;
    presenter_.model().showThinking(captured.question);
    presenter_.show();
    OneShotRequest request = captured;
    request.token = *token;
    request.generation = contentGeneration_;
    request.continuesDialog = continues;
    runOneShotRequest(std::move(request));
}

void AssistantSessionController::retryInPanel() {
    // A copy: the retry starts the question again, which replaces the error it belongs to.
    const std::optional<PanelRetry> retry = panelRetry_;
    if (!retry)
        return;
    if (const auto* followUp = std::get_if<FollowUpRequest>(&*retry))
        return startPanelQuestion(followUp->question, followUp->context, followUp->fieldContext,
                                  followUp->requestID);
    restartOneShot(std::get<OneShotRequest>(*retry));
}

// ---- Cancel, reset, stages ----

void AssistantSessionController::cancel() {
    endCursorSession(false);
    ++contentGeneration_;
    conversation_.reset();
    lastOneShot_.reset();
    pendingReplace_.reset();
    conversationFachContext_.reset();
    rootFachContext_.reset();
    ++authEpoch_;
}

void AssistantSessionController::resetConversation() {
    ++contentGeneration_;
    conversation_.reset();
    lastOneShot_.reset();
    rootFachContext_ = conversationFachContext_;
    captureStageActive_ = false;
    captureStageOpenedPanel_ = false;
    presenter_.startNewConversation();
    Q_EMIT conversationReset();
}

bool AssistantSessionController::isAnswerInputFocused() const {
    return presenter_.inputFocused();
}

void AssistantSessionController::beginPanelCaptureStage(LevelMeter* meter) {
    const bool shown = presenter_.hasPanel();
    captureStageActive_ = true;
    captureStageOpenedPanel_ = !shown;
    if (!shown) {
        ++contentGeneration_;
        conversation_.reset();
        lastOneShot_.reset();
        presenter_.resetForNewQuestion();
    }
    presenter_.model().setLiveDictation(AnswerModel::LiveDictationState::connecting, meter);
    presenter_.show();
}

void AssistantSessionController::attachPanelLiveMeter(LevelMeter* meter) {
    presenter_.model().setLiveDictation(AnswerModel::LiveDictationState::connecting, meter);
}

void AssistantSessionController::handOverCursorQuestionToPanel(LevelMeter* meter, bool stillListening) {
    const std::optional<QString> question = cursorQuestion_;
    endCursorSession(false);
    beginPanelCaptureStage(std::move(meter));
    if (stillListening)
        return presenter_.markLiveRecording();
    if (!question)
        return presenter_.markLiveConnecting();
    AnswerModel& model = presenter_.model();
    model.setLiveDictation(AnswerModel::LiveDictationState::idle, nullptr);
    model.showThinking(*question);
    presenter_.show();
}

} // namespace zv
