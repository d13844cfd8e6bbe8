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
#include "bridge/BrowserBridge.h"
#include "bridge/WebFieldTypes.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldNavigation.h"
#include "fields/InsertionTarget.h"
#include "fields/Interruption.h"
#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "history/AudioFileStore.h"
#include "history/HistoryStore.h"
#include "models/Notification.h"
#include "networking/DiagTraceTypes.h"
#include "networking/LLMTypes.h"
#include "paste/TextInserter.h"
#include "rescue/RescueControllerTypes.h"
#include "rescue/RescueTypes.h"
#include "session/DictationRun.h"
#include "session/DictationSession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class APIClient;
class AccountStore;
class SafariServices;
class FieldTextAccessor;
class DictationRecorder;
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
    enum class AnchorReleaseReason { user, lost, appEnded, signedOut };
    enum class ChromeExtensionState { connected, disconnected, outdated };
    enum class SafariExtensionState { connected, disconnected, disabled, safariTooOld };
    static QString toRaw(AnchorReleaseReason reason);

    // The anchored field's length and selection, with the input-event count they were read at.
    struct FieldSnapshot {
        std::uint64_t eventCount = 0;
        std::optional<std::int64_t> length;
        std::optional<AXRange> selection;
        bool operator==(const FieldSnapshot&) const = default;
    };
    // One running anchor attempt, step or focus; cancelling it makes its continuation stand down.
    struct AnchorWork {
        bool cancelled = false;
        // A navigation ended while this work was inside one of its steps lives until the work ends.
        std::unique_ptr<FieldNavigation> retired;
    };
    struct AnchorStepWatch {
        std::uint64_t generation = 0;
        std::shared_ptr<Interruption> interruption;
        std::unique_ptr<LifecycleWatch> watch;
    };

    // Published: every dictation goes to this field while it is set. Re-publishing the same
    // anchor notifies too, so views see a changed web target.
    const std::shared_ptr<FieldAnchor>& fieldAnchor() const { return fieldAnchor_; }
    void publishFieldAnchor(std::shared_ptr<FieldAnchor> anchor);
    std::optional<ChromeExtensionState> chromeExtensionState() const { return chromeExtensionState_; }
    std::optional<SafariExtensionState> safariExtensionState() const { return safariExtensionState_; }
    void setChromeExtensionState(std::optional<ChromeExtensionState> state);
    void setSafariExtensionState(std::optional<SafariExtensionState> state);

    // What the final delivery put into the field, segment by segment, for a diagnostics run.
    struct DiagUpload {
        struct Seg {
            std::int64_t segIdx = 0;
            QString inserted;
            std::optional<QString> corrected; // left out of the JSON when absent
            bool operator==(const Seg&) const = default;
        };
        QString clientReferenceID;
        std::vector<Seg> segments;
        bool operator==(const DiagUpload&) const = default;
        QJsonObject toJson() const;
    };

    // Anchor commands.
    bool isReadyForAnchorCommand();
    void toggleFieldAnchor();
    void toggleFieldAnchorFromDevice(std::function<void(TelemetryEvent::DeviceRejection)> reject);
    void focusFieldAnchorCommand();
    void focusFieldAnchorFromDevice(std::function<void(TelemetryEvent::DeviceRejection)> reject);
    void reportAnchorRefusal(FieldAnchor::Refusal refusal);
    void reportAnchorRefusalForDevice(FieldAnchor::Refusal refusal,
                                      const std::function<void(TelemetryEvent::DeviceRejection)>& reject);
    void commitFieldAnchor(const std::shared_ptr<FieldAnchor>& anchor, bool log);
    void anchorFocusedField(const std::shared_ptr<FieldAnchor>& anchor, std::uint64_t count);
    void reportAnchorNotice(const QString& title, const std::optional<QString>& detail, bool failure);
    void reportAnchorReleased();
    void moveFieldAnchor(FieldNavigationOutcome outcome, int strokes, std::optional<bool> restored,
                         FieldNavigation& navigation);
    void focusAnchoredField(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web);
    void releaseFieldAnchor(AnchorReleaseReason reason, bool notify);
    void endAnchorWork();
    void clearAnchorSteps();
    void anchoredAppTerminated(std::int64_t pid);

    // Web anchors.
    void sendWebAnchorRelease(const WebFieldAnchor& web);
    void releaseWebProbeToken(const std::optional<QByteArray>& reply, BrowserConnectionID connection,
                              const QString& token);
    static std::optional<WebFieldAnchor> parseWebAnchorReply(const QJsonObject& reply, BrowserConnectionID handle,
                                                             bool safari, const QString& expectedToken,
                                                             const QString& tokenKey);
    bool isWebAnchorConnectionReady(const WebFieldAnchor& web);
    bool isWebAnchorInDelivery(const WebFieldAnchor& web) const;
    // A coordinator's web delivery ended, or it was cancelled or destroyed: its entry goes, and
    // every deferred release no unfinished delivery still needs is sent.
    void webDeliveryEnded(std::uint64_t coordinatorSerial);
    void releaseDeferredWebAnchors();
    std::pair<std::optional<std::int64_t>, std::optional<AXRange>> readFieldLengthAndSelection(const AXElement& e);
    static QString webTagDetailReason(const std::optional<QByteArray>& reply);
    static std::optional<QString> webReplyError(const std::optional<QByteArray>& reply);
    // Outside text for a log field: at most `limit` characters of letters, digits and a few marks.
    static QString cleanLogText(const QString& text, int limit = 120);

    // Field steps and anchor steps.
    void requestFieldStep(bool forward);
    void runPendingFieldSteps();
    void startFieldStepTask(FieldNavigation* navigation);
    bool canContinueFieldNavigation();
    void reportFieldNavigationFailure();
    void runPendingAnchorSteps();
    bool anchorStepWatchIsCurrent() const;
    static bool watchIsCurrent(std::uint64_t generation, const std::shared_ptr<Interruption>& interruption);
    bool modifierKeyHeld();
    bool pasteIsOpen() const { return isPasteOpen && isPasteOpen(); }
    std::optional<std::pair<QString, AXRange>> readAnchoredFieldState(const AXElement& e);

    // Browser extensions.
    // The bridge's event handler for this controller: hands each event to the main thread.
    BrowserBridge::EventHandler browserBridgeEventHandler();
    void handleBrowserBridgeEvent(const BrowserBridgeEvent& event);
    void refreshChromeExtensionState();
    void refreshSafariExtensionState();
    void handleSafariTerminated(const RunningApplication& app);

    // The input-event count: the user's key presses and clicks so far.
    std::uint64_t inputEventCount();

    // Collaborators and state.
    FieldTextAccessor* fieldAccess = nullptr; // none: the one the application object installed
    std::shared_ptr<BrowserBridge> browserBridge;
    std::optional<bool> browserBridgeEnabled;
    std::optional<QString> bundleIdentifier; // this build's, for the Safari extension's identifier
    std::shared_ptr<SafariServices> safariServices;
    QStringList chromeAllowedOrigins;
    std::shared_ptr<FieldAnchor> navigationAnchor;
    QMetaObject::Connection anchorTerminationObserver;
    std::shared_ptr<AnchorWork> anchorTask;
    int pendingAnchorSteps = 0;
    Duration anchorStepDeadline{};
    std::optional<Cancellable> anchorStepPoll;
    std::unique_ptr<AnchorStepWatch> anchorStepWatch;
    int pendingFieldSteps = 0;
    Duration pendingFieldStepDeadline{};
    std::unique_ptr<FieldNavigation> fieldNavigation;
    std::shared_ptr<AnchorWork> fieldNavigationTask;
    std::optional<Cancellable> fieldStepPoll;
    int webActionGeneration = 0;
    int safariStateGeneration = 0;
    bool safariExtensionHintShown = false;
    std::vector<WebFieldAnchor> deferredWebReleases;
    // The web target of each live delivery, by the delivering coordinator's serial number.
    std::map<std::uint64_t, WebFieldAnchor> webDeliveryTargets;
    bool wantEnabled = false;
    bool needsAccessibility = false;

    // Seams to collaborators built elsewhere; each refuses or stays quiet until wired.
    std::function<void(const NotificationEvent&)> postNotice;
    std::function<void()> playRefusalSound;
    std::function<void()> ensureAccessibilityAccess;
    std::function<bool()> isDeliveryInProgress;
    std::function<bool()> isPasteOpen;
    std::function<bool()> ownPanelIsKey;
    std::function<void()> clearEditInsertStack;
    // Serial numbers of the live-delivery coordinators that have not finished delivering.
    std::function<std::vector<std::uint64_t>()> deliveringCoordinatorSerials;
    std::function<void(bool countExpired)> cancelFieldNavigation = [this](bool countExpired) {
        endFieldNavigation(countExpired);
    };
    std::function<std::optional<FieldSnapshot>(const FieldAnchor&, std::uint64_t count)> snapshotFieldIfUntouched =
        [this](const FieldAnchor& anchor, std::uint64_t count) { return readFieldIfUntouched(anchor, count); };
    std::function<std::optional<QString>(const QJsonObject& reply, const FieldAnchor&, const FieldSnapshot&)>
        webPageContextFields = [this](const QJsonObject& reply, const FieldAnchor& anchor,
                                      const FieldSnapshot& recorded) {
            return checkWebPageContext(reply, anchor, recorded);
        };
    std::function<void(TelemetryEvent::FieldNavResult, std::optional<bool>, bool, int)> recordFieldNavFailed;
    std::function<void(TelemetryCounter)> countTelemetry;

