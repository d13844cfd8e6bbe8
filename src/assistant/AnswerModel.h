#pragma once
// What the floating answer panel shows: the question and answer pairs, the question whose answer
// is awaited, the failure of the last request, a dictation writing into the question field and
// the question text itself. One model lives as long as the answer presenter; the panel's view
// observes it and writes only `input`.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class LevelMeter;

class AnswerModel : public QObject {
    Q_OBJECT
    // For the view: each pair as {id, question, answer, startsSegment}.
    Q_PROPERTY(QVariantList pairs READ pairList NOTIFY pairsChanged)
    Q_PROPERTY(bool isDialog READ isDialog NOTIFY isDialogChanged)
    // -1: no check hint.
    Q_PROPERTY(int checkHintId READ checkHintIdOrNone NOTIFY checkHintIDChanged)
    Q_PROPERTY(bool hasThinking READ hasThinking NOTIFY thinkingChanged)
    Q_PROPERTY(QString thinkingText READ thinkingText NOTIFY thinkingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorChanged)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY errorChanged)
    Q_PROPERTY(LiveDictationState liveDictation READ liveDictation NOTIFY liveDictationChanged)
    Q_PROPERTY(bool live READ live NOTIFY liveDictationChanged)
    Q_PROPERTY(QString input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(int sendFlashTick READ sendFlashTick NOTIFY sendFlashTickChanged)
    Q_PROPERTY(int inputFocusTick READ inputFocusTick NOTIFY inputFocusTickChanged)

public:
    struct QA {
        int id = 0;
        QString question;
        QString answer;
        bool startsSegment = false;
        bool operator==(const QA&) const = default;
    };
    struct Turn {
        QString question;
        QString answer;
        bool startsSegment = false;
    };
    enum class LiveDictationState { idle, connecting, recording };
    Q_ENUM(LiveDictationState)

    explicit AnswerModel(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<QA>& pairs() const { return pairs_; }
    QVariantList pairList() const;
    bool isDialog() const { return isDialog_; }
    const std::optional<int>& checkHintID() const { return checkHintID_; }
    int checkHintIdOrNone() const { return checkHintID_.value_or(-1); }
    const std::optional<QString>& thinking() const { return thinking_; }
    bool hasThinking() const { return thinking_.has_value(); }
    QString thinkingText() const { return thinking_.value_or(QString()); }
    const std::optional<QString>& errorText() const { return errorText_; }
    bool hasError() const { return errorText_.has_value(); }
    QString errorMessage() const { return errorText_.value_or(QString()); }
    bool canRetry() const { return errorRetryable_; }
    LiveDictationState liveDictation() const { return liveDictation_; }
    bool live() const { return liveDictation_ != LiveDictationState::idle; }
    LevelMeter* liveLevelMeter() const { return liveLevelMeter_; }
    const QString& input() const { return input_; }
    void setInput(const QString& input);
    int sendFlashTick() const { return sendFlashTick_; }
    int inputFocusTick() const { return inputFocusTick_; }

    // One one-shot answer.
    void showAnswer(const QString& question, const QString& answer, bool checkHint);
    // A running conversation, oldest first; ids count from 0.
    void showDialog(const std::vector<Turn>& turns, bool checkHint);
    void showThinking(const QString& question);
    // `thinking` stays: the error shows under the pending question. With `retryable`, the retry
    // button asks for the request again through retryRequested().
    void showError(const QString& message, bool retryable);
    void clearTransientState();
    // The retry button: retryRequested() while the error offers a retry.
    Q_INVOKABLE void retry();

    // Changes made through the presenter and the controllers.
    void setPairs(std::vector<QA> pairs, bool isDialog);
    void setCheckHintID(std::optional<int> id);
    // `meter` is kept only while the state is not idle.
    void setLiveDictation(LiveDictationState state, LevelMeter* meter);
    void setLiveDictation(LiveDictationState state) { setLiveDictation(state, liveLevelMeter_); }
    void flashSend();
    void requestInputFocus();

    // Dictated text joined to the question: see the rule in the source.
    static QString joinedQuestion(const QString& draft, const QString& text);

Q_SIGNALS:
    void pairsChanged();
    void isDialogChanged();
    void checkHintIDChanged();
    void thinkingChanged();
    void errorChanged();
    // The user asked for the failed request again.
    void retryRequested();
    void liveDictationChanged();
    // The meter is not a published field; the view's level bars follow it.
    void liveLevelMeterChanged();
    void inputChanged();
    void sendFlashTickChanged();
    void inputFocusTickChanged();

private:
    void setThinking(std::optional<QString> thinking);
    void setError(std::optional<QString> text, bool retryable);

    std::vector<QA> pairs_;
    bool isDialog_ = false;
    std::optional<int> checkHintID_;
    std::optional<QString> thinking_;
    std::optional<QString> errorText_;
    bool errorRetryable_ = false;
    LiveDictationState liveDictation_ = LiveDictationState::idle;
    QString input_;
    int sendFlashTick_ = 0;
    int inputFocusTick_ = 0;
    LevelMeter* liveLevelMeter_ = nullptr;
};

} // namespace zv
