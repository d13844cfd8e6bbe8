#pragma once
// The dictation controller: the one long-lived object that coordinates a dictation, from the key
// press through the speech session to the text in the field, and what follows when a stream breaks
// off. The application object creates exactly one for the whole run. It lives on the main thread.
//
// The operations are split over several files by concern (start and anchoring, delivery at the
// end, rescue and recovery, triggers); each keeps the state it reads and writes in its own block
// below. Collaborators that are not built by this class come in through the seams of the block
// that uses them.

#include "base/Clock.h"
#include "diagnostics/TelemetryEvent.h"
#include "fields/InsertionTarget.h"
#include "foundation/Cancellable.h"
#include "history/HistoryStore.h"
#include "models/Notification.h"
#include "networking/DiagTraceTypes.h"
#include "paste/TextInserter.h"
#include "session/DictationRun.h"
#include "session/DictationSession.h"

#include <QObject>
#include <QPointer>

#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zv {

class APIClient;
class AccountStore;
class FieldTextAccessor;
class DictationSession;
class HistoryStore;
class SessionStore;
class SettingsStore;
class UserDefaults;

class DictationController : public QObject {
    Q_OBJECT

public:
    DictationController();
    ~DictationController() override;
    DictationController(const DictationController&) = delete;
    DictationController& operator=(const DictationController&) = delete;

    // ---- Stores, held weakly: each may be gone, and every use checks for that ----
    std::weak_ptr<DictationSession> session;
    QPointer<SettingsStore> settings;
    QPointer<SessionStore> store;
    QPointer<HistoryStore> history;
    QPointer<AccountStore> account;

    // ---- The current dictation ----
    DictationRun run;
    DictationOutputMode sessionOutputMode = DictationOutputMode::standard;
    // Bumped by disable so that late insertion callbacks are ignored.
    int insertCallbackEpoch = 0;

    // ---- Start, live set-up and field anchoring ----

    // ---- Delivery at the end of a dictation ----
public:
    // The one-time outcome of a paste: true pasted, false not pasted, a present nil undetermined.
    // Main thread only.
    class PasteOutcomeLatch {
    public:
        using Result = std::optional<bool>;
        std::function<void(Result)> completion;
        std::optional<Result> result;
        std::function<void()> onResolved;

        // Stores `completion`, or hands it the stored result at once; without one an unresolved
        // latch resolves as undetermined.
        void attach(std::function<void(Result)> completion);
        void resolve(Result value);
        void resolveUnknown() { resolve(std::nullopt); }
    };

    // Where a rescued dictation started; its text may still go there while these guards pass.
    struct RescueStartTarget {
        std::optional<QUuid> dictationID;
        RunningApplication app;
        // Answer nil when they cannot tell.
        std::function<std::optional<bool>()> pageGuard;
        std::function<std::optional<bool>()> anchorGuard;
    };
    // The card about a kept, incomplete recording, shown once the text is in.
    struct PendingPartialCard {
        QString audioURL;
        bool completionExpected = false;
        bool knownIncomplete = false;
        bool operator==(const PendingPartialCard&) const = default;
    };
    // An assistant answer meant to replace the selection or land at the cursor.
    struct AssistantReplacement {
        QString question;
        QString answer;
        bool insertsAtCursor = false;
        // Whether the selection captured for the replacement is still the current one.
        std::function<bool()> selectionIsCurrent;
        bool sameAnswer(const AssistantReplacement& other) const {
            return question == other.question && answer == other.answer;
        }
    };
    // The app's own most recent insert, unless the user typed or clicked since.
    struct OwnInsert {
        QString text;
        std::optional<AXElement> element;
        std::optional<std::int64_t> pid;
    };
    // One delivered segment of a diagnostic trace.
    using DiagSegment = DiagTraceSegment;
    static constexpr int kPosthocSegmentIndex = 65535;
    struct DiagnosticsContext {
        QString clientReference;
        QString token;
        bool operator==(const DiagnosticsContext&) const = default;
    };
    // How a live delivery ended, as the end-of-dictation telemetry needs it.
    struct LiveDeliveryEnd {
        enum class EndReason {
            normal,
            focusLost,
            secureInput,
            fieldUnclear,
            noTarget,
            targetUnclear,
            notFetched
        };
        enum class WebResult { delivered, unconfirmed, failed };
        EndReason endReason = EndReason::normal;
        std::optional<WebResult> webResult;
        bool deliveryAbandoned = false;
        std::optional<TelemetryEvent::DeliveryDetail> liveOutcome;
    };
    // What one finished dictation hands to the history.
    struct HistoryHandover {
        HistoryStore::DictationInput input; // the recording travels as its sourceRecording
        bool rescued = false;
        std::optional<QUuid> dictationID;
        // Whether the transcript stays in the history under its retention.
        bool keep = true;
    };

