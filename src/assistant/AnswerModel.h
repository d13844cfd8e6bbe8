#pragma once
// What the floating answer panel shows (its model) and the presenter that shows, updates and
// hides the panel. The window itself attaches through the presenter's signals; everything the
// assistant decides about the panel is here, where it is tested without a window.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class LevelMeter;

class AnswerModel : public QObject {
    Q_OBJECT
public:
    struct QA {
        int id = 0;
        QString question;
        QString answer;
        bool startsSegment = false;
        bool operator==(const QA&) const = default;
    };
    enum class LiveDictationState { idle, connecting, recording };

    std::vector<QA> pairs;
    bool isDialog = false;
    std::optional<int> checkHintID;
    std::optional<QString> thinking;
    std::optional<QString> errorText;
    std::function<void()> errorRetry;
    LiveDictationState liveDictation = LiveDictationState::idle;
    LevelMeter* liveLevelMeter = nullptr; // the running dictation's, while it dictates into the panel
    QString input;
    int inputFocusTick = 0;
    int draftTick = 0;

    void showSingle(const QString& question, const QString& answer, bool hinted);
    void showDialog(const std::vector<QA>& dialog, bool hinted);
    void showThinking(const QString& text);
    void showError(const QString& message, std::function<void()> retry);
    void clearTransientState();
    // Dictated text for the question: set when empty, else joined with one space unless the draft
    // ends in white space or the text starts with a line break or punctuation.
    void appendToQuestion(const QString& text);

Q_SIGNALS:
    void changed();
};

class AnswerPresenter : public QObject {
    Q_OBJECT
public:
    AnswerModel& model() { return model_; }
    const AnswerModel& model() const { return model_; }
    bool hasPanel() const { return panel_; }
    // The panel's own input has the keyboard (the window reports it).
    bool inputFocused() const { return panel_ && inputFocused_; }
    void setInputFocused(bool focused) { inputFocused_ = focused; }

    std::function<void()> onReset;
    std::function<void(const QString&)> onSubmit;
    std::function<void(const QString&)> onEditFirst;
    std::function<void()> onInsertAnswer;
    std::function<void()> onClosed;

    void present();
    void hide();
    bool hasContent() const;
    bool isIdle() const;
    void resetModel();
    void clearForCapture();
    void markLiveRecording();
    void markLiveWaiting();
    void endLiveDictation(bool signalInput);
    // The user closed the panel (its close button or Escape).
    void userClosed() { hide(); }

Q_SIGNALS:
    void presented();
    void hidden();

private:
    AnswerModel model_;
    bool panel_ = false;
    bool inputFocused_ = false;
};

} // namespace zv