Q_SIGNALS:
    void fieldAnchorChanged();
    void chromeExtensionStateChanged();
    void safariExtensionStateChanged();

public:
    void endFieldNavigation(bool countExpired);
    std::optional<FieldSnapshot> readFieldIfUntouched(const FieldAnchor& anchor, std::uint64_t count);
    std::optional<QString> checkWebPageContext(const QJsonObject& reply, const FieldAnchor& anchor,
                                               const FieldSnapshot& recorded);

private:
    FieldTextAccessor& fx();
    void focusAXAnchorTaskStart(std::shared_ptr<FieldAnchor> anchor);
    Task<> focusAXAnchorTask(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor);
    Task<bool> focusAXAnchor(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                             std::function<bool()> stillValid);
    Task<> runAXAnchorStep(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                           std::uint64_t generation, std::shared_ptr<Interruption> interruption);
    Task<> performFieldSteps(std::shared_ptr<AnchorWork> work, FieldNavigation* navigation);
    void probeWebAnchorCandidates(std::vector<BrowserConnection> candidates, QString token, bool safari,
                                  int generation, std::shared_ptr<FieldAnchor> anchor, FieldSnapshot snapshot,
                                  QString title);
    void evaluateWebAnchorAttempt(std::shared_ptr<AnchorWork> work,
                                  std::vector<std::pair<BrowserConnection, std::optional<QByteArray>>> replies,
                                  QString token, bool safari, int generation, std::shared_ptr<FieldAnchor> anchor,
                                  FieldSnapshot snapshot, QString title);
    void startWebAnchorStep(const std::shared_ptr<FieldAnchor>& anchor, WebFieldAnchor web, bool forward);
    void finishWebFieldStep(std::shared_ptr<AnchorWork> work, WebFieldAnchor old, WebFieldAnchor switching,
                            int generation, std::shared_ptr<FieldAnchor> anchor, Duration start,
                            std::optional<QByteArray> reply);
    void finishWebAnchorFocus(std::shared_ptr<AnchorWork> work, WebFieldAnchor web, int generation,
                              std::shared_ptr<FieldAnchor> anchor, std::uint64_t count,
                              std::optional<QByteArray> reply);
    // Sends one request through the bridge; `done` runs on the main thread with the reply bytes.
    void sendToBrowser(const std::optional<QByteArray>& message, BrowserConnectionID to,
                       std::function<void(std::optional<QByteArray>)> done);
    std::vector<BrowserConnection> bridgeConnections() const;
    bool bridgeSwitchedOn() const;
    void countFieldNav(TelemetryCounter counter);
    void sendFieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored, bool forward,
                            int strokes);

    std::shared_ptr<FieldAnchor> fieldAnchor_;
    std::optional<ChromeExtensionState> chromeExtensionState_;
    std::optional<SafariExtensionState> safariExtensionState_;
    // Last: its frames go first when the controller is destroyed.
    TaskScope anchorTasks_;

