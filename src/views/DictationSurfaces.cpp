#include "views/DictationSurfaces.h"

#include "assistant/AnswerPresenter.h"
#include "assistant/AssistantCursor.h"
#include "views/livepill/LivePillPresenter.h"
#include "views/recorder/RecorderPresenter.h"

namespace zv {

void DictationSurfaces::attach(RecorderPresenter* recorder, LivePillPresenter* livePill) {
    recorder_ = recorder;
    livePill_ = livePill;
}

void DictationSurfaces::attachAssistant(AnswerPresenter* answer, AssistantCursorPresenter* cursor) {
    answer_ = answer;
    cursor_ = cursor;
}

bool DictationSurfaces::ownInputPanelVisible() const {
    return answer_ && answer_->inputFocused();
}

double DictationSurfaces::cursorPanelReservedHeight() const {
    return cursor_ ? cursor_->reservedBottomHeight() : 0.0;
}

void DictationSurfaces::showRecorder() {
    if (recorder_)
        recorder_->show();
}

void DictationSurfaces::hideRecorder() {
    if (recorder_)
        recorder_->hide();
}

void DictationSurfaces::showLivePill() {
    if (livePill_)
        livePill_->show();
}

void DictationSurfaces::hideLivePill() {
    if (livePill_)
        livePill_->hide();
}

bool DictationSurfaces::livePillVisible() const {
    return livePill_ && livePill_->visibility().isVisible();
}

} // namespace zv
