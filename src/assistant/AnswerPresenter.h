#pragma once
// The answer panel's presenter: it owns the answer model and says when the panel is shown and
// hidden. The window itself (built on `shown`, dropped on `hidden`) belongs to the views; what
// the assistant and the dictation decide about the panel happens here, on the model alone.

#include "assistant/AnswerModel.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zv {

// The answer to a request to insert an answer at the cursor.
enum class AnswerInsertResult { inserted, notInserted, busy };

// What puts an answer at the cursor: the dictation's paste path.
class AnswerInserter {
public:
    virtual ~AnswerInserter() = default;
    // Runs when the paste is not taken up.
    using LateFailure = std::function<void()>;
    // Nothing for an empty text, busy while a dictation runs, else pasted into the focused field.
    virtual AnswerInsertResult insertAnswer(const QString& text, LateFailure lateFailure) = 0;
};

class AnswerPresenter : public QObject {
    Q_OBJECT

public:
    AnswerModel& model() { return model_; }
    const AnswerModel& model() const { return model_; }
    bool hasPanel() const { return panel_; }
    // The panel's own question field has the keyboard (the window reports it).
    bool inputFocused() const { return panel_ && inputFocused_; }
    void setInputFocused(bool focused) { inputFocused_ = focused; }

    // What puts an answer at the cursor, joined once the dictation exists; until then nothing is
    // inserted.
    void setInserter(std::shared_ptr<AnswerInserter> inserter) { inserter_ = std::move(inserter); }

    // Shows the panel (again: only brings it forward).
    void show();
    // Ends the panel: the conversation stays, the question text, a live dictation and the
    // pending question go.
    void hide();

    bool hasContent() const;
    bool isIdle() const;
    // The view's reset button: no pairs, input focus; the typed question stays.
    void startNewConversation();
    // A dictated question about to start without a panel.
    void resetForNewQuestion();
    void endLiveDictation(bool flashSend);
    void markLiveRecording();
    void markLiveConnecting();
    void appendToQuestion(const QString& text);
    AnswerInsertResult insertAnswer(const QString& text, AnswerInserter::LateFailure lateFailure);

Q_SIGNALS:
    void shown();
    void hidden();
    // The panel is being ended (emitted by every hide(), before its state goes).
    void closing();
    // What the user did in the panel.
    void submitted(const QString& question);
    void editFirstRequested(const QString& question);
    void resetRequested();

private:
    std::shared_ptr<AnswerInserter> inserter_;
    AnswerModel model_;
    bool panel_ = false;
    bool inputFocused_ = false;
};

} // namespace zv