public:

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
        // Asked when the card is shown whether the recording is known to be incomplete; none
        // when the rescue that could tell is gone.
        std::function<std::optional<bool>()> knownIncomplete;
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
    std::function<void(const QString& text, bool rich, std::optional<TargetApplication>,
                       std::function<void(std::optional<TextInserter::Outcome>)>)>
        clickInsert;
    std::function<std::optional<AssistantReplacement>(const QString& text)> takePendingReplace;
    std::function<std::optional<AssistantReplacement>()> pendingReplace;
    std::function<bool(const AssistantReplacement&)> deliverAnswer;
    std::function<void(const AssistantReplacement&)> withdrawFallbackPanel;
    std::function<void(const AssistantReplacement&)> confirmCursorPaste;
    // The card about a partly inserted dictation (the recovery list's reportIncompleteRecording).
    std::function<void(const PendingPartialCard&)> reportPartialCard;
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
    // Stores the record; `done` answers whether it was stored.
    std::function<void(const HistoryHandover&, std::function<void(bool)> done)> storeHistoryRecord;
    std::function<std::function<void(const QString&)>()> makeKeptRecordingOffer;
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
public:
    // What one rescue fixed at its start and what its work found out, shared by its handlers.
    struct RescueJob {
        std::shared_ptr<DictationRecorder> recorder;
        std::optional<QString> audioURL;
        std::optional<QString> token; // of the session signed in at the start
        std::optional<QString> recoveryGeneration;
        RescueSettings processing;
        bool cleanupWanted = false;
        bool assistantRoute = false;
        EnhancementLevel enhancement = EnhancementLevel::none;
        StyleFlags style;
        std::optional<QString> cleanupCategory;
        std::optional<QString> precedingText;
        std::optional<QString> followingText;
        std::optional<QString> sourceDictationID;
        std::optional<QString> moduleSlug;
        double recordingSeconds = 0;
        double deliveryDeadline = 0; // uptime, s
        QString salvageText;
        std::function<std::optional<double>()> remainder;
        bool partialInserted = false;
        bool salvageInsertable = false;
        quint64 reportRevision = 0;
        std::weak_ptr<RescueDelivery> delivery;
        // Finishes when the recovery offer this rescue started has ended.
        std::shared_ptr<PendingWork> offerEnded;
        std::function<void(std::optional<RescueResult>, std::optional<TelemetryEvent::RescueFailure>)> foreground;
        std::function<RescueEndEmitter()> deferred;
        // Written by the work and the handlers.
        std::optional<TelemetryEvent::RescueFailure> failure;
        std::optional<QString> recognizedText;
        RescueEndEmitter deferredEnd;
    };
    // A clean-up request in flight: finishes with its text or its error.
    struct RescueCleanupCall {
        std::shared_ptr<PendingWork> work = std::make_shared<PendingWork>();
        std::shared_ptr<std::optional<QString>> text = std::make_shared<std::optional<QString>>();
        std::shared_ptr<std::optional<APIError>> error = std::make_shared<std::optional<APIError>>();
    };

    std::map<QString, std::shared_ptr<RescueDelivery>> rescueJobs;
    std::map<QString, std::shared_ptr<PendingWork>> rescuePersistenceTasks;
    QSet<QString> gapRecordings;
    QSet<QString> incompleteRecordings;
    QSet<QString> partialCardsPromising;
    std::optional<PendingPartialCard> pendingPartialCard;
    std::optional<QString> lastInterruption;
    QSet<QString> completionCardShown;
    AutoRecoveryPolicy autoRecovery;
    double lastRecoveryNoteAt = 0;
    double lastProofRevokedAt = 0;
    bool usageProofFollowUp = false;
    std::optional<bool> networkAvailable;
    // The rescue service; the installed shared one unless replaced.
    RescueTranscribeService* rescueService = nullptr;
    // Sends the clean-up of a rescued text; the shared API client unless replaced.
    std::function<CallHandle(const CleanupRequest&, Completion<QString>)> sendCleanup;

    // Seams to collaborators built elsewhere; each refuses or does nothing until it is set.
    std::function<bool(const QUuid& dictationID, NotificationRootCause cause)> hasNotice;
    std::function<void()> resolveOfflineNotices;
    std::function<void(const APIError&, const QString& text)> handleExpiredSignIn;
    std::function<bool()> rescueDeferredForNewDictation;
    std::function<void()> clearEpochBarriers;

    // The session's stream was detached from the visible dictation: the maximum duration is armed
    // and the recording's sidecar written.
    void handleStreamDetached();
    // Writes the processing snapshot and the salvage text into the recording's sidecar; the text
    // only where the module's transcripts may be kept.
    void writeDetachedRescueContext(const QString& url, const QString& salvage);

    // Automatic recovery of kept recordings.
    void noteRescueOutcome(const QString& url, const std::optional<TelemetryEvent::RescueFailure>& failure,
                           bool schedule);
    void scheduleAutoRecovery();
    void requestUsageProof();
    void handleUsageRefreshEnded(double startedAt, bool succeeded);
    void markServiceProven();
    void handleNetworkAvailability(bool online);
    // A new dictation started: the service must prove itself again.
    void revokeRecoveryProof();
    // Sign-out, teardown and a reset of the recovery list: every rescue, recovery offer,
    // restore and automatic attempt stops. Answers the recordings that work still held.
    QStringList resetRescueWork();

    // Text for processing and failed processing.
    QString textForProcessing(const DictationRun& run, const QString& text) const;
    void handleProcessingFailure(const APIError& error, const QString& text);
    void reportTextLeftUnprocessed();

    // Gap recordings and partial cards.
    void markGapRecording(const QString& url);
    void reportPartialRecording(const QString& url);

    // Context snapshot, sidecar updates and the deadline race.
    std::optional<RescueContext::Processing> makeRescueProcessing() const;
    void setDetachedDelivery(TelemetryEvent::DetachedDelivery delivery, const QString& url);
    void persistRescueJobID(const QString& jobID, const QString& url, std::function<void(bool skipped)> done = {});
    static std::function<std::optional<double>()> rescueAudioGauge(double mark, bool noRecorder,
                                                                  std::shared_ptr<DictationRecorder> recorder);
    static Task<std::optional<QString>> runWithDeadline(double seconds, std::shared_ptr<PendingWork> operation,
                                                         std::shared_ptr<std::optional<QString>> value);
    void followRescuePersistence(QString url, std::shared_ptr<PendingWork> persistence,
                                 std::optional<QString> token, std::optional<QString> generation, bool retain,
                                 QString text);

    // The rescue itself and its outcome.
    std::shared_ptr<RescueDelivery> prepareRescue(
        std::shared_ptr<DictationRecorder> recorder,
        std::function<void(std::optional<RescueResult>, std::optional<TelemetryEvent::RescueFailure>)> foreground,
        std::function<RescueEndEmitter()> deferred);
    Task<std::optional<RescueResult>> runRescueJob(std::shared_ptr<RescueJob> job);
    void finishRescueInForeground(std::shared_ptr<RescueJob> job, std::optional<RescueResult> result);
    void deferRescue(std::shared_ptr<RescueJob> job);
    Task<> finishRescueInBackground(std::shared_ptr<RescueJob> job, std::optional<RescueResult> result);
    void rescueCancelled(std::shared_ptr<RescueJob> job);
    void endRescueJob(const QString& url, const std::shared_ptr<RescueDelivery>& delivery);
    static void reportRescueEnd(const RescueJob& job, bool cancelled);
    static bool rescueSalvageQualifies(const RescueJob& job);
    static bool rescueSalvageTextQualifies(bool writeFailed, std::optional<double> remainder,
                                           const QString& salvage);
    static std::optional<TelemetryEvent::RescueFailure> handleRescueRateLimit(const RescueError& error);
    RescueCleanupCall cleanupRescuedText(const RescueJob& job, const QString& core, const QString& level,
                                         bool dropFinalPeriod);
    void showCompletionCard(const QString& url, const QString& text);

