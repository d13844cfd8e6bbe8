// The answer on its way into the field: the pending replacement handed to the insertion, the
// panel when the write failed, its withdrawal when the write is confirmed after all, and the
// outcome badge at the caret.

#include "assistant/AssistantSessionController.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "text/DictationMarkers.h"

namespace zv {

std::optional<AssistantSessionController::PendingReplace>
AssistantSessionController::takePendingReplace(const QString& text) {
    std::optional<PendingReplace> record = std::exchange(pendingReplace_, std::nullopt);
    if (record && DictationMarkers::replace(record->answer) == text)
        return record;
    return std::nullopt;
}

bool AssistantSessionController::deliverAnswer(const PendingReplace& record) {
    bool stageEnded = false;
    if (record.cursorStage && *record.cursorStage == cursorGeneration_) {
        endCursorSession(false);
        stageEnded = true;
    }
    if (record.authEpoch != authEpoch_)
        return false;
    if (!sessionToken())
        return false;
    bool fresh = true;
    if (presenter_.hasPanel()) {
        if (record.generation != contentGeneration_)
            return false;
        if (!captureStageOpenedPanel_) {
            fresh = false;
            if (conversation_.isEmpty() && lastOneShot_)
                conversation_.seedIfEmpty(lastOneShot_->question, lastOneShot_->answer,
                                          lastOneShot_->context);
            if (record.startsFachRoot) {
                ++contentGeneration_;
                conversation_.breakHere();
                conversationFachContext_ = record.fachContext;
            } else {
                conversation_.breakIfLong();
            }
            conversation_.append(AssistantConversation::withReference(record.question, record.context),
                                 record.question, record.answer);
            conversation_.setLastActivity(Scheduler::current().clock().wall());
            pendingQuestion_ = record.question;
            pendingAnswerIsDialog_ = true;
        }
    }
    if (fresh) {
        ++contentGeneration_;
        conversation_.reset();
        conversationFachContext_ = record.fachContext;
        rootFachContext_ = record.fachContext;
        lastOneShot_ = OneShot{record.question, record.answer, record.context, record.fieldContext};
        pendingQuestion_ = record.question;
        pendingAnswerIsDialog_ = false;
    }
    presentAnswer(record.answer, stageEnded);
    shownFallbackGeneration_ = contentGeneration_;
    return true;
}

void AssistantSessionController::presentAnswer(const QString& answer, bool endStage) {
    if (endStage)
        endCursorSession(false);
    const bool hinted = std::exchange(pendingCheckHint_, false);
    if (pendingAnswerIsDialog_)
        return showDialogPanel(hinted);
    presenter_.model().showAnswer(pendingQuestion_, answer, hinted);
    presenter_.show();
}

void AssistantSessionController::withdrawFallbackAnswer(const PendingReplace& record) {
    if (!presenter_.hasPanel() || !presenter_.isIdle() || !conversation_.isEmpty())
        return;
    if (!shownFallbackGeneration_ || *shownFallbackGeneration_ != contentGeneration_)
        return;
    if (!lastOneShot_ || lastOneShot_->question != record.question || lastOneShot_->answer != record.answer)
        return;
    shownFallbackGeneration_.reset();
    lastOneShot_.reset();
    ++contentGeneration_;
    hidePanelWithoutCallback();
}

void AssistantSessionController::hidePanelWithoutCallback() {
    suppressPanelClosedCallback_ = true;
    presenter_.hide();
    suppressPanelClosedCallback_ = false;
}

void AssistantSessionController::confirmCursorInsertion(const PendingReplace& record) {
    if (!record.cursorStage || *record.cursorStage != cursorGeneration_ || !cursorStageActive_ ||
        !cursorAwaitingFetch_)
        return;
    cursorAwaitingFetch_ = false;
    cursorQuestion_.reset();
    removePlaceObserver();
    QPointer<AssistantSessionController> self(this);
    const int generation = cursorGeneration_;
    Scheduler::current().after(MainQueue::instance(), kOutcomeDelay, [self, generation, record] {
        if (self)
            self->cursorOutcomeStep(generation, record.target, record.insertsAtCursor);
    });
}

void AssistantSessionController::cursorOutcomeStep(int generation, std::optional<SelectionTarget> target,
                                                   bool insertsAtCursor) {
    if (generation != cursorGeneration_ || !cursorStageActive_)
        return;
    std::optional<AssistantCaretPoint> point;
    const auto front = fields_.workspace().frontmostApplication();
    if (target && front && front->pid == target->pid) {
        FieldTextAccessor* fx = &fields_;
        const SelectionTarget t = *target;
        const auto read = fields_.snapshotRead<std::optional<AssistantCaretPoint>>(
            AssistantCursorRequest::kCaptureBudget, [fx, t] { return assistantCaretPoint(*fx, t); });
        if (read)
            point = *read;
    }
    if (generation != cursorGeneration_ || !cursorStageActive_)
        return;
    cursor_.showOutcome(insertsAtCursor ? AssistantCursorState::inserted : AssistantCursorState::replaced,
                        point);
    QPointer<AssistantSessionController> self(this);
    Scheduler::current().after(MainQueue::instance(), kOutcomeStageEnd, [self, generation] {
        if (!self || generation != self->cursorGeneration_)
            return;
        self->cursorStageActive_ = false;
        self->cursorRequest_.reset();
    });
}

} // namespace zv
