#include "assistant/AnswerModel.h"

namespace zv {

void AnswerModel::showSingle(const QString& question, const QString& answer, bool hinted) {
    pairs = {QA{0, question, answer, false}};
    checkHintID = hinted ? std::optional<int>(0) : std::nullopt;
    isDialog = false;
    clearTransientState();
}

void AnswerModel::showDialog(const std::vector<QA>& dialog, bool hinted) {
    pairs.clear();
    for (std::size_t i = 0; i < dialog.size(); ++i)
        pairs.push_back({int(i), dialog[i].question, dialog[i].answer, dialog[i].startsSegment});
    checkHintID = hinted && !pairs.empty() ? std::optional<int>(int(pairs.size()) - 1) : std::nullopt;
    isDialog = true;
    clearTransientState();
}

void AnswerModel::showThinking(const QString& text) {
    thinking = text;
    errorText.reset();
    errorRetry = nullptr;
    Q_EMIT changed();
}

void AnswerModel::showError(const QString& message, std::function<void()> retry) {
    thinking.reset();
    errorText = message;
    errorRetry = std::move(retry);
    Q_EMIT changed();
}

void AnswerModel::clearTransientState() {
    thinking.reset();
    errorText.reset();
    errorRetry = nullptr;
    Q_EMIT changed();
}

void AnswerModel::appendToQuestion(const QString& text) {
    if (text.isEmpty())
        return;
    if (input.isEmpty()) {
        input = text;
    } else {
        const QChar first = text.front();
        const bool joinTight = input.back().isSpace() || first == QLatin1Char('\n') ||
                               first == QLatin1Char('\r') || first.isPunct();
        input += joinTight ? text : QLatin1Char(' ') + text;
    }
    Q_EMIT changed();
}

void AnswerPresenter::present() {
    panel_ = true;
    Q_EMIT presented();
}

void AnswerPresenter::hide() {
    if (onClosed)
        onClosed();
    const bool had = panel_;
    panel_ = false;
    inputFocused_ = false;
    model_.liveDictation = AnswerModel::LiveDictationState::idle;
    model_.liveLevelMeter = nullptr;
    model_.input.clear();
    model_.clearTransientState();
    if (had)
        Q_EMIT hidden();
}

bool AnswerPresenter::hasContent() const {
    return !model_.pairs.empty() || model_.thinking || model_.errorText || !model_.input.isEmpty();
}

bool AnswerPresenter::isIdle() const {
    return model_.input.isEmpty() && !model_.thinking && !model_.errorText &&
           model_.liveDictation == AnswerModel::LiveDictationState::idle;
}

void AnswerPresenter::resetModel() {
    model_.pairs.clear();
    model_.isDialog = false;
    model_.checkHintID.reset();
    ++model_.inputFocusTick;
    model_.clearTransientState();
}

void AnswerPresenter::clearForCapture() {
    model_.pairs.clear();
    model_.isDialog = false;
    model_.input.clear();
    model_.clearTransientState();
}

void AnswerPresenter::markLiveRecording() {
    if (model_.liveDictation != AnswerModel::LiveDictationState::idle)
        model_.liveDictation = AnswerModel::LiveDictationState::recording;
    Q_EMIT model_.changed();
}

void AnswerPresenter::markLiveWaiting() {
    if (model_.liveDictation == AnswerModel::LiveDictationState::recording)
        model_.liveDictation = AnswerModel::LiveDictationState::connecting;
    Q_EMIT model_.changed();
}

void AnswerPresenter::endLiveDictation(bool signalInput) {
    if (model_.liveDictation == AnswerModel::LiveDictationState::idle)
        return;
    model_.liveDictation = AnswerModel::LiveDictationState::idle;
    model_.liveLevelMeter = nullptr;
    if (signalInput && !model_.input.isEmpty())
        ++model_.draftTick;
    Q_EMIT model_.changed();
}

} // namespace zv
