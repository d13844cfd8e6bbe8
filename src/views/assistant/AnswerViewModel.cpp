#include "views/assistant/AnswerViewModel.h"

#include "assistant/AnswerPresenter.h"
#include "components/InlineMarkdown.h"
#include "foundation/MainQueue.h"
#include "platform/pasteboard/Pasteboard.h"

namespace zv {

namespace detail_AnswerViewModel {
std::optional<QString> firstQuestion(const AnswerModel& model) {
    if (model.pairs().empty())
        return std::nullopt;
    return model.pairs().front().question;
}
} // namespace detail_AnswerViewModel

AnswerViewModel::AnswerViewModel(AnswerPresenter& presenter, Pasteboard* pasteboard, QObject* parent)
    : QObject(parent), presenter_(&presenter), model_(&presenter.model()), pasteboard_(pasteboard),
      firstQuestion_(detail_AnswerViewModel::firstQuestion(presenter.model())) {
    AnswerModel* m = model_;
    for (auto signal : {&AnswerModel::liveDictationChanged, &AnswerModel::thinkingChanged,
                        &AnswerModel::errorChanged, &AnswerModel::inputChanged})
        connect(m, signal, this, &AnswerViewModel::canSendChanged);
    connect(m, &AnswerModel::pairsChanged, this, [this] {
        const auto first = detail_AnswerViewModel::firstQuestion(*model_);
        if (first == firstQuestion_)
            return;
        firstQuestion_ = first;
        endEditFromOutside();
    });
    connect(m, &AnswerModel::inputFocusTickChanged, this, [this] {
        endEditFromOutside();
        ++focusRequest_;
        Q_EMIT focusRequestChanged();
    });
    connect(m, &AnswerModel::sendFlashTickChanged, this, &AnswerViewModel::playSendFlash);
    liveLevel_.setMeter(m->liveLevelMeter());
    auto followMeter = [this] {
        liveLevel_.setMeter(model_ ? model_->liveLevelMeter() : nullptr);
        Q_EMIT liveLevelChanged();
    };
    connect(m, &AnswerModel::liveDictationChanged, this, followMeter);
    connect(m, &AnswerModel::liveLevelMeterChanged, this, followMeter);
    connect(this, &AnswerViewModel::inputHeightChanged, this, &AnswerViewModel::contentHeightChanged);
    connect(this, &AnswerViewModel::measuredListHeightChanged, this, &AnswerViewModel::contentHeightChanged);
}

bool AnswerViewModel::canSend() const {
    if (!model_)
        return false;
    return model_->liveDictation() == AnswerModel::LiveDictationState::idle &&
           (!model_->thinking() || model_->errorText()) && !model_->input().trimmed().isEmpty();
}

bool AnswerViewModel::showsLiveLevelBars() const {
    return model_ && model_->liveDictation() == AnswerModel::LiveDictationState::recording &&
           model_->liveLevelMeter() != nullptr;
}

void AnswerViewModel::setInputHeight(double height) {
    if (qFuzzyCompare(inputHeight_, height))
        return;
    inputHeight_ = height;
    Q_EMIT inputHeightChanged();
}

void AnswerViewModel::setMeasuredListHeight(double height) {
    if (qFuzzyCompare(measuredListHeight_, height))
        return;
    measuredListHeight_ = height;
    Q_EMIT measuredListHeightChanged();
}

void AnswerViewModel::setQuestionHovered(bool hovered) {
    if (questionHovered_ == hovered)
        return;
    questionHovered_ = hovered;
    Q_EMIT questionHoveredChanged();
}

void AnswerViewModel::setEditingFirst(bool editing) {
    if (editingFirst_ == editing)
        return;
    editingFirst_ = editing;
    Q_EMIT editingFirstChanged();
    Q_EMIT canSendChanged();
}

void AnswerViewModel::submitQuestion() {
    if (editingFirst_ || !canSend())
        return;
    const QString question = model_->input().trimmed();
    if (question.isEmpty())
        return;
    model_->setInput(QString());
    if (presenter_)
        Q_EMIT presenter_->submitted(question);
}

void AnswerViewModel::beginEditingFirst(const QString& question) {
    if (!model_ || editingFirst_)
        return;
    stashedDraft_ = model_->input();
    model_->setInput(question);
    setEditingFirst(true);
    setInputHeight(kLineHeight);
    setQuestionHovered(false);
    ++editFocusRequest_;
    Q_EMIT editFocusRequestChanged();
}

void AnswerViewModel::submitEditedFirst() {
    if (!editingFirst_ || !canSend())
        return;
    const QString question = model_->input().trimmed();
    if (question.isEmpty())
        return;
    model_->setInput(std::exchange(stashedDraft_, QString()));
    setEditingFirst(false);
    if (presenter_)
        Q_EMIT presenter_->editFirstRequested(question);
}

void AnswerViewModel::cancelEditingFirst() {
    if (!editingFirst_)
        return;
    model_->setInput(std::exchange(stashedDraft_, QString()));
    setEditingFirst(false);
}

void AnswerViewModel::endEditFromOutside() {
    cancelEditingFirst();
}

void AnswerViewModel::resetViewState() {
    cancelEditingFirst();
    setQuestionHovered(false);
    setInputHeight(kLineHeight);
    setMeasuredListHeight(0);
    if (hoveredQA_ != -1) {
        hoveredQA_ = -1;
        Q_EMIT hoveredQAChanged();
    }
    setSendFlash(false);
}

void AnswerViewModel::activateInput() {
    if (editingFirst_)
        return;
    ++focusRequest_;
    Q_EMIT focusRequestChanged();
}

void AnswerViewModel::close() {
    if (presenter_)
        presenter_->hide();
}

void AnswerViewModel::reset() {
    if (presenter_)
        Q_EMIT presenter_->resetRequested();
}

void AnswerViewModel::setBlockRevealed(int id, bool revealed) {
    const int next = revealed ? id : (hoveredQA_ == id ? -1 : hoveredQA_);
    if (next == hoveredQA_)
        return;
    hoveredQA_ = next;
    Q_EMIT hoveredQAChanged();
}

bool AnswerViewModel::escapeInInput() {
    if (model_ && !model_->input().isEmpty())
        return true;
    close();
    return false;
}

void AnswerViewModel::setSendFlash(bool flash) {
    if (sendFlash_ == flash)
        return;
    sendFlash_ = flash;
    Q_EMIT sendFlashChanged();
}

// No generation check: a second flash within the time is ended by the first one's timer.
void AnswerViewModel::playSendFlash() {
    setSendFlash(true);
    MainQueue::instance().asyncAfter(kSendFlash, [self = QPointer(this)] {
        if (self)
            self->setSendFlash(false);
    });
}

QString AnswerViewModel::answerPlainText(const QString& answer) {
    return markdownPlainText(answer);
}

bool AnswerViewModel::copyAnswer(const QString& plainText) {
    if (!pasteboard_)
        return false;
    pasteboard_->clearContents();
    return pasteboard_->writeItems({PasteboardItem{{pasteboardtypes::kPlainText, plainText.toUtf8()}}});
}

AnswerInsertResult AnswerViewModel::insertAnswer(const QString& plainText,
                                                 std::function<void()> lateFailure) {
    if (!presenter_)
        return AnswerInsertResult::notInserted;
    Q_EMIT focusReturnRequested();
    return presenter_->insertAnswer(plainText, std::move(lateFailure));
}

} // namespace zv
