#pragma once
// The answer panel's view logic: sending, editing the first question in place, focus requests,
// the send flash, the block under the pointer and the height the content wants. The QML view
// binds to it and to the answer model; every request leaves through the presenter.

#include "assistant/AnswerPresenter.h"
#include "components/LevelBars.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace zv {

class AnswerPresenter;
class Pasteboard;

class AnswerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the answer panel")
    Q_PROPERTY(AnswerModel* model READ model CONSTANT)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY canSendChanged)
    Q_PROPERTY(bool editingFirst READ editingFirst NOTIFY editingFirstChanged)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)
    Q_PROPERTY(int editFocusRequest READ editFocusRequest NOTIFY editFocusRequestChanged)
    Q_PROPERTY(double inputHeight READ inputHeight WRITE setInputHeight NOTIFY inputHeightChanged)
    Q_PROPERTY(double measuredListHeight READ measuredListHeight WRITE setMeasuredListHeight NOTIFY
                   measuredListHeightChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(
        bool questionHovered READ questionHovered WRITE setQuestionHovered NOTIFY questionHoveredChanged)
    // -1: no block revealed.
    Q_PROPERTY(int hoveredQA READ hoveredQA NOTIFY hoveredQAChanged)
    Q_PROPERTY(bool sendFlash READ sendFlash NOTIFY sendFlashChanged)
    // The level bars of the input row: only while the live dictation records and the model holds
    // a meter, which the bars read.
    Q_PROPERTY(bool showsLiveLevelBars READ showsLiveLevelBars NOTIFY liveLevelChanged)
    Q_PROPERTY(zv::LevelSource* liveLevel READ liveLevel CONSTANT)

public:
    static constexpr double kFixedHeight = 154;
    static constexpr double kLineHeight = 20;
    static constexpr std::chrono::milliseconds kSendFlash{280};

    AnswerViewModel(AnswerPresenter& presenter, Pasteboard* pasteboard, QObject* parent = nullptr);

    AnswerModel* model() const { return model_; }
    bool canSend() const;
    bool sendEnabled() const { return !editingFirst_ && canSend(); }
    bool editingFirst() const { return editingFirst_; }
    int focusRequest() const { return focusRequest_; }
    int editFocusRequest() const { return editFocusRequest_; }
    double inputHeight() const { return inputHeight_; }
    void setInputHeight(double height);
    double measuredListHeight() const { return measuredListHeight_; }
    void setMeasuredListHeight(double height);
    double contentHeight() const { return measuredListHeight_ + kFixedHeight + (inputHeight_ - kLineHeight); }
    bool questionHovered() const { return questionHovered_; }
    void setQuestionHovered(bool hovered);
    int hoveredQA() const { return hoveredQA_; }
    bool sendFlash() const { return sendFlash_; }
    bool showsLiveLevelBars() const;
    LevelSource* liveLevel() { return &liveLevel_; }

    Q_INVOKABLE void submitQuestion();
    Q_INVOKABLE void beginEditingFirst(const QString& question);
    Q_INVOKABLE void submitEditedFirst();
    Q_INVOKABLE void cancelEditingFirst();
    Q_INVOKABLE void activateInput();
    Q_INVOKABLE void close();
    Q_INVOKABLE void reset();
    // A pair block's hover reveal: true stores the id, false clears only its own id.
    Q_INVOKABLE void setBlockRevealed(int id, bool revealed);
    // Esc in the question field: with text the field gives up the focus (the view does that),
    // without text the panel closes. Answers whether the view should drop the focus.
    Q_INVOKABLE bool escapeInInput();

    // The answer as the copy and insert buttons take it: the characters without the markup.
    Q_INVOKABLE static QString answerPlainText(const QString& answer);

    // A new window starts with a fresh view state.
    void resetViewState();

    // The two answer actions.
    bool copyAnswer(const QString& plainText);
    AnswerInsertResult insertAnswer(const QString& plainText, std::function<void()> lateFailure);

Q_SIGNALS:
    // An insertion is about to start: while the panel has the keyboard, its window hands it back
    // to the application underneath.
    void focusReturnRequested();
    void canSendChanged();
    void editingFirstChanged();
    void focusRequestChanged();
    void editFocusRequestChanged();
    void inputHeightChanged();
    void measuredListHeightChanged();
    void contentHeightChanged();
    void questionHoveredChanged();
    void hoveredQAChanged();
    void sendFlashChanged();
    void liveLevelChanged();

private:
    void setEditingFirst(bool editing);
    void setSendFlash(bool flash);
    void endEditFromOutside();
    void playSendFlash();

    QPointer<AnswerPresenter> presenter_;
    QPointer<AnswerModel> model_;
    Pasteboard* pasteboard_;
    bool editingFirst_ = false;
    QString stashedDraft_;
    int editFocusRequest_ = 0;
    bool questionHovered_ = false;
    int focusRequest_ = 0;
    double inputHeight_ = kLineHeight;
    double measuredListHeight_ = 0;
    int hoveredQA_ = -1;
    bool sendFlash_ = false;
    std::optional<QString> firstQuestion_;
    LevelSource liveLevel_;
};

} // namespace zv
