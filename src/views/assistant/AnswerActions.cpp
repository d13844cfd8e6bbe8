#include "views/assistant/AnswerActions.h"

#include "assistant/AnswerPresenter.h"
#include "foundation/MainQueue.h"
#include "views/assistant/AnswerViewModel.h"

namespace zv {

void AnswerCopyAction::setView(AnswerViewModel* view) {
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
}

// The check mark stays until 1.6 s after the latest click; a failed write shows the warning for
// the same time.
void AnswerCopyAction::copy(const QString& plainText) {
    const bool written = view_ && view_->copyAnswer(plainText);
    copied_ = written;
    failed_ = !written;
    Q_EMIT stateChanged();
    const int mine = ++generation_;
    MainQueue::instance().asyncAfter(kShown, [self = QPointer(this), mine] {
        if (!self || self->generation_ != mine)
            return;
        self->copied_ = self->failed_ = false;
        Q_EMIT self->stateChanged();
    });
}

void AnswerInsertAction::setView(AnswerViewModel* view) {
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT viewChanged();
}

void AnswerInsertAction::insert(const QString& plainText) {
    const int mine = ++generation_;
    auto lateFailure = [self = QPointer(this), mine] {
        if (self && self->generation_ == mine)
            self->show(Failed, mine);
    };
    const AnswerInsertResult result =
        view_ ? view_->insertAnswer(plainText, lateFailure) : AnswerInsertResult::notInserted;
    switch (result) {
    case AnswerInsertResult::inserted:
        return show(Inserted, mine);
    case AnswerInsertResult::notInserted:
        return show(Failed, mine);
    case AnswerInsertResult::busy:
        return;
    }
}

void AnswerInsertAction::show(Feedback feedback, int generation) {
    if (feedback_ != feedback) {
        feedback_ = feedback;
        Q_EMIT feedbackChanged();
    }
    const auto shown = feedback == Inserted ? kInsertedShown : kFailedShown;
    MainQueue::instance().asyncAfter(shown, [self = QPointer(this), generation, feedback] {
        if (!self || self->generation_ != generation || self->feedback_ != feedback)
            return;
        self->feedback_ = None;
        Q_EMIT self->feedbackChanged();
    });
}

void AnswerHoverReveal::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    Q_EMIT hoveredChanged();
    hide_.cancel();
    if (hovered)
        return setRevealed(true);
    hide_ = MainQueue::instance().asyncAfter(kHideDelay, [self = QPointer(this)] {
        if (self)
            self->setRevealed(false);
    });
}

void AnswerHoverReveal::setRevealed(bool revealed) {
    if (revealed_ == revealed)
        return;
    revealed_ = revealed;
    Q_EMIT revealedChanged();
}

} // namespace zv
