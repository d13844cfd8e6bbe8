#include "assistant/AnswerPresenter.h"

namespace zv {

void AnswerPresenter::show() {
    panel_ = true;
    Q_EMIT shown();
}

void AnswerPresenter::hide() {
    Q_EMIT closing();
    const bool had = panel_;
    panel_ = false;
    inputFocused_ = false;
    model_.setLiveDictation(AnswerModel::LiveDictationState::idle, nullptr);
    model_.setInput(QString());
    model_.clearTransientState();
    if (had)
        Q_EMIT hidden();
}

bool AnswerPresenter::hasContent() const {
    return !model_.pairs().empty() || model_.thinking() || model_.errorText() || !model_.input().isEmpty();
}

bool AnswerPresenter::isIdle() const {
    return model_.input().isEmpty() && !model_.thinking() && !model_.errorText() &&
           model_.liveDictation() == AnswerModel::LiveDictationState::idle;
}

void AnswerPresenter::startNewConversation() {
    model_.setPairs({}, false);
    model_.setCheckHintID(std::nullopt);
    model_.clearTransientState();
    model_.requestInputFocus();
}

void AnswerPresenter::resetForNewQuestion() {
    model_.setPairs({}, false);
    model_.clearTransientState();
    model_.setInput(QString());
}

void AnswerPresenter::endLiveDictation(bool flashSend) {
    if (model_.liveDictation() == AnswerModel::LiveDictationState::idle)
        return;
    model_.setLiveDictation(AnswerModel::LiveDictationState::idle, nullptr);
    if (flashSend && !model_.input().isEmpty())
        model_.flashSend();
}

void AnswerPresenter::markLiveRecording() {
    if (model_.liveDictation() != AnswerModel::LiveDictationState::idle)
        model_.setLiveDictation(AnswerModel::LiveDictationState::recording);
}

void AnswerPresenter::markLiveConnecting() {
    if (model_.liveDictation() == AnswerModel::LiveDictationState::recording)
        model_.setLiveDictation(AnswerModel::LiveDictationState::connecting);
}

void AnswerPresenter::appendToQuestion(const QString& text) {
    model_.setInput(AnswerModel::joinedQuestion(model_.input(), text));
}

AnswerInsertResult AnswerPresenter::insertAnswer(const QString& text,
                                                 AnswerInserter::LateFailure lateFailure) {
    return inserter_ ? inserter_->insertAnswer(text, std::move(lateFailure))
                     : AnswerInsertResult::notInserted;
}

} // namespace zv
