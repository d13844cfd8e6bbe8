#include "assistant/AnswerModel.h"

#include "text/Characters.h"
#include "text/TextSeamRules.h"

#include <QVariantMap>

namespace zv {

QVariantList AnswerModel::pairList() const {
    QVariantList list;
    list.reserve(qsizetype(pairs_.size()));
    for (const QA& qa : pairs_)
        list.push_back(QVariantMap{{QStringLiteral("id"), qa.id},
                                   {QStringLiteral("question"), qa.question},
                                   {QStringLiteral("answer"), qa.answer},
                                   {QStringLiteral("startsSegment"), qa.startsSegment}});
    return list;
}

void AnswerModel::setInput(const QString& input) {
    if (input_ == input)
        return;
    input_ = input;
    Q_EMIT inputChanged();
}

void AnswerModel::setPairs(std::vector<QA> pairs, bool isDialog) {
    if (pairs_ != pairs) {
        pairs_ = std::move(pairs);
        Q_EMIT pairsChanged();
    }
    if (isDialog_ != isDialog) {
        isDialog_ = isDialog;
        Q_EMIT isDialogChanged();
    }
}

void AnswerModel::setCheckHintID(std::optional<int> id) {
    if (checkHintID_ == id)
        return;
    checkHintID_ = id;
    Q_EMIT checkHintIDChanged();
}

void AnswerModel::showAnswer(const QString& question, const QString& answer, bool checkHint) {
    setPairs({QA{0, question, answer, false}}, false);
    setCheckHintID(checkHint ? std::optional<int>(0) : std::nullopt);
    clearTransientState();
}

void AnswerModel::showDialog(const std::vector<Turn>& turns, bool checkHint) {
    std::vector<QA> pairs;
    pairs.reserve(turns.size());
    for (std::size_t i = 0; i < turns.size(); ++i)
        pairs.push_back({int(i), turns[i].question, turns[i].answer, turns[i].startsSegment});
    const int count = int(pairs.size());
    setPairs(std::move(pairs), true);
    setCheckHintID(checkHint && count > 0 ? std::optional<int>(count - 1) : std::nullopt);
    clearTransientState();
}

void AnswerModel::setThinking(std::optional<QString> thinking) {
    if (thinking_ == thinking)
        return;
    thinking_ = std::move(thinking);
    Q_EMIT thinkingChanged();
}

void AnswerModel::setError(std::optional<QString> text, bool retryable) {
    const bool changed = errorText_ != text || errorRetryable_ != retryable || retryable;
    errorText_ = std::move(text);
    errorRetryable_ = retryable;
    if (changed)
        Q_EMIT errorChanged();
}

void AnswerModel::showThinking(const QString& question) {
    setThinking(question);
    setError(std::nullopt, false);
}

void AnswerModel::showError(const QString& message, bool retryable) {
    setError(message, retryable);
}

void AnswerModel::clearTransientState() {
    setThinking(std::nullopt);
    setError(std::nullopt, false);
}

void AnswerModel::retry() {
    if (errorRetryable_)
        Q_EMIT retryRequested();
}

void AnswerModel::setLiveDictation(LiveDictationState state, LevelMeter* meter) {
    LevelMeter* const newMeter = state == LiveDictationState::idle ? nullptr : meter;
    const bool meterChanged = liveLevelMeter_ != newMeter;
    liveLevelMeter_ = newMeter;
    if (liveDictation_ != state) {
        liveDictation_ = state;
        Q_EMIT liveDictationChanged();
    }
    if (meterChanged)
        Q_EMIT liveLevelMeterChanged();
}

void AnswerModel::flashSend() {
    ++sendFlashTick_;
    Q_EMIT sendFlashTickChanged();
}

void AnswerModel::requestInputFocus() {
    ++inputFocusTick_;
    Q_EMIT inputFocusTickChanged();
}

// Without a space after white space, before a line break or closing punctuation, and before a
// quotation mark that closes a quotation (followed by nothing, white space or punctuation).
QString AnswerModel::joinedQuestion(const QString& draft, const QString& text) {
    if (draft.isEmpty())
        return text;
    if (text.isEmpty())
        return draft;
    const QStringView first = chars::first(text);
    const bool tight = chars::isWhitespace(chars::last(draft)) || chars::isLineBreak(first) ||
                       TextSeamRules::isClosingPunctuation(first) ||
                       TextSeamRules::startsWithClosingQuote(text);
    return tight ? draft + text : draft + QLatin1Char(' ') + text;
}

} // namespace zv
