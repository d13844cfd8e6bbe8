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
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldNavigation.h"
#include "fields/Interruption.h"
#include "foundation/Cancellable.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Task.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/DisplayEnums.h"
#include "models/EditCommand.h"
#include "models/FeedbackPromptPolicy.h"
#include "models/Notification.h"
#include "fields/InsertionTarget.h"
#include "history/HistoryStore.h"
#include "networking/DiagTraceTypes.h"
#include "paste/TextInserter.h"
#include "history/AudioFileStore.h"
#include "networking/LLMTypes.h"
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
class DirectDictationCoordinator;
class EditCommandExecutor;
class HistoryStore;
class SessionStore;
class SettingsStore;
class StartFieldReturn;
class TextModuleStarter;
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
    // A task of this block. Cancelling it makes its waits answer "cancelled"; dropping or
    // replacing a handle leaves the task running (the controller keeps it alive).
    using RecoveryTask = std::shared_ptr<TaskScope>;

    // How a recording that waits for an automatic attempt stands right now.
    struct KeptRecordingAvailability {
        enum class Kind { ready, busy, gone };
        Kind kind = Kind::gone;
        QString id;
        WallTime recordedAt;
        bool operator==(const KeptRecordingAvailability&) const = default;
    };
    // The automatic recovery's policy (pending recordings and the proof that the service works
    // again), kept by the rescue code. Unset members answer "nothing pending, not proven".
    struct AutoRecoveryPolicySeam {
        // The next recording to try (url, item id), judged by `availability`; drops gone ones.
        std::function<std::optional<std::pair<QString, QString>>(
            const std::function<KeptRecordingAvailability(const QString& url)>& availability)>
            next;
        std::function<void(const QString& url)> markAttempted;
        std::function<bool(const QString& url)> isPending;
        std::function<int()> pendingCount;
        // proven = false, the revocation stamped now.
        std::function<void()> revokeProof;
        // Empty and not proven; no usage follow-up.
        std::function<void()> reset;
        // Starts the waiting task (startAutoRecoveryWait) when proven, pending, and idle.
        std::function<void()> schedule;
        std::function<void(const QString& url, int status)> noteServerFailure;
    };
    AutoRecoveryPolicySeam autoRecoveryPolicy;

    // Rescue work in progress, kept by the rescue code: deliveries and persistence tasks by
    // recording, recordings with a gap or known to be incomplete, completion cards shown.
    struct RescueWorkSeam {
        std::function<bool(const QString& url)> holds; // a delivery or a persistence task
        std::function<bool(const QString& url)> hasJob; // a delivery
        std::function<QStringList()> recordings;
        // Cancels every rescue delivery; their tasks take their own entries out.
        std::function<void()> cancelAll;
        std::function<bool(const QString& url)> isGapRecording;
        std::function<bool(const QString& url)> isIncomplete;
        std::function<void(const QString& url)> markIncomplete;
        std::function<bool(const QString& dictationID)> completionCardShown;
        std::function<void(const QString& url, const QString& text)> offerCompletionCard;
    };
    RescueWorkSeam rescueWork;

    // The notices (their reporter comes later): post, dismiss by id, the revision of what was
    // reported, and clearing the connection notices reported up to a revision.
    std::function<void(const QUuid& id)> dismissNotice;
    std::function<quint64()> noticeRevision;
    std::function<void(quint64 revision)> clearConnectionNotices;
    std::function<void()> onShowHistory;
    // Last known network availability; none while unknown.
    std::function<std::optional<bool>()> networkAvailability;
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
    QStringList partialCardsPromising;
    std::optional<QString> autoRecoveryAttempt;
    RecoveryTask autoRecoveryDelay;

    void startCrashRecovery();
    void dismissRecoveryNotice(const QString& id);
    bool recordingInUse(const QString& url) const;
    QStringList resetRecoveryWork();

    void offerKeptRecording(const QString& url, const std::optional<QString>& token,
                            const std::optional<qint64>& userID, const std::optional<QString>& generation);
    bool keptRecordingOfferIsValid(const QString& url, const std::optional<QString>& token,
                                   const std::optional<qint64>& userID,
                                   const std::optional<QString>& generation) const;
    void offerInterruptedRecording(std::shared_ptr<DictationRecorder> recorder, const QString& url,
                                   const QString& token, const QString& generation, bool quiet,
                                   const QString& text, bool working);
    void reportIncompleteRecording(const QString& url, bool completionExpected,
                                   const std::function<bool()>& knownIncomplete);
    void showRecoveryItem(const QString& id);
    void pasteRecoveredText(const QString& text, std::function<void(bool)> done);
    static bool salvageTextQualifies(bool enabled, double recordedSeconds, bool override, const QString& text);

    bool restoreRecording(const QString& id);

    void startAutoRecoveryWait();
    void runAutoRecovery();
    KeptRecordingAvailability autoRecoveryAvailability(const QString& url) const;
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
                               std::weak_ptr<TaskScope> self);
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
    // Wires the controller to the stores and every collaborator's callbacks to its handlers.
    // Once: a second call changes nothing. Ends by enabling when enable was asked for before.
    void configure(std::shared_ptr<DictationSession> session, SettingsStore* settings, SessionStore* store,
                   HistoryStore* history, AccountStore* account);
    // Enabled: the key tap is installed and triggers start dictations. Disabled: everything that
    // could still act on the user's fields is torn down. Both may be called in any order.
    void enable();
    void disable();
    // Enabled while someone is signed in and onboarding is complete (or its practice unlocked
    // dictation); otherwise disabled.
    void applyEnableRule();
    void checkAccessibility();
    void startPermissionWatch();
    void stopPermissionWatch();
    void startNetworkWatch();
    // The application became active: the permission watch and the tap health check run.
    void applicationDidBecomeActive();
    // The system switched the key tap off while the controller was enabled.
    void handleTapDisabled();
    // The network monitor's report; forwarded once the network watch runs.
    void noteNetworkAvailability(bool online);
    void setNeedsAccessibility(bool value);
    void incrementAssistantResultTick();

    // Busy and idle; plain reads, main thread.
    bool isIdle() const;
    bool deliveryInProgressNow() const; // what isDeliveryInProgress answers
    bool hasPendingHistoryOrDelivery() const;
    bool isInsertionPending() const;
    bool hasUnfinishedWork() const;
    bool isBusyForAutomaticUpdate() const;
    bool isOwnInputPanelVisible() const;
    bool translationRestartPending() const;
    bool pasteGraceOpen() const; // a grace flush is scheduled and the paste was not fetched
    static bool coordinatorBusy(const DirectDictationCoordinator& coordinator);

    // After-session handling.
    void handlePhaseChange(DictationSession::Phase phase);
    void invalidateMaxDurationTimers();
    void scheduleOtherAudioResume();

    // Settings and observer sinks.
    void applyDictationShortcuts();
    void applyFieldShortcuts();
    void applyAgentShortcut();
    void setBrowserBridgeEnabled(bool enabled);
    void handleSignedInSessionChanged();
    static std::optional<std::uint64_t> shortcutSignature(const DictationShortcut& shortcut);
    QSet<std::uint64_t> dictationShortcutSignatures() const;
    NotificationPosition noticePosition() const;
    double noticeBottomInset() const;
    std::optional<QString> feedbackToken() const;

    // Markers, feedback prompt and field snapshots.
    static std::optional<QString> stripZodiMarkers(const QString& text, bool beforeCaret, int limit);
    std::shared_ptr<StartFieldReturn> captureStopFieldReturn();
    void pauseFeedbackPrompt();
    double recordedSeconds() const;
    static bool isRescueStartTargetFrontmost(const RescueStartTarget& target, FieldTextAccessor& fields);
    static bool isRescueStartTargetStillValid(const RescueStartTarget& target, FieldTextAccessor& fields);
    QStringList replacementsEndingWithPeriod() const;
    static const std::set<EditCommandAction>& fieldEditActions();
    void playReadyTone();
    // The feedback prompt follows the end of every dictation.
    void noteDictationEndForFeedback(const TelemetryEvent& event);

    // Termination: the clipboard, open pastes, the running dictation, deliveries, audio and the
    // other applications' accessibility are put right before the process ends.
    void handleWillTerminate();

    // Lifecycle state.
    bool configured = false;
    bool didWarmAudio = false;
    std::optional<Cancellable> permTimer;
    bool activeObserver = false; // the permission watch listens to activations
    bool healthObserver = false; // activations re-check the key tap
    std::optional<NotificationCenter::Token> onboardingObserver;
    std::optional<NotificationCenter::Token> onboardingResetObserver;
    std::optional<NotificationCenter::Token> authClearObserver;
    // Settings and session subscriptions; they end with the controller.
    std::vector<QMetaObject::Connection> cancellables;
    bool networkWatchStarted = false;
    std::optional<bool> lastNetworkReport;

    // Collaborators the application object owns and hands in before configure.
    std::weak_ptr<GlobalHotkeyMonitor> hotkey;
    EditCommandExecutor* editExecutor = nullptr;
    std::weak_ptr<TextModuleStarter> textModuleStarter;
    FeedbackPromptPolicy feedbackPrompt;

    // Onboarding.
    bool fnDemoUnlocked = false;
    bool demoRequiresSelection = false;
    std::optional<QString> practiceModuleSlug;

    // Per dictation.
    std::vector<std::weak_ptr<DirectDictationCoordinator>> deliveringCoordinators;
    std::optional<DictationDeviceProduct> hardwareStartProduct;
    std::optional<TelemetryEvent::DeviceTrigger> hardwareStartTrigger;
    std::optional<std::int64_t> sessionHotkeyToken;
    std::optional<std::int64_t> sessionKeyboardToken;
    std::optional<std::int64_t> pendingKeyboardToken;
    bool sessionCollectionDriftNoted = false;
    std::optional<QString> sessionPrecedingContext;
    std::optional<QString> sessionFollowingContext;
    bool sessionPanelLiveDelivered = false;
    bool sessionStoppedByHoldKey = false;
    bool readyToneArmed = false;
    bool endToneReplacedByNotice = false;
    int textModuleGateGeneration = 0;
    std::optional<WallTime> detachedFallbackDeadline;
    std::optional<Cancellable> maxDurationTimer;
    std::optional<Cancellable> maxDurationWarnTimer;
    int liveDecisionGeneration = 0;
    bool pendingEpochDictionaryPanel = false;
    std::optional<QString> lastInterruption;
    std::optional<QString> clamshellAnnouncedUID;

    // Assistant, translation and chords.
    struct PendingGriff {
        std::int64_t id = 0;
        bool translation = false;
        bool operator==(const PendingGriff&) const = default;
    };
    struct TranslationRestart {
        double deadline = 0; // wall seconds
        std::optional<std::int64_t> token;
        std::optional<Cancellable> task;
    };
    bool pendingForcedAssistant = false;
    bool sessionAssistantUpgrade = false;
    double assistantUpgradeWindowUntil = 0;
    std::optional<std::int64_t> sessionGriff;
    std::optional<PendingGriff> pendingGriff;
    std::int64_t griffCounter = 0;
    bool pendingForcedTranslation = false;
    double translationUpgradeWindowUntil = 0;
    std::optional<TranslationRestart> translationRestart;

    // Agent voice capture.
    struct PendingAgentCapture {
        std::function<void(const QString&)> onText;
        std::function<void()> onActivity;
        std::function<void()> onEnded;
    };
    std::function<void()> agentCaptureOnActivity;
    std::function<void()> agentCaptureOnEnded;
    std::optional<PendingAgentCapture> pendingAgentCapture;
    bool agentFunkAusgabeOffen = false;
    bool agentCaptureHoerrunde = false;
    bool agentCaptureWasDisplaced = false;
    bool agentPromptLiftedMute = false;
    int agentCaptureGeneration = 0;

    // The end of a dictation.
    std::optional<Cancellable> resumeOtherAudioWork;
    Duration otherAudioResumeDelay = std::chrono::seconds(1);
    std::optional<Cancellable> endSoundWork;
    Duration endSoundDelay = std::chrono::milliseconds(300);
    int clickInsertionGeneration = 0;
    int userActivityCount = 0;

    // Navigation the application object installs.
    std::function<void()> onShowLogin;
    std::function<void()> onShowAccount;
    std::function<void()> onShowMicrophoneSettings;
    std::function<void()> onShowTranslation;
    // Releases the dictation devices when the program quits.
    std::function<void()> quitDeviceCleanup;

    // Seams to collaborators built elsewhere. Each defaults to doing nothing, answering "not
    // busy", or refusing: a key press nobody handles is reported back as ended.
    std::function<void(std::int64_t token)> handleHoldKeyPress; // unset: the press is ended at once
    std::function<void(bool fromKey)> handleHoldKeyRelease = [](bool) {};
    std::function<void(std::int64_t token)> handleDiscardKey = [](std::int64_t) {};
    std::function<void()> handleAssistantTrigger = [] {};
    std::function<void()> handleTranslationTrigger = [] {};
    std::function<void()> handleTranslationChordBroken = [] {};
    std::function<void(const ChordHoldRelease::Release&)> handleChordHeldRelease =
        [](const ChordHoldRelease::Release&) {};
    std::function<void(bool forward)> fieldStepFromKey = [](bool) {};
    std::function<void()> openAgentPanelFromKey = [] {};
    std::function<bool()> agentModeActive = [] { return false; };
    // The session's callbacks.
    std::function<void()> markServiceProven = [] {};
    std::function<void(const QString&)> handleSessionResult = [](const QString&) {};
    std::function<bool()> retryDictation = [] { return false; };
    std::function<void(std::function<void(bool)>)> relaunchWhenIdle = [](std::function<void(bool)> done) {
        if (done)
            done(false);
    };
    std::function<void(const QString&, std::optional<qint64>, bool literal)> handleFinalSegment =
        [](const QString&, std::optional<qint64>, bool) {};
    std::function<void()> handleSpeechProgress = [] {};
    std::function<std::function<void()>(const QString& l1, const QString& raw, qint64 cmdSeq,
                                        std::function<void(bool consumed)>)>
        decideCommandProbe = [](const QString&, const QString&, qint64, std::function<void(bool)> decided) {
            if (decided)
                decided(false);
            return std::function<void()>();
        };
    std::function<bool(const QString& l1, const QString& raw, qint64 cmdSeq)> queueManifestBarrier =
        [](const QString&, const QString&, qint64) { return false; };
    std::function<EpochTakeover(const QString&, std::optional<qint64>, bool fallback)> commitEpochSegment =
        [](const QString&, std::optional<qint64>, bool) { return EpochTakeover{}; };
    std::function<bool(qint64 cmdSeq, const QString& l1, const QString& raw)> handleFallbackBarrier =
        [](qint64, const QString&, const QString&) { return false; };
    std::function<void()> handleMicLive = [] {};
    std::function<void()> handleCaptureClosed = [] {};
    std::function<bool(const QString&)> decideProcessing = [](const QString&) { return false; };
    // Unprocessed, the text goes out as it was recognised.
    std::function<void(const QString&, std::function<void(DictationProcessOutcome)>)> processResult =
        [](const QString& text, std::function<void(DictationProcessOutcome)> done) {
            if (done)
                done(ProcessOutcome::Insert{text});
        };
    std::function<std::shared_ptr<RescueDelivery>(std::shared_ptr<DictationRecorder>,
                                                  DictationSession::RescuedCallback,
                                                  DictationSession::RescueEndedCallback)>
        prepareRescue = [](std::shared_ptr<DictationRecorder>, DictationSession::RescuedCallback,
                           DictationSession::RescueEndedCallback) { return std::shared_ptr<RescueDelivery>(); };
    std::function<void()> handleStreamDetached = [] {};
    std::function<void(const QString&)> handleSessionAnswer = [](const QString&) {};
    // The rescue's automatic recovery and its proof.
    std::function<void(bool online)> handleNetworkAvailability = [](bool) {};
    std::function<void(double startedAt, bool succeeded)> handleUsageRefreshEnded = [](double, bool) {};
    // The notice reporter.
    std::function<void(const QString& kindKey)> resolveNoticeKind = [](const QString&) {};
    std::function<void()> resetNoticeActions = [] {};
    std::function<void(const std::optional<QUuid>&)> noticeDictationReset = [](const std::optional<QUuid>&) {};
    std::function<void(const std::optional<QUuid>&)> noticeDictationEnded = [](const std::optional<QUuid>&) {};
    // A notice says that a text may not have arrived; false until the reporter exists.
    std::function<bool()> hasUnconfirmedInsertNotice = [] { return false; };
    // Panels around a dictation.
    std::function<void()> showQuickDictionary = [] {};
    std::function<void()> closeQuickDictionaryPanel = [] {};
    std::function<bool()> quickDictionaryPanelVisible = [] { return false; };
    std::function<void()> hideFeedbackPanel = [] {};
    std::function<bool()> feedbackPanelVisible = [] { return false; };
    std::function<bool()> answerPanelExists = [] { return false; };
    std::function<bool()> livePillVisible = [] { return false; };
    std::function<double()> cursorPanelReservedHeight = [] { return 0.0; };
    std::function<void()> offerFeedbackPrompt = [] {};
    // The assistant session: cancel ends its capture stage, bumps its generation and hides its
    // answer panel.
    std::function<void()> cancelAssistant = [] {};
    std::function<void()> cancelCursorRequestFetch = [] {};
    // Auto-learning and the dictionary.
    std::function<void()> cancelAutoDictionary = [] {};
    std::function<void()> resetDictionaryLearning = [] {};
    std::function<void(bool editingKey, bool plainReturn)> autoDictionaryUserActivity = [](bool, bool) {};
    std::function<void(const QString& reason)> closeAutoDictionaryObservation = [](const QString&) {};
    // The enabled replacement rules' replacement texts, in their order.
    std::function<QStringList()> enabledReplacements = [] { return QStringList(); };
    // Start and end of a dictation.
    std::function<void()> warmUpAudio = [] {};
    std::function<void()> endAgentCapture = [] {};
    std::function<void()> applyTranslationRestart = [] {};
    std::function<void()> startMaxDurationTimers = [] {};
    std::function<bool()> sessionTailRunning = [] { return false; };
    // Platform-facing work of the application object's collaborators.
    std::function<void()> prewarmContext = [] {};
    std::function<void()> releaseContextWarmup = [] {};
    std::function<void()> restoreWokenApps = [] {};
    std::function<void()> otherAudioRestoreOutput = [] {};
    std::function<bool()> otherAudioMuted = [] { return false; };
    // Plays the start tone for the ready signal; true when playing started.
    std::function<bool()> playStartTone = [] { return false; };
    std::function<QString()> outputRouteLabel = [] { return QStringLiteral("none"); };

Q_SIGNALS:
    void needsAccessibilityChanged();
    void assistantResultTickChanged();


public:
    // ---- Triggers, admission, start and stop ----

public:
    // ---- Session results, processing and capture problems ----

public:
    // ---- Live callbacks and the end of live delivery ----
};

} // namespace zv
