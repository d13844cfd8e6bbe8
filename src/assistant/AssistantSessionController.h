#pragma once
// The single long-lived object behind the assistant. It owns the answer panel (through its
// presenter), the short conversation, the badge at the text cursor and all state of the question
// in flight. Questions arrive spoken at the end of an assistant dictation (about the selection,
// at the cursor, or as a follow-up in the open panel), typed into the panel, as an edit of the
// panel's first question, or as a retry. Answers leave either as the dictation's outcome (insert
// into the field, show in the panel, or drop) or by being shown in the panel directly.
//
// Staleness: every request remembers the `authEpoch` (raised by cancel) and the
// `contentGeneration` (raised whenever the panel's content starts anew or the user closes it)
// it started with; an answer that comes back under other values is dropped.
//
//   AssistantSessionController.h      state, callbacks, panel questions and stage control
//   AssistantSessionController.cpp    construction, panel questions, cancel, reset, capture stage
//   AssistantSelectionRequest.cpp     a spoken question on the selection, at the cursor, follow-up
//   AssistantDelivery.cpp             pending replacement, fallback to the panel, cursor outcome
//   AssistantFailures.cpp             failure texts, notices and panel errors
//   AssistantCursorStage.cpp          the badge's stage at the cursor

#include "assistant/AnswerPresenter.h"
#include "assistant/AssistantConversation.h"
#include "assistant/AssistantCursor.h"
#include "assistant/AssistantDictation.h"
#include "fields/OwnPanelFocus.h"
#include "models/Notification.h"
#include "networking/APIError.h"
#include "networking/LLMTypes.h"
#include "session/DictationSessionTypes.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zv {

class APIClient;
class FieldTextAccessor;
class LevelMeter;
class SelectionCapture;

class AssistantSessionController : public QObject {
    Q_OBJECT
public:
    using Outcome = DictationProcessOutcome;
    using Done = std::function<void(Outcome)>;

    // An answer waiting to go into the field, and coming back when it could not.
    struct PendingReplace {
        QString question;
        QString answer; // as the service sent it, markers unexpanded
        std::optional<QString> context;
        int authEpoch = 0;
        std::optional<SelectionTarget> target;
        bool startsFachRoot = false;
        std::optional<QString> fachContext;
        int generation = 0;
        bool insertsAtCursor = false;
        std::optional<AssistantFieldContext> fieldContext;
        std::optional<int> cursorStage;
        bool operator==(const PendingReplace&) const = default;
    };
    struct OneShot {
        QString question;
        QString answer;
        std::optional<QString> context;
        std::optional<AssistantFieldContext> fieldContext;
        bool operator==(const OneShot&) const = default;
    };
    // A failed request: the service's error, or an empty one-shot answer.
    struct EmptyAssistantAnswer {
        bool operator==(const EmptyAssistantAnswer&) const = default;
    };
    using Failure = std::variant<APIError, EmptyAssistantAnswer>;

    static constexpr std::chrono::milliseconds kStageEndWait{3000};
    static constexpr std::chrono::milliseconds kOutcomeDelay{120};
    static constexpr std::chrono::milliseconds kOutcomeStageEnd{2300};

    // `ownPanels` answers whether one of the app's own floating panels is the key window; all
    // outlive the controller.
    AssistantSessionController(APIClient& api, FieldTextAccessor& fields, SelectionCapture& selection,
                               const OwnPanelFocus& ownPanels);
    ~AssistantSessionController() override;

    // The dictation the assistant runs beside, joined by the application object once the dictation
    // exists; until then there is no token, no field context and no notice.
    void setDictation(std::shared_ptr<AssistantDictation> dictation) { dictation_ = std::move(dictation); }

    AnswerPresenter& presenter() { return presenter_; }
    AssistantCursorPresenter& cursor() { return cursor_; }
    AssistantConversation& conversation() { return conversation_; }
    SelectionCapture& selection() { return selection_; }

