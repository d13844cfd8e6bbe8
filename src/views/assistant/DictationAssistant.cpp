#include "views/assistant/DictationAssistant.h"

#include "assistant/SelectionCapture.h"
#include "fields/FieldTextAccessor.h"
#include "session/DictationSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>

namespace zv {

namespace detail_DictationAssistant {
// The selection of the text item focused in one of this program's own windows. The accessibility
// reads leave this program out (its main thread would have to answer its own question), so a
// field of its own, such as the onboarding's practice field, is asked directly.
std::optional<QString> ownFocusedSelection() {
    if (!QGuiApplication::focusWindow())
        return std::nullopt;
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return std::nullopt;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCurrentSelection);
    QCoreApplication::sendEvent(focus, &query);
    if (!query.value(Qt::ImEnabled).toBool())
        return std::nullopt;
    const QString selected = query.value(Qt::ImCurrentSelection).toString().trimmed();
    return selected.isEmpty() ? std::nullopt : std::optional<QString>(selected);
}

// Whether the selection an answer replaces is still the current one; an answer without a captured
// selection has nothing to lose.
class SelectionStillCurrent final : public DeliveryGuard {
public:
    SelectionStillCurrent(FieldTextAccessor* fields, std::optional<SelectionTarget> target)
        : fields_(fields), target_(std::move(target)) {}
    bool holds() const override { return !target_ || (fields_ && target_->isStillCurrent(*fields_)); }

private:
    FieldTextAccessor* fields_;
    std::optional<SelectionTarget> target_;
};
} // namespace detail_DictationAssistant

DictationAssistant::DictationAssistant(AssistantSessionController* assistant, FieldTextAccessor* fields,
                                       std::weak_ptr<DictationSession> session)
    : assistant_(assistant), fields_(fields), session_(std::move(session)) {}

LevelMeter* DictationAssistant::meter() const {
    const auto s = session_.lock();
    return s ? &s->levelMeter() : nullptr;
}

AssistantReplacement DictationAssistant::replacement(const Record& record) const {
    AssistantReplacement r;
    r.question = record.question;
    r.answer = record.answer;
    r.insertsAtCursor = record.insertsAtCursor;
    r.selectionIsCurrent =
        std::make_shared<detail_DictationAssistant::SelectionStillCurrent>(fields_, record.target);
    return r;
}

std::optional<DictationAssistant::Record>
DictationAssistant::recordFor(const AssistantReplacement& replacement) const {
    for (auto it = handedOut_.rbegin(); it != handedOut_.rend(); ++it)
        if (it->question == replacement.question && it->answer == replacement.answer)
            return *it;
    return std::nullopt;
}

void DictationAssistant::hidePanelQuietly() {
    if (!assistant_ || !assistant_->presenter().hasPanel())
        return;
    assistant_->bumpContentGeneration();
    assistant_->hidePanelWithoutCallback();
}

bool DictationAssistant::isAnswerInputFocused() const {
    return assistant_ && assistant_->isAnswerInputFocused();
}

void DictationAssistant::respondToRequest(const QString& question, const QString& token,
                                          const std::optional<QString>& moduleSlug, Done done) {
    if (!assistant_) // the assistant is gone: the request fails
        return done ? done(ProcessOutcome::AssistantFailed{std::nullopt}) : void();
    assistant_->askAboutSelection(question, token, moduleSlug, cursorRequest_, std::move(done));
}

void DictationAssistant::askInPanel(const QString& question, const QString& token,
                                    const std::optional<QString>& moduleSlug, Done done) {
    if (!assistant_) // the assistant is gone: the request fails
        return done ? done(ProcessOutcome::AssistantFailed{std::nullopt}) : void();
    assistant_->askFollowUp(question, token, moduleSlug, cursorRequest_, std::move(done));
}

void DictationAssistant::presentDictatedAnswer(const QString& answer) {
    if (assistant_)
        assistant_->presentAnswer(answer, true);
}

std::optional<AssistantReplacement> DictationAssistant::takePendingReplace(const QString& text) {
    if (!assistant_)
        return std::nullopt;
    const auto record = assistant_->takePendingReplace(text);
    if (!record)
        return std::nullopt;
    handedOut_.push_back(*record);
    if (handedOut_.size() > kKeptRecords)
        handedOut_.erase(handedOut_.begin());
    return replacement(*record);
}

std::optional<AssistantReplacement> DictationAssistant::pendingReplace() const {
    if (!assistant_ || !assistant_->pendingReplace())
        return std::nullopt;
    return replacement(*assistant_->pendingReplace());
}

bool DictationAssistant::deliverAnswer(const AssistantReplacement& r) {
    const auto record = recordFor(r);
    return assistant_ && record && assistant_->deliverAnswer(*record);
}

void DictationAssistant::withdrawFallbackPanel(const AssistantReplacement& r) {
    if (!assistant_)
        return;
    Record record;
    record.question = r.question;
    record.answer = r.answer;
    assistant_->withdrawFallbackAnswer(record);
}

void DictationAssistant::confirmCursorPaste(const AssistantReplacement& r) {
    if (const auto record = recordFor(r); assistant_ && record)
        assistant_->confirmCursorInsertion(*record);
}