    // Collaborators. Null: the instances the application object installed.
    std::shared_ptr<TextInserter> inserter;
    FieldTextAccessor* fieldAccess = nullptr;
    APIClient* api = nullptr;
    // Where the "Kopieren" action of a not-inserted notice writes.
    std::weak_ptr<Pasteboard> pasteboard;

    // Return-hold window.
    bool returnHoldUsed = false;
    bool returnHoldOpen = false;
    std::int64_t returnHoldGeneration = 0;
    std::optional<QUuid> returnHoldDictationID;
    double returnHoldDeadline = 0;
    bool returnHoldDropsAtDeadline = false;
    std::optional<Cancellable> returnHoldPoll;
    bool returnHoldWatchesPanels = false;
    bool returnHoldSurvivesRescueRelease = false;
    bool sessionAgentCaptureMode = false;
    enum class AnchorTransport { paste, web, unavailable };
    AnchorTransport sessionAnchorTransport = AnchorTransport::unavailable;
    std::optional<std::int32_t> sessionAnchorPID;

    // Paste outcomes, by a serial id of this controller (never a reusable address).
    std::map<std::uint64_t, std::shared_ptr<PasteOutcomeLatch>> openPasteOutcomes;
    std::uint64_t nextPasteOutcomeID = 1;
    std::optional<AssistantReplacement> deferredAssistantFallback;
    int assistantResultTick = 0;
    std::optional<RescueStartTarget> rescueStartTarget;

    // Seams to collaborators built elsewhere; unset, each refuses or does nothing.
    // The hotkey monitor's side of the return hold: arm (generation, pid, limit in uptime
    // seconds), end (generation, reason, release) and the main thread's heartbeat.
    std::function<void(std::int64_t, std::int32_t, double)> armReturnHold;
    std::function<void(std::int64_t, const QString&, bool)> endReturnHold;
    std::function<void(double)> writeMainBeat;
    // One of the app's own floating panels holds the keyboard.
    std::function<bool()> ownPanelIsKey;
    std::function<bool()> isDeliveryInProgress;
    std::function<void(const NotificationEvent&)> postNotice;
    std::function<void(const QString& text, bool rich, std::optional<TargetApplication>,
                       std::function<void(std::optional<TextInserter::Outcome>)>)>
        clickInsert;
    std::function<std::optional<AssistantReplacement>(const QString& text)> takePendingReplace;
    std::function<std::optional<AssistantReplacement>()> pendingReplace;
    std::function<bool(const AssistantReplacement&)> deliverAnswer;
    std::function<void(const AssistantReplacement&)> withdrawFallbackPanel;
    std::function<void(const AssistantReplacement&)> confirmCursorPaste;
    std::function<void(const PendingPartialCard&)> reportIncompleteRecording;
    std::function<std::optional<OwnInsert>()> lastOwnInsert;
    std::function<void(const QString&)> recordOwnInsert;
    std::function<void()> clearOwnInsertStack;
    std::function<void(const QString& text, std::int64_t pid, const QString& dictationID,
                       const QString& language)>
        beginAutoDictionary;
    std::function<QStringList()> periodAbbreviationRules;
    // 0 in place, 1 away, 2 unknown: the stop application of a restyled result.
    std::function<int()> styleStopTargetState;
    std::function<void()> noteCollectionTargetDrift;
    // The application of a live-collection run's stop target (or its stop application).
    std::function<std::optional<RunningApplication>()> collectionStopApp;
    // The stop application of a result the clean-up restyled.
    std::function<std::optional<RunningApplication>()> styleStopApp;
    std::function<void(const HistoryHandover&)> storeHistoryRecord;
    std::function<std::function<void(const QString&)>()> makeKeptRecordingOffer;
    std::function<void(const QString& audioURL, bool retain, const QString& text)> followRescuePersistence;
    // Indicators around a dictation.
    std::optional<Cancellable> hideWork;
    bool sessionAssistantStage = false;
    bool sessionCursorStage = false;
    enum class AnswerLiveDictation { idle, connecting, recording };
    enum class CursorBadge { listening, thinking };
    std::function<void()> showRecorder;
    std::function<void()> hideRecorder;
    std::function<void()> showLivePill;
    std::function<void()> hideLivePill;
    // The answer panel's live-dictation state; setting idle also drops its level meter.
    std::function<AnswerLiveDictation()> answerLiveDictation;
    std::function<void(AnswerLiveDictation)> setAnswerLiveDictation;
    std::function<bool()> answerPanelHasContent;
    // Hides the answer panel without its closed callback.
    std::function<void()> hideAnswerPanel;
    std::function<void(CursorBadge)> setCursorBadge;
    std::function<void(bool waitForPaste)> endCursorSession;
    // Ends the assistant's capture stage; true when it was active.
    std::function<bool()> endAssistantCaptureStage;
    std::function<void()> clearAnswerTransientState;
    std::function<void()> cancelLiveDelivery;
    std::function<void()> resetStageFlags;
    std::function<void()> flushPendingAgentCapture;
    std::function<void()> armDetachedFallback;
    std::function<bool()> hasDetachedFallbackDeadline;
    std::function<std::optional<QString>()> sessionToken;