    // Read-only state, for the dictation pipeline and tests.
    bool panelOpen() const { return presenter_.hasPanel(); }
    bool captureStageActive() const { return captureStageActive_; }
    bool captureStageOpenedPanel() const { return captureStageOpenedPanel_; }
    const std::optional<QString>& conversationFachContext() const { return conversationFachContext_; }
    const std::optional<QString>& rootFachContext() const { return rootFachContext_; }
    const std::optional<OneShot>& lastOneShot() const { return lastOneShot_; }
    const std::optional<PendingReplace>& pendingReplace() const { return pendingReplace_; }
    const QString& pendingQuestion() const { return pendingQuestion_; }
    bool pendingAnswerIsDialog() const { return pendingAnswerIsDialog_; }
    bool pendingCheckHint() const { return pendingCheckHint_; }
    int authEpoch() const { return authEpoch_; }
    int contentGeneration() const { return contentGeneration_; }
    bool cursorStageActive() const { return cursorStageActive_; }
    bool cursorAwaitingFetch() const { return cursorAwaitingFetch_; }
    int cursorGeneration() const { return cursorGeneration_; }
    const std::shared_ptr<AssistantCursorRequest>& cursorRequest() const { return cursorRequest_; }
    bool watchingPlace() const { return bool(placeObserver_); }

    // Panel questions.
    void askTypedQuestion(const QString& text);
    void startPanelQuestion(const QString& question, const std::optional<QString>& context,
                            const std::optional<AssistantFieldContext>& fieldContext,
                            const std::optional<QString>& requestID);
    void editFirstQuestion(const QString& text);
    void handlePanelClosed();

    // Spoken questions.
    void askAboutSelection(const QString& question, const QString& token,
                           const std::optional<QString>& fachContext,
                           std::shared_ptr<AssistantCursorRequest> cursorRequest, Done done);
    void askFollowUp(const QString& question, const QString& token, const std::optional<QString>& fachContext,
                     std::shared_ptr<AssistantCursorRequest> cursorRequest, Done done);

    // Delivery.
    std::optional<PendingReplace> takePendingReplace(const QString& text);
    bool deliverAnswer(const PendingReplace& record);
    void withdrawFallbackAnswer(const PendingReplace& record);
    void confirmCursorInsertion(const PendingReplace& record);
    void presentAnswer(const QString& answer, bool endStage);

    // Cancel, reset and the panel's stages.
    void cancel();
    void resetConversation();
    bool isAnswerInputFocused() const;
    void beginPanelCaptureStage(LevelMeter* meter);
    void attachPanelLiveMeter(LevelMeter* meter);
    void handOverCursorQuestionToPanel(LevelMeter* meter, bool stillListening);
    void endCaptureStage() { captureStageActive_ = captureStageOpenedPanel_ = false; }
    // The dictation pipeline hid a panel that never received content.
    void bumpContentGeneration() { ++contentGeneration_; }
    // Hides the panel as the program's own step, not the user's close.
    void hidePanelWithoutCallback();

    // The cursor stage.
    bool beginCursorStageAtCaret(std::shared_ptr<AssistantCursorRequest> request, LevelMeter* meter,
                                 bool stillListening);
    bool beginCursorStageAtScreen(std::shared_ptr<AssistantCursorRequest> request, LevelMeter* meter,
                                  bool stillListening);
    bool restartCursorStageAtScreen(LevelMeter* meter, bool stillListening);
    void showCursorListening() { setCursorBadgeState(AssistantCursorState::listening); }
    void showCursorThinking() { setCursorBadgeState(AssistantCursorState::thinking); }
    void endCursorSession(bool wait);

    // Failure texts and notices.
    static QString failureMessage(const Failure& failure);
    static std::pair<QString, std::optional<QString>> failureNoticeTexts(const Failure& failure);
    static std::optional<std::int64_t> failureStatusCode(const Failure& failure);
    static bool offersRetry(const Failure& failure);

Q_SIGNALS:
    // An answer was shown or inserted.
    void resultPresented();
    // The cursor badge lost its place: it moves to the bottom of the screen, else the question
    // goes to the answer panel.
    void cursorPlaceLost();
    // The user closed the answer panel, or reset its conversation: a dictation staged for the
    // panel ends.
    void panelClosed();
    void conversationReset();

private:
    std::optional<QString> sessionToken() const { return dictation_ ? dictation_->token() : std::nullopt; }
    bool fieldContextAllowed() const { return dictation_ && dictation_->fieldContextAllowed(); }
    void reportToDictation(const APIError& error, const QString& message,
                           const std::optional<QString>& token) {
        if (dictation_)
            dictation_->reportError(error, message, token);
    }