private:
    bool rescueSessionHolds(const RescueJob& job) const;
    bool recoveryGenerationHolds(const RescueJob& job) const;
    Task<> followPersistence(QString url, std::shared_ptr<PendingWork> persistence, std::optional<QString> token,
                             std::optional<QString> generation, bool retain, QString text);
    void writeSidecar(const QString& url, std::function<void(RescueContext&)> update);
    TaskScope rescueTasks_;

public:

    // ---- Recovery list ----
    // A task of this block. Cancelling it makes its waits answer "cancelled"; dropping or
    // replacing a handle leaves the task running (the controller keeps it alive).
    using RecoveryTask = std::shared_ptr<TaskScope>;

    // The notices (their reporter comes later): dismiss by id, the revision of what was reported,
    // and clearing the connection notices reported up to a revision.
    std::function<void(const QUuid& id)> dismissNotice;
    std::function<quint64()> noticeRevision;
    std::function<void(quint64 revision)> clearConnectionNotices;
    std::function<void()> onShowHistory;
    // Whether the controller is configured and wants to be enabled.
    std::function<bool()> wantsEnabled;

    // Transcribing a kept recording on the rescue route (a pending job id is polled first).
    struct KeptTranscription {
        QByteArray audio;
        QString token;
        std::optional<QString> jobID;
        RescueSettings settings;
    };
    std::function<void(KeptTranscription, std::function<void(RescueOutcome)>)> transcribeKeptRecording;
    // The language model's clean-up of a restored transcript.
    struct CleanupAnswer {
        enum class Kind { text, cancelled, unauthorized, failed };
        Kind kind = Kind::failed;
        QString text; // the clean text, or the failure's description
    };
    std::function<void(CleanupRequest, std::function<void(CleanupAnswer)>)> cleanupTranscript;
    // Random 0...20 s before an automatic attempt.
    std::function<Duration()> autoRecoveryStartDelay;

    bool didAttemptCrashRecovery = false;
    RecoveryTask crashRecoveryTask; // the crash recovery, or the running restore
    QHash<QString, RecoveryTask> recoveryOffers;
    std::optional<QString> autoRecoveryAttempt;
    RecoveryTask autoRecoveryDelay;

    void startCrashRecovery();
    void dismissRecoveryNotice(const QString& id);
    bool recordingInUse(const QString& url) const;

    void offerKeptRecording(const QString& url, const std::optional<QString>& token,
                            const std::optional<qint64>& userID, const std::optional<QString>& generation);
    bool keptRecordingOfferIsValid(const QString& url, const std::optional<QString>& token,
                                   const std::optional<qint64>& userID,
                                   const std::optional<QString>& generation) const;
    // The answer finishes once the offer has ended.
    std::shared_ptr<PendingWork> offerInterruptedRecording(std::shared_ptr<DictationRecorder> recorder,
                                                           const QString& url, const QString& token,
                                                           const QString& generation, bool quiet,
                                                           const QString& text, bool working);
    void reportIncompleteRecording(const PendingPartialCard& card);
    void showRecoveryItem(const QString& id);
    void pasteRecoveredText(const QString& text, std::function<void(bool)> done);
    static bool salvageTextQualifies(bool enabled, double recordedSeconds, bool override, const QString& text);

    bool restoreRecording(const QString& id);

    void startAutoRecoveryWait();
    void runAutoRecovery();
    AutoRecoveryPolicy::Availability autoRecoveryAvailability(const QString& url) const;
    void finishRestore(const QString& url, bool generationUnchanged);

    void listRescuedText(const QString& url, const QString& text, const std::optional<QString>& token,
                         const std::optional<QString>& generation);
    bool reportUnauthorizedOnMain(const QString& token);

