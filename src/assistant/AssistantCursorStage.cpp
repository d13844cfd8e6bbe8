// The badge's stage at the text cursor: started at the caret or at the bottom of the screen, kept
// in step with the dictation's phase, watching for the user leaving the application, and ended.

#include "assistant/AssistantSessionController.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

namespace zv {

bool AssistantSessionController::beginCursorStageAtCaret(std::shared_ptr<AssistantCursorRequest> request,
                                                         LevelMeter* meter, bool stillListening) {
    if (!request || !request->acceptsText || !request->caretPoint)
        return false;
    const AssistantCaretPoint& point = *request->caretPoint;
    if (!point.caret && !(point.fieldFrame && point.singleLine))
        return false;
    const auto state = stillListening ? AssistantCursorState::listening : AssistantCursorState::thinking;
    if (!cursor_.showAtCaret(point, state, std::move(meter)))
        return false;
    ++cursorGeneration_;
    cursorStageActive_ = true;
    cursorRequest_ = std::move(request);
    cursorAwaitingFetch_ = false;
    if (!placeObserver_) {
        QPointer<AssistantSessionController> self(this);
        placeObserver_ = connect(
            &fields_.workspace(), &Workspace::applicationActivated, this,
            [self](std::int64_t pid) {
                if (self)
                    self->handleAppActivation(pid);
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool AssistantSessionController::beginCursorStageAtScreen(std::shared_ptr<AssistantCursorRequest> request,
                                                          LevelMeter* meter, bool stillListening) {
    const auto state = stillListening ? AssistantCursorState::listening : AssistantCursorState::thinking;
    if (!cursor_.showAtScreenBottom(state, std::move(meter)))
        return false;
    removePlaceObserver();
    ++cursorGeneration_;
    cursorStageActive_ = true;
    cursorRequest_ = std::move(request);
    cursorAwaitingFetch_ = false;
    return true;
}

bool AssistantSessionController::restartCursorStageAtScreen(LevelMeter* meter, bool stillListening) {
    if (cursorRequest_) {
        cursorRequest_->cancelDraft();
        cursorRequest_.reset();
    }
    removePlaceObserver();
    const auto state = stillListening ? AssistantCursorState::listening : AssistantCursorState::thinking;
    if (!cursor_.showAtScreenBottom(state, std::move(meter)))
        return false;
    cursorStageActive_ = true;
    cursorAwaitingFetch_ = false;
    return true;
}

void AssistantSessionController::removePlaceObserver() {
    if (placeObserver_)
        disconnect(placeObserver_);
    placeObserver_ = {};
}

void AssistantSessionController::handleAppActivation(std::int64_t pid) {
    if (!cursorStageActive_ || cursorAwaitingFetch_)
        return;
    if (cursorRequest_ && cursorRequest_->app.pid == pid)
        return;
    Q_EMIT cursorPlaceLost();
}

void AssistantSessionController::setCursorBadgeState(AssistantCursorState state) {
    if (!cursorStageActive_ || cursorAwaitingFetch_ || !cursor_.visible)
        return;
    cursor_.setState(state);
}

void AssistantSessionController::endCursorSessionIfStillFetching(int generation) {
    if (generation == cursorGeneration_ && cursorAwaitingFetch_)
        endCursorSession(false);
}

void AssistantSessionController::endCursorSession(bool wait) {
    if (wait && cursorAwaitingFetch_) {
        QPointer<AssistantSessionController> self(this);
        const int generation = cursorGeneration_;
        Scheduler::current().after(MainQueue::instance(), kStageEndWait, [self, generation] {
            if (self)
                self->endCursorSessionIfStillFetching(generation);
        });
        return;
    }
    if (cursorRequest_)
        cursorRequest_->cancelDraft();
    cursorRequest_.reset();
    cursorQuestion_.reset();
    cursorAwaitingFetch_ = false;
    ++cursorGeneration_;
    cursorStageActive_ = false;
    removePlaceObserver();
    cursor_.hide();
}

} // namespace zv