    // Agent mode's text callback of the running capture.
    std::function<void(const QString&)> agentCaptureOnText;
    // The answer panel's question draft; unset while no answer panel exists.
    std::function<void(const QString&)> appendToQuestion;
    std::function<void(bool followUp)> endLiveDictation;
    std::function<void()> reportTextLeftUnprocessed;
    // Where the once-per-module hints remember that they were given.
    UserDefaults* defaults = nullptr;
    std::function<void(const QString& slug)> onShowModuleSetup;

    // End-of-dictation telemetry.
    void emitDeliveryEnd(TextInserter::Outcome outcome, TelemetryEvent::DictationKind kind);
    void emitDeliverySuccess(TelemetryEvent::DictationKind kind);
    void emitLiveDeliveryEnd(const LiveDeliveryEnd& end);
    DiagnosticsContext diagnosticsContext() const;
    void uploadDiagSegments(const QList<DiagSegment>& segments, const QString& clientReference,
                            const QString& token);

    // Return hold.
    void openReturnHold();
    void closeReturnHold(const QString& reason, bool release);
    void updateReturnHoldForPhase(DictationSession::Phase phase);
    void ownPanelBecameKey();
    void closeReturnHoldAfterFailedDelivery(const std::optional<QUuid>& dictationID);

    // Paste outcomes. The handlers of one insertion hold what they captured at composition.
    struct PasteHandlers {
        std::shared_ptr<PasteOutcomeLatch> latch;
        QPointer<DictationController> controller;
        int epoch = 0;
        std::optional<AssistantReplacement> replacement;
        std::optional<QUuid> dictationID;
        QString text;
        bool rich = false;
        QString displayText;
        std::optional<RescueStartTarget> startTarget;
        std::optional<PendingPartialCard> partialCard;
    };
    static bool prePasteGuard(const PasteHandlers& h);
    static void handlePasteNotConfirmed(const PasteHandlers& h, std::optional<TargetApplication> frontmost);
    static void handleLatePasteConfirmation(const PasteHandlers& h);
    static void handlePasteConfirmed(const PasteHandlers& h);
    void forgetPasteOutcome(std::uint64_t id);
    void reportNotInserted(const QString& text, const std::optional<QString>& shownText, bool rich,
                           const std::optional<QString>& title, const std::optional<QString>& detail,
                           const std::optional<QUuid>& dictationID, std::optional<RunningApplication> app);
    bool isRescueStartTargetUsable(const RescueStartTarget& target);

    // Final insertion.
    std::optional<RescueStartTarget> currentRescueStartTarget(std::optional<RescueStartTarget> target) const;
    void composeInsertion(const QString& text, std::optional<RescueStartTarget> startTarget,
                          bool resultIsPartial, std::optional<PendingPartialCard> partialCard,
                          bool posthocTrace);

    // Indicators and the return to idle.
    void showIndicator(DictationSession::Phase phase);
    void finishIdle();
    void scheduleRecorderHide();
    void armRecordingTimers();

    // Endings that put no text into a field.
    void finishAgentCapture(const std::optional<QString>& audioURL);
    void finishPanelLive(const QString& text, bool rescued, const std::optional<QString>& audioURL);

    // Once-per-module hints after a saved dictation; true from the offer skips the other.
    bool offerModuleSetup();
    void showRetentionNotice();

    // History.
    double recordingDurationSeconds() const;
    void saveToHistory(const QString& text, bool rescued, bool resultIsPartial,
                       const std::optional<QString>& audioURL);

private:
    FieldTextAccessor* fields() const;
    void scheduleReturnHoldPoll();
    void returnHoldTick();
    bool deliveryInProgress() const;
    double uptimeSeconds() const;
    int targetGate(const std::optional<RescueStartTarget>& startTarget);
    void emitGateEnd(int gate, TelemetryEvent::DictationKind kind);
    std::optional<RunningApplication> noticeApplication(const std::optional<RescueStartTarget>& startTarget);
    void emptyOwnInsertStack();
    void discardRecording(const QString& audioURL);
    void discardDictationRecording(const QString& audioURL);
    QString preparedSalvageTail() const;

public:
    // ---- Rescue after a stream loss ----

    // ---- Recovery list ----

    // ---- Triggers, admission and lifecycle ----
};

} // namespace zv