private:
    struct RestoreRequest;
    RecoveryTask startRecoveryTask(const std::function<Task<>(std::weak_ptr<TaskScope>)>& make,
                                   const std::function<void(const RecoveryTask&)>& assign);
    void finishRecoveryOffer(const QString& url, const std::weak_ptr<TaskScope>& task);
    bool signedInWith(const QString& token) const;
    QString recoveryGeneration() const;
    Task<> recoverKeptRecordings(QString token, std::optional<qint64> userID, QString generation,
                                 std::weak_ptr<TaskScope> self);
    Task<> runKeptRecordingOffer(QString url, std::optional<QString> token, std::optional<qint64> userID,
                                 std::optional<QString> generation, std::weak_ptr<TaskScope> self);
    Task<> runInterruptedOffer(std::shared_ptr<DictationRecorder> recorder, QString url, QString token,
                               QString generation, bool quiet, QString text, bool working,
                               std::shared_ptr<PendingWork> ended, std::weak_ptr<TaskScope> self);
    Task<> runRestore(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self);
    Task<bool> restoreBody(std::shared_ptr<RestoreRequest> request, std::weak_ptr<TaskScope> self);
    Task<> waitForAutoRecovery(Duration delay, std::weak_ptr<TaskScope> self);
    Task<> runListRescuedText(QString url, QString text, std::optional<QString> token,
                              std::optional<QString> generation);
    std::vector<RecoveryTask> recoveryTasks_;
    TaskScope recoveryScope_;

public:

    // ---- Object, configuration and lifecycle ----

public:
    // ---- Triggers, admission, start and stop ----

public:
    // ---- Session results, processing and capture problems ----

public:
    // ---- Live callbacks and the end of live delivery ----
};

} // namespace zv