std::optional<AnswerLiveDictation> DictationAssistant::answerLiveDictation() const {
    if (!assistant_ || !assistant_->presenter().hasPanel())
        return std::nullopt;
    switch (assistant_->presenter().model().liveDictation()) {
    case AnswerModel::LiveDictationState::idle:
        return AnswerLiveDictation::idle;
    case AnswerModel::LiveDictationState::connecting:
        return AnswerLiveDictation::connecting;
    case AnswerModel::LiveDictationState::recording:
        return AnswerLiveDictation::recording;
    }
    return std::nullopt;
}

void DictationAssistant::setAnswerLiveDictation(AnswerLiveDictation state) {
    if (!assistant_)
        return;
    AnswerModel& model = assistant_->presenter().model();
    switch (state) {
    case AnswerLiveDictation::idle:
        return model.setLiveDictation(AnswerModel::LiveDictationState::idle, nullptr);
    case AnswerLiveDictation::connecting:
        return model.setLiveDictation(AnswerModel::LiveDictationState::connecting);
    case AnswerLiveDictation::recording:
        return assistant_->presenter().markLiveRecording();
    }
}

void DictationAssistant::attachPanelLiveMeter() {
    if (assistant_)
        assistant_->attachPanelLiveMeter(meter());
}

bool DictationAssistant::answerPanelExists() const {
    return assistant_ && assistant_->presenter().hasPanel();
}

std::optional<bool> DictationAssistant::answerPanelHasContent() const {
    if (!answerPanelExists())
        return std::nullopt;
    return assistant_->presenter().hasContent();
}

void DictationAssistant::hideAnswerPanel() {
    hidePanelQuietly();
}

void DictationAssistant::setCursorBadge(CursorBadge badge) {
    if (!assistant_)
        return;
    if (badge == CursorBadge::listening)
        assistant_->showCursorListening();
    else
        assistant_->showCursorThinking();
}

void DictationAssistant::endCursorSession(bool waitForPaste) {
    if (assistant_)
        assistant_->endCursorSession(waitForPaste);
}

bool DictationAssistant::endCaptureStage() {
    if (!assistant_)
        return false;
    const bool active = assistant_->captureStageActive();
    assistant_->endCaptureStage();
    return active;
}

void DictationAssistant::clearTransientState() {
    if (assistant_)
        assistant_->presenter().model().clearTransientState();
}

void DictationAssistant::resetStageFlags() {
    cursorRequest_.reset();
}

bool DictationAssistant::appendToQuestion(const QString& text) {
    if (!answerPanelExists())
        return false;
    assistant_->presenter().appendToQuestion(text);
    return true;
}

void DictationAssistant::endLiveDictation(bool followUp) {
    if (assistant_)
        assistant_->presenter().endLiveDictation(followUp);
}

void DictationAssistant::resetConversation() {
    if (assistant_)
        assistant_->beginPanelCaptureStage(meter());
}

void DictationAssistant::clearAnswerDraft() {
    if (!assistant_)
        return;
    assistant_->presenter().model().setInput(QString());
}

bool DictationAssistant::hasCursorRequest() const {
    return cursorRequest_ != nullptr;
}

void DictationAssistant::captureCursorRequest(bool fieldContextAllowed) {
    if (fields_)
        cursorRequest_ = AssistantCursorRequest::capture(*fields_, fieldContextAllowed);
}

bool DictationAssistant::answerPanelOpen() const {
    return answerPanelExists();
}

bool DictationAssistant::answerPanelOpenedByCapture() const {
    return assistant_ && assistant_->captureStageOpenedPanel();
}

bool DictationAssistant::conversationHasSpecialtyContext() const {
    return assistant_ && assistant_->conversationFachContext().has_value();
}

bool DictationAssistant::openCursorStage(bool listening) {
    return assistant_ && assistant_->beginCursorStageAtCaret(cursorRequest_, meter(), listening);
}

bool DictationAssistant::openCursorPanelStage(bool listening) {
    return assistant_ && assistant_->beginCursorStageAtScreen(cursorRequest_, meter(), listening);
}

bool DictationAssistant::restartCursorStageAtScreen(bool listening) {
    return assistant_ && assistant_->restartCursorStageAtScreen(meter(), listening);
}

void DictationAssistant::handOverCursorQuestionToPanel(bool listening) {
    if (assistant_)
        assistant_->handOverCursorQuestionToPanel(meter(), listening);
}

void DictationAssistant::cancel() {
    if (!assistant_)
        return;
    if (endCaptureStage())
        assistant_->presenter().model().clearTransientState();
    assistant_->bumpContentGeneration();
    if (assistant_->presenter().hasPanel())
        assistant_->hidePanelWithoutCallback();
    assistant_->cancel();
}

void DictationAssistant::cancelCursorRequestFetch() {
    if (cursorRequest_)
        cursorRequest_->cancelDraft();
}

std::optional<QString> DictationAssistant::readSelectedText() const {
    if (!assistant_)
        return std::nullopt;
    SelectionCapture::Answer answer = assistant_->selection().selectedTextWithoutCopy();
    if (!answer.text && answer.needsCopy)
        return detail_DictationAssistant::ownFocusedSelection();
    return answer.text;
}

} // namespace zv
