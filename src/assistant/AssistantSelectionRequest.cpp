// A spoken question at the end of an assistant dictation: about the selected text, at the cursor,
// or as a follow-up to the dialog in the open panel.

#include "assistant/AssistantSessionController.h"

#include "assistant/SelectionCapture.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"
#include "networking/APIClient.h"

namespace zv {

struct AssistantSessionController::SpokenFlow {
    QString question;
    QString token;
    std::optional<QString> fachContext;
    std::shared_ptr<AssistantCursorRequest> cursorRequest;
    Done done;

    std::optional<QString> selected;
    std::optional<SelectionTarget> selectionTarget;
    std::optional<AssistantFieldContext> fieldContext;
    std::optional<SelectionTarget> cursorTarget;
    int generation = 0;
    int epoch = 0;
    QString requestID;
    bool dialogInPanel = false;
    bool startsFachRoot = false;
    WallTime sentAt;
    bool finished = false;

    void finish(Outcome outcome) {
        if (finished)
            return;
        finished = true;
        if (done)
            done(std::move(outcome));
    }
};

namespace detail_AssistantSelectionRequest {
bool emptySelection(const SelectionTarget& target) {
    const SelectionPosition& p = target.resolvedPosition ? *target.resolvedPosition : target.position;
    return p.kind == SelectionPosition::Kind::range ? p.second == 0 : p.first == p.second;
}
void count(TelemetryCounter counter) {
    ZVDiag::shared().count(counter);
}
} // namespace detail_AssistantSelectionRequest

void AssistantSessionController::askAboutSelection(const QString& question, const QString& token,
                                                   const std::optional<QString>& fachContext,
                                                   std::shared_ptr<AssistantCursorRequest> cursorRequest,
                                                   Done done) {
    if (dictation_)
        dictation_->markAssisting();
    pendingReplace_.reset();
    cursorQuestion_ = question;
    if (cursorStageActive_)
        cursor_.setState(AssistantCursorState::thinking);
    auto flow = std::make_shared<SpokenFlow>();
    flow->question = question;
    flow->token = token;
    flow->fachContext = fachContext;
    flow->cursorRequest = std::move(cursorRequest);
    flow->done = std::move(done);
    QPointer<AssistantSessionController> self(this);
    selection_.selectedText([self, flow](std::optional<QString> selected) {
        if (!self)
            return flow->finish(ProcessOutcome::AssistantAbandoned{});
        self->selectionRead(flow, std::move(selected));
    });
}

void AssistantSessionController::selectionRead(std::shared_ptr<SpokenFlow> flow,
                                               std::optional<QString> selected) {
    using namespace detail_AssistantSelectionRequest;
    flow->selected = std::move(selected);
    if (flow->selected)
        flow->selectionTarget = captureSelectionTarget(fields_);
    flow->dialogInPanel = presenter_.hasPanel() && !captureStageOpenedPanel_;
    flow->startsFachRoot =
        flow->dialogInPanel && flow->selected && (flow->fachContext || conversationFachContext_);
    flow->generation = contentGeneration_;
    flow->epoch = authEpoch_;
    if (captureStageActive_) {
        presenter_.endLiveDictation(false);
        presenter_.model().showThinking(flow->question);
        presenter_.show();
    }
    if (!flow->selected && flow->dialogInPanel) {
        endCursorSession(false);
        return askFollowUp(flow->question, flow->token, flow->fachContext, flow->cursorRequest, flow->done);
    }
    const auto& request = flow->cursorRequest;
    if (!request)
        return sendSelectionRequest(flow);
    if (flow->fachContext || !fieldContextAllowed()) {
        count(TelemetryCounter::assistantCursorDraftOff);
        return sendSelectionRequest(flow);
    }
    if (!request->target || !request->target->isStillCurrent(fields_)) {
        count(TelemetryCounter::assistantCursorNoDraft);
        return sendSelectionRequest(flow);
    }
    QPointer<AssistantSessionController> self(this);
    request->awaitDraft([self, flow](std::optional<AssistantFieldContext> draft) {
        if (!self)
            return flow->finish(ProcessOutcome::AssistantAbandoned{});
        if (flow->epoch != self->authEpoch_ ||
            (flow->dialogInPanel && flow->generation != self->contentGeneration_))
            return flow->finish(ProcessOutcome::AssistantAbandoned{});
        const auto& target = flow->cursorRequest->target;
        if (!self->fieldContextAllowed() || !target->isStillCurrent(self->fields_))
            draft.reset();
        if (draft && !flow->selected && emptySelection(*target))
            flow->cursorTarget = target;
        if (!draft)
            count(TelemetryCounter::assistantCursorNoDraft);
        flow->fieldContext = std::move(draft);
        self->sendSelectionRequest(flow);
    });
}

void AssistantSessionController::sendSelectionRequest(std::shared_ptr<SpokenFlow> flow) {
    flow->requestID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QPointer<AssistantSessionController> self(this);
    api_.askAssistant(flow->question, flow->selected, flow->fachContext, flow->fieldContext, flow->requestID,
                      flow->token, [self, flow](APIResult<AssistantResult> result) {
                          if (!self)
                              return flow->finish(ProcessOutcome::AssistantAbandoned{});
                          if (!result)
                              return self->failSpoken(flow, result.error(), false);
                          self->handleAssistantReply(flow, *result);
                      });
}

void AssistantSessionController::handleAssistantReply(std::shared_ptr<SpokenFlow> flow,
                                                      AssistantResult result) {
    using namespace detail_AssistantSelectionRequest;
    if (flow->epoch != authEpoch_ || (flow->dialogInPanel && flow->generation != contentGeneration_))
        return flow->finish(ProcessOutcome::AssistantAbandoned{});
    switch (result.mode) {
    case AssistantResult::Mode::Replace: {
        const bool possible = flow->selected && flow->selectionTarget &&
                              flow->selectionTarget->isStillCurrent(fields_) && !ownPanels_.ownPanelIsKey() &&
                              !targetRefuses();
        if (!possible)
            break;
        QPointer<AssistantSessionController> self(this);
        // The selection must still read the same before the answer may replace it.
        selection_.selectedText([self, flow, result](std::optional<QString> now) {
            if (!self)
                return flow->finish(ProcessOutcome::AssistantAbandoned{});
            self->finishReplaceCheck(flow, result, std::move(now));
        });
        return;
    }
    case AssistantResult::Mode::Insert: {
        const bool singleLine =
            (flow->cursorRequest && flow->cursorRequest->caretPoint &&
             flow->cursorRequest->caretPoint->singleLine) ||
            (flow->fieldContext && flow->fieldContext->field.kind == QLatin1String("single"));
        if (flow->fachContext || !flow->fieldContext || !flow->cursorTarget) {
            count(TelemetryCounter::assistantCursorInsertNoTarget);
            break;
        }
        if (!flow->cursorTarget->isStillCurrent(fields_) || ownPanels_.ownPanelIsKey() || targetRefuses()) {
            count(TelemetryCounter::assistantCursorInsertMoved);
            break;
        }
        if (singleLine && containsLineBreak(result.text)) {
            count(TelemetryCounter::assistantCursorInsertMultiline);
            break;
        }
        pendingReplace_ =
            PendingReplace{flow->question,
                           result.text,
                           std::nullopt,
                           authEpoch_,
                           flow->cursorTarget,
                           false,
                           flow->fachContext,
                           flow->generation,
                           true,
                           flow->fieldContext,
                           cursorStageActive_ ? std::optional<int>(cursorGeneration_) : std::nullopt};
        count(TelemetryCounter::assistantCursorInsert);
        pendingCheckHint_ = false;
        cursorAwaitingFetch_ = cursorStageActive_;
        return flow->finish(ProcessOutcome::Insert{result.text});
    }
    case AssistantResult::Mode::Answer:
        break;
    }
    answerInPanel(flow, result.text, result.checkHint);
}

void AssistantSessionController::finishReplaceCheck(std::shared_ptr<SpokenFlow> flow, AssistantResult result,
                                                    std::optional<QString> now) {
    if (flow->epoch != authEpoch_ || (flow->dialogInPanel && flow->generation != contentGeneration_))
        return flow->finish(ProcessOutcome::AssistantAbandoned{});
    if (now != flow->selected)
        return answerInPanel(flow, result.text, result.checkHint);
    pendingReplace_ =
        PendingReplace{flow->question,
                       result.text,
                       flow->selected,
                       authEpoch_,
                       flow->selectionTarget,
                       flow->startsFachRoot,
                       flow->fachContext,
                       flow->generation,
                       false,
                       flow->fieldContext,
                       cursorStageActive_ ? std::optional<int>(cursorGeneration_) : std::nullopt};
    pendingCheckHint_ = false;
    cursorAwaitingFetch_ = cursorStageActive_;
    flow->finish(ProcessOutcome::Insert{result.text});
}

bool AssistantSessionController::targetRefuses() const {
    return assistantRefusesText(fields_, fields_.focusedElement());
}

void AssistantSessionController::answerInPanel(std::shared_ptr<SpokenFlow> flow, const QString& answer,
                                               bool hinted) {
    if (answer.isEmpty())
        return failSpoken(flow, EmptyAssistantAnswer{}, false);
    if (flow->dialogInPanel) {
        if (conversation_.isEmpty() && lastOneShot_)
            conversation_.seedIfEmpty(lastOneShot_->question, lastOneShot_->answer, lastOneShot_->context);
        if (flow->startsFachRoot) {
            ++contentGeneration_;
            conversation_.breakHere();
            conversationFachContext_ = flow->fachContext;
        } else {
            conversation_.breakIfLong();
        }
        conversation_.append(AssistantConversation::withReference(flow->question, flow->selected),
                             flow->question, answer);
        conversation_.setLastActivity(Scheduler::current().clock().wall());
        pendingQuestion_ = flow->question;
        pendingAnswerIsDialog_ = true;
    } else {
        ++contentGeneration_;
        conversation_.reset();
        conversationFachContext_ = flow->fachContext;
        rootFachContext_ = flow->fachContext;
        lastOneShot_ = OneShot{flow->question, answer, flow->selected, flow->fieldContext};
        pendingQuestion_ = flow->question;
        pendingAnswerIsDialog_ = false;
    }
    pendingCheckHint_ = hinted;
    flow->finish(ProcessOutcome::Answer{answer});
}

void AssistantSessionController::failSpoken(std::shared_ptr<SpokenFlow> flow, const Failure& failure,
                                            bool followUp) {
    const bool stale = followUp ? flow->generation != contentGeneration_
                                : flow->epoch != authEpoch_ ||
                                      (flow->dialogInPanel && flow->generation != contentGeneration_);
    if (stale) {
        const auto* api = std::get_if<APIError>(&failure);
        if (api && api->isUnauthorized() && sessionToken() == flow->token)
            reportToDictation(*api, failureMessage(failure), flow->token);
        return flow->finish(ProcessOutcome::AssistantAbandoned{});
    }
    endCursorSession(false);
    OneShotRequest retry;
    retry.question = flow->question;
    retry.requestID = flow->requestID;
    retry.token = flow->token;
    retry.generation = flow->generation;
    if (followUp) {
        retry.fachContext = conversationFachContext_;
        retry.fieldContext = conversationFachContext_ ? std::nullopt : flow->fieldContext;
        retry.continuesDialog = false;
    } else {
        retry.fachContext = flow->fachContext;
        retry.fieldContext = flow->fieldContext;
        retry.reference = flow->selected;
        retry.continuesDialog = flow->startsFachRoot;
    }
    flow->finish(handleRequestFailure(failure, flow->token, std::move(retry)));
}

// ---- Follow-up by voice ----

void AssistantSessionController::askFollowUp(const QString& question, const QString& token,
                                             const std::optional<QString>& fachContext,
                                             std::shared_ptr<AssistantCursorRequest> cursorRequest,
                                             Done done) {
    if (dictation_)
        dictation_->markAssisting();
    auto flow = std::make_shared<SpokenFlow>();
    flow->question = question;
    flow->token = token;
    flow->fachContext = fachContext;
    flow->cursorRequest = std::move(cursorRequest);
    flow->done = std::move(done);
    const bool panelDialog = presenter_.hasPanel() && !captureStageOpenedPanel_;
    const std::optional<QString> effective = panelDialog ? conversationFachContext_ : fachContext;
    const auto& request = flow->cursorRequest;
    if (request && !effective && fieldContextAllowed() && request->target &&
        request->target->isStillCurrent(fields_)) {
        const int generation = contentGeneration_;
        QPointer<AssistantSessionController> self(this);
        request->awaitDraft([self, flow, generation](std::optional<AssistantFieldContext> draft) {
            if (!self)
                return flow->finish(ProcessOutcome::AssistantAbandoned{});
            if (generation != self->contentGeneration_)
                return flow->finish(ProcessOutcome::AssistantAbandoned{});
            if (!self->fieldContextAllowed() || !flow->cursorRequest->target->isStillCurrent(self->fields_))
                draft.reset();
            flow->fieldContext = std::move(draft);
            self->sendFollowUp(flow);
        });
        return;
    }
    sendFollowUp(flow);
}

void AssistantSessionController::sendFollowUp(std::shared_ptr<SpokenFlow> flow) {
    const bool panelOpen = presenter_.hasPanel();
    if (!panelOpen || captureStageOpenedPanel_) {
        if (flow->fachContext != conversationFachContext_)
            conversation_.reset();
        conversationFachContext_ = flow->fachContext;
        if (conversation_.isEmpty())
            rootFachContext_ = flow->fachContext;
    }
    if (conversation_.isEmpty() && panelOpen && lastOneShot_)
        conversation_.seedIfEmpty(lastOneShot_->question, lastOneShot_->answer, lastOneShot_->context);
    flow->sentAt = Scheduler::current().clock().wall();
    const QList<LLMMessage> messages = conversation_.prepareMessages(flow->question, flow->sentAt, panelOpen);
    flow->generation = contentGeneration_;
    flow->requestID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (conversationFachContext_)
        flow->fieldContext.reset();
    QPointer<AssistantSessionController> self(this);
    api_.continueConversation(messages, conversationFachContext_, flow->fieldContext, flow->requestID,
                              flow->token, [self, flow](APIResult<QString> answer) {
                                  if (!self)
                                      return flow->finish(ProcessOutcome::AssistantAbandoned{});
                                  if (!answer)
                                      return self->failSpoken(flow, answer.error(), true);
                                  if (flow->generation != self->contentGeneration_)
                                      return flow->finish(ProcessOutcome::AssistantAbandoned{});
                                  self->conversation_.append(flow->question, flow->question, *answer);
                                  self->conversation_.setLastActivity(flow->sentAt);
                                  self->pendingQuestion_ = flow->question;
                                  self->pendingAnswerIsDialog_ = true;
                                  flow->finish(ProcessOutcome::Answer{*answer});
                              });
}

} // namespace zv