    struct FollowUpRequest {
        std::optional<AssistantFieldContext> fieldContext;
        QList<LLMMessage> messages;
        QString requestID;
        QString token;
        int generation = 0;
        QString question;
        std::optional<QString> sendContent;
        std::optional<QString> context;
        WallTime sentAt;
    };
    struct OneShotRequest {
        std::optional<QString> fachContext;
        std::optional<AssistantFieldContext> fieldContext;
        QString question;
        std::optional<QString> reference;
        std::optional<QString> requestID;
        QString token;
        int generation = 0;
        bool continuesDialog = false;
    };
    // A spoken question while it runs.
    struct SpokenFlow;
    // What the answer panel's retry asks again: a typed follow-up or a one-shot question.
    using PanelRetry = std::variant<FollowUpRequest, OneShotRequest>;

    void runFollowUpRequest(FollowUpRequest request);
    void runOneShotRequest(OneShotRequest request);
    void restartOneShot(OneShotRequest captured);
    // The failure notice's retry of a spoken question.
    void retryFromNotice(OneShotRequest captured);
    void retryInPanel();
    std::optional<AssistantFieldContext>
    fieldContextToSend(const std::optional<QString>& fachContext,
                       const std::optional<AssistantFieldContext>& captured) const;
    void showDialogPanel(bool hinted);

    void selectionRead(std::shared_ptr<SpokenFlow> flow, std::optional<QString> selected);
    void sendSelectionRequest(std::shared_ptr<SpokenFlow> flow);
    void handleAssistantReply(std::shared_ptr<SpokenFlow> flow, AssistantResult result);
    void finishReplaceCheck(std::shared_ptr<SpokenFlow> flow, AssistantResult result,
                            std::optional<QString> now);
    void answerInPanel(std::shared_ptr<SpokenFlow> flow, const QString& answer, bool hinted);
    void failSpoken(std::shared_ptr<SpokenFlow> flow, const Failure& failure, bool followUp);
    void sendFollowUp(std::shared_ptr<SpokenFlow> flow);
    bool targetRefuses() const;

    NotificationEvent makeFailureNotice(const Failure& failure, std::optional<OneShotRequest> retry);
    Outcome handleRequestFailure(const Failure& failure, const QString& token, OneShotRequest retry);
    void presentPanelFailure(const Failure& failure, const QString& token, PanelRetry retry);
    void reportSessionFailureIfCurrent(const Failure& failure, const QString& token);

    void setCursorBadgeState(AssistantCursorState state);
    void removePlaceObserver();
    void handleAppActivation(std::int64_t pid);
    void endCursorSessionIfStillFetching(int generation);
    void cursorOutcomeStep(int generation, std::optional<SelectionTarget> target, bool insertsAtCursor);

    APIClient& api_;
    FieldTextAccessor& fields_;
    SelectionCapture& selection_;
    const OwnPanelFocus& ownPanels_;
    AnswerPresenter presenter_;
    AssistantConversation conversation_;
    QString pendingQuestion_;
    bool pendingAnswerIsDialog_ = false;
    bool pendingCheckHint_ = false;
    std::optional<QString> conversationFachContext_;
    std::optional<QString> rootFachContext_;
    std::optional<OneShot> lastOneShot_;
    std::optional<PendingReplace> pendingReplace_;
    // The request behind the panel's error, while it offers a retry.
    std::optional<PanelRetry> panelRetry_;
    std::optional<int> shownFallbackGeneration_;
    std::shared_ptr<AssistantDictation> dictation_;
    int authEpoch_ = 0;
    int contentGeneration_ = 0;
    bool captureStageActive_ = false;
    bool captureStageOpenedPanel_ = false;
    bool suppressPanelClosedCallback_ = false;
    AssistantCursorPresenter cursor_;
    bool cursorStageActive_ = false;
    std::shared_ptr<AssistantCursorRequest> cursorRequest_;
    std::optional<QString> cursorQuestion_;
    bool cursorAwaitingFetch_ = false;
    int cursorGeneration_ = 0;
    QMetaObject::Connection placeObserver_;
};

} // namespace zv
