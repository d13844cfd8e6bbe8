#pragma once
// The dictation pipeline: the one long-lived object that coordinates a dictation, from the key
// press through the speech session to the text in the field, and what follows when a stream breaks
// off. The application object creates exactly one for the whole run. It lives on the main thread.
//
// Map (part: what it owns -> whom it calls; each part's header says more):
//   controller           context, dictation runs (a fresh run per dictation, the switches and
//                        counters across them), parts, published state; assistant stage,
//                        insertion -> every part
//   CollaboratorWiring   callbacks of key monitor, executor; the session's rescue peer; store
//                        subscriptions -> the parts each belongs to (results: the session's
//                        notice and result peers); its signals -> the controller
//   AdmissionStage       triggers and chords, admission, start, stop, the enable switch and the
//                        maximum duration -> AnchoredField, LiveDictationDriver,
//                        LiveSetUpSteps, DictationSounds, AgentVoiceCapture, AdmissionPipeline;
//                        its signals -> the controller
//   TerminationCleanup   the machine put right before the process ends; its signals -> the controller
//   DeliveryStage        owns the five delivery parts below, builds and wires them; answers whether
//                        a text is on its way -> RecoveryOffers; its signals -> rescue, recovery
//                        card, agent capture, tones, live pill, published state
//     FieldAnchoring     anchored field, web anchors, field steps -> LiveDeliveries, DeliveryProgress
//     LiveDeliverySetUp  coordinator peers, start-field return, block pastes -> LiveDictationDriver,
//                        DictationDelivery
//     LiveDictationDriver live reports, coordinators by serial; owns LiveDictationCommands (voice
//                        commands, barriers and their decisions) -> AnchoredField
//     DictationDelivery  final paste, end record, not-inserted notice, indicators, held commands
//                        -> ReturnHoldWindow, LiveDictationDriver, RecoveryOffers
//     ReturnHoldWindow   the Return presses held back until the text is in
//   DictationResults     final text processing and its route -> ReturnHoldWindow, RescueFlow,
//                        RecoveryOffers, ResultPeers (live driver, admission, capture problems,
//                        delivery stage, pipeline)
//   RescueFlow           broken-off streams, gap recordings, cards -> RecoveryOffers, RescuePipeline;
//                        its signals -> live driver, return-hold window, delivery, published state
//   RecoveryOffers       crash-left and kept recordings, restore, automatic attempt -> RescueWork
//   AgentVoiceCapture    agent mode's capture request -> DictationSounds
//   DictationSounds      ready/end/refusal tones, other audio's return, warm-up -> audio seam
//   CaptureProblems      no-text notices, restart when idle
//   LifecycleWatches     permission, key-tap health and network watches; ReturnHoldWindow its window
// Parts are built in the constructor with the context, the dictation runs and the siblings they
// call, and torn down in reverse; no part holds the controller. A part asks another through a
// narrow interface the answering part implements, declared in the answerer's header (or in the
// asker's, where the answerer already includes it: RescueWork, HeldCommands, ResultDelivery). What
// a part asks of the pipeline as a whole (configured, idle, work in flight, the module's clean-up,
// the seconds recorded, the network's last report) it reads from the one status (PipelineStatus),
// which the pipeline answers; the two things a part has the pipeline do go through the interface
// the part declares (AdmissionPipeline, RescuePipeline), which the pipeline implements privately;
// what a part has to tell it signals, and the pipeline connects it. The refusal tone is the
// pipeline's.
// The peers (ControllerSeams), the stores and the collaborators (PipelineCollaborators) are given
// to the constructor; every one of them is there from then on. Tests build a part alone.

#include "audio/CaptureBlocker.h"
#include "audio/CaptureFailure.h"
#include "base/Clock.h"
#include "bridge/BrowserBridge.h"
#include "controller/AdmissionStage.h"
#include "controller/AgentVoiceCapture.h"
#include "controller/CaptureProblems.h"
#include "controller/CollaboratorWiring.h"
#include "controller/ControllerContext.h"
#include "controller/ControllerSeams.h"
#include "controller/ControllerTypes.h"
#include "controller/DeliveryStage.h"
#include "controller/DictationDelivery.h"
#include "controller/DictationResults.h"
#include "controller/DictationRun.h"
#include "controller/DictationSounds.h"
#include "controller/FieldAnchoring.h"
#include "controller/LifecycleWatches.h"
#include "controller/LiveDeliverySetUp.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "controller/TerminationCleanup.h"
#include "delivery/DirectDictationCoordinator.h"
#include "delivery/LiveDeliveryTypes.h"
#include "devices/DictationDevice.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "editing/EditOverrideRule.h"
#include "editing/FieldCapability.h"
#include "fields/AnchorFocusReturn.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldNavigation.h"
#include "fields/InsertionTarget.h"
#include "fields/Interruption.h"
#include "fields/StartField.h"
#include "fields/StartFieldReturn.h"
#include "fields/WebFieldTypes.h"
#include "foundation/Cancellable.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Task.h"
#include "history/AudioFileStore.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/DisplayEnums.h"
#include "models/EditCommand.h"
#include "models/FeedbackPromptPolicy.h"
#include "models/Notification.h"
#include "networking/DiagTraceTypes.h"
#include "networking/LLMTypes.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"
#include "platform/microphone/MicrophonePermission.h"
#include "rescue/RescueControllerTypes.h"
#include "rescue/RescueTypes.h"
#include "session/DictationRunRecord.h"
#include "session/DictationSession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QJsonObject>
#include <QUuid>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zv {

class APIClient;
class AudioInputDevices;
class DirectDictationCoordinator;
struct APIError;
class AccountStore;
class SafariServices;
class FieldTextAccessor;
class DictationRecorder;
class DictationSession;
class EditCommandExecutor;
class KeySynth;
class WebFieldWriter;
class HistoryStore;
class SessionStore;
class SettingsStore;
class StartFieldReturn;
class AnswerInserter;
class AssistantDictation;
class AssistantSessionController;
class TextModuleStarter;
class UserDefaults;

class DictationPipeline : public QObject,
                          private PipelineStatus,
                          private AdmissionPipeline,
                          private RescuePipeline {
    Q_OBJECT
    // Published for views and menus; each notifies when it changes.
    Q_PROPERTY(zv::DictationSession::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool canStartDictation READ canStartDictation NOTIFY canStartDictationChanged)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool needsAccessibility READ needsAccessibility NOTIFY needsAccessibilityChanged)
    Q_PROPERTY(bool hasFieldAnchor READ hasFieldAnchor NOTIFY fieldAnchorChanged)
    Q_PROPERTY(QString anchoredFieldLabel READ anchoredFieldLabel NOTIFY fieldAnchorChanged)
    Q_PROPERTY(bool livePillVisible READ livePillVisible NOTIFY livePillVisibleChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY lastTranscriptChanged)
    Q_PROPERTY(bool rescueInProgress READ rescueInProgress NOTIFY rescueInProgressChanged)
    Q_PROPERTY(int assistantResultTick READ assistantResultTick NOTIFY assistantResultTickChanged)

public:
    // The peers and the collaborators outlive the controller.
    DictationPipeline(const ControllerSeams& seams, const PipelineCollaborators& collaborators);
    ~DictationPipeline() override;
    DictationPipeline(const DictationPipeline&) = delete;
    DictationPipeline& operator=(const DictationPipeline&) = delete;

    // The stores and collaborators it reaches, as the application object (or a test) built them.
    const PipelineCollaborators& collaborators() const { return context_.collaborators(); }
    // The peers it was built with.
    const ControllerSeams& seams() const { return context_.seams(); }
    // The current dictation run (the last one between dictations), read-only.
    const DictationRun& current() const { return state_.runs.current(); }
    // ---- What the menus, the dictation devices, the settings and agent mode reach ----
    // The menu's and the field keys' commands.
    void toggleDictation();
    void toggleFieldAnchor();
    void focusFieldAnchorCommand();
    // Releases the anchor for the user, with its notice.
    void releaseFieldAnchorForUser();
    // The dictation devices' buttons; a refused press is answered through `answer`.
    void deviceRecordPressed(std::optional<DictationDeviceProduct> product, RejectCallback answer);
    // True when the assistant took the press over (the device's release then belongs to it).
    bool deviceAssistantPressed(std::optional<DictationDeviceProduct> product, RejectCallback answer);
    void fieldStepFromDevice(bool forward, DictationDeviceController::RejectCompletion answer);
    void toggleFieldAnchorFromDevice(DictationDeviceController::RejectCompletion answer);
    void focusFieldAnchorFromDevice(DictationDeviceController::RejectCompletion answer);

    // The browser extensions as the anchoring last heard of them (chromeExtensionStateChanged,
    // safariExtensionStateChanged), and the browser bridge's events.
    std::optional<FieldAnchoring::ChromeExtensionState> chromeExtensionState() const;
    std::optional<FieldAnchoring::SafariExtensionState> safariExtensionState() const;
    void refreshSafariExtensionState();
    void openSafariExtensionSettings();
    // The browser bridge's listeners run (from start-up on).
    void setBrowserBridgeRunning(bool running);
    std::shared_ptr<BrowserBridgeEvents> browserBridgeEvents();

    // Where the assistant's results go (the session's and the text modules' go through the
    // results part, installed at construction).
    std::shared_ptr<AssistantDictation> makeAssistantDictation();
    std::shared_ptr<AnswerInserter> makeAnswerInserter();
    void connectAssistant(AssistantSessionController& assistant);
    // The voice edit commands run through the delivery's held command; their refusal is a notice.
    void runEditCommandsThroughDelivery();
    // One of the program's floating panels took the keyboard: an open return hold drops the
    // Return presses it holds back.
    void ownPanelBecameKey();

    // Agent mode's voice capture through a dictation.
    bool agentCaptureCanStart() const;
    // Hands the request in and starts it; it runs (agentCaptureRunning) or waits for the start.
    void beginAgentCapture(AgentVoiceCapture::Request request, bool wirelessOutputOpen, bool listeningRound);
    bool agentCaptureRunning() const { return current().agentCapture(); }
    bool agentCapturePending() const;
    void stopAgentCapture();
    // A waiting request ends without a start (its onEnded runs) or is forgotten without it.
    void dropPendingAgentCapture();
    void withdrawPendingAgentCapture();
    bool hideAgentCaptureForPrompt();
    void resumeAgentCaptureAfterPrompt(std::function<void()> done);
    void onAgentCaptureFirstFrame(std::function<void()> callback);
    void onAgentCaptureFailure(std::function<void()> callback);
    bool agentCaptureDisplaced() const;

    // ---- Published state ----
    // The session's phase (idle without a session).
    DictationSession::Phase phase() const;
    // The dictation as views follow it: its phase (the capture's, or its text's processing) and
    // its last result; it lives as long as the pipeline.
    const PublishedDictation& published() const { return context_.published(); }
    // Configured and enabled, with a session that is idle or only finishing a rescue: a key press
    // starts a dictation.
    bool canStartDictation() const;
    bool isEnabled() const { return state_.runs.enabled(); }
    bool needsAccessibility() const { return state_.runs.needsAccessibility(); }
    bool hasFieldAnchor() const { return anchoring().fieldAnchor() != nullptr; }
    // The anchored field's label; empty while no field is anchored.
    QString anchoredFieldLabel() const;
    bool livePillVisible() const;
    // The text of the newest dictation in the history, as "Letztes Transkript einfügen" pastes it.
    QString lastTranscript() const;
    // A rescue of a broken-off stream is running (in front or in the background).
    bool rescueInProgress() const;
    // Counts the assistant's results (answers that reached a field or the answer panel).
    int assistantResultTick() const { return state_.lifecycle.assistantResultTick; }
    // configure() ran: the controller follows its collaborators.
    bool isConfigured() const { return state_.lifecycle.configured; }

Q_SIGNALS:
    void phaseChanged();
    void canStartDictationChanged();
    void enabledChanged();
    void livePillVisibleChanged();
    void lastTranscriptChanged();
    void rescueInProgressChanged();

public:
    // ---- Start and live set-up ----
    using AnchorReleaseReason = zv::AnchorReleaseReason;

    // ---- Start of a dictation: anchor order, live delivery ----
    using AnchorOrder = zv::AnchorOrder;
    using MicrophonePick = zv::MicrophonePick;
    // Assistant upgrade and translation restart.
    std::optional<std::optional<qsizetype>> upgradeRunningDictationToAssistant();
    void openAssistantStage();
    bool openAssistantCursorStage(bool listening, bool panelAllowed);
    // The indicator of a starting dictation by its output mode: the recorder or the live pill, the
    // answer panel's live input, or for an assistant request its cursor stage or answer panel.
    void showRecordingIndicator(bool assistant);
    bool assistantFieldContextAllowed() const;
    void applyTranslationRestart();

Q_SIGNALS:
    void fieldAnchorChanged();
    void chromeExtensionStateChanged();
    void safariExtensionStateChanged();

public:
    // ---- Delivery at the end of a dictation (DictationDelivery) ----
    using PasteOutcomeLatch = DictationDelivery::PasteOutcomeLatch;
    using RescueStartTarget = DictationDelivery::RescueStartTarget;
    using PendingPartialCard = zv::PendingPartialCard;
    using DiagSegment = DictationDelivery::DiagSegment;
    static constexpr int kPosthocSegmentIndex = DictationDelivery::kPosthocSegmentIndex;
    using DiagnosticsContext = DictationDelivery::DiagnosticsContext;
    using HeldCommandResult = DictationDelivery::HeldCommandResult;
    using LiveEndMeasurement = DictationDelivery::LiveEndMeasurement;
    using DeliveryReport = DictationDelivery::DeliveryReport;
    using LiveDeliveryReport = DictationDelivery::LiveDeliveryReport;

    // The pending translation restart is carried out on the main queue, once; its task cancels it.
    void scheduleTranslationRestart();

private:
    FieldTextAccessor& fields() const { return context_.fields(); }

public:
    // ---- Rescue after a stream loss (RescueFlow) ----
    // The network monitor's last report as the watch passed it on; none before the first.
    std::optional<bool> networkAvailable() const override { return state_.networkAvailable; }

    // The session's stream was detached from the visible dictation: the maximum duration is armed
    // and the recording's sidecar written.
    void handleStreamDetached();

    // Automatic recovery of kept recordings.
    void handleNetworkAvailability(bool online);
    // A new dictation started: the service must prove itself again.
    void revokeRecoveryProof();
    // Sign-out, teardown and a reset of the recovery list: every rescue, recovery offer,
    // restore and automatic attempt stops. Answers the recordings that work still held.
    QStringList resetRescueWork() { return rescue().resetRescueWork(); }

    // Failed processing.
    void handleProcessingFailure(const APIError& error, const QString& text);
    void reportTextLeftUnprocessed();

public:
    // ---- Recovery list (RecoveryOffers) ----
    using KeptTranscription = zv::KeptTranscription;
    using CleanupAnswer = zv::CleanupAnswer;
    // The transcription on this controller's rescue service, for the restore service.
    void transcribeKept(KeptTranscription job, RestoreServiceSeam::Transcribed done);
    void pasteRecoveredText(const QString& text, RescuePipeline::Pasted done) override;

public:
    // ---- Object, configuration and lifecycle ----
public:
    // Wires every collaborator's callbacks to the controller's handlers, at the moment of the
    // start-up that the application object chooses. Once: a second call changes nothing. Ends by
    // enabling when enable was asked for before.
    void configure();
    // Enabled: the key tap is installed and triggers start dictations.
    void enable();
    // Enabled while someone is signed in and onboarding is complete (or its practice unlocked
    // dictation); otherwise disabled.
    void applyEnableRule();
    // The application became active: the permission watch and the tap health check run.
    void applicationDidBecomeActive() { watches().applicationDidBecomeActive(); }
    // The network monitor's report; passed on once the network watch runs.
    void noteNetworkAvailability(bool online) { watches().noteNetworkAvailability(online); }
    void setNeedsAccessibility(bool value);
    void incrementAssistantResultTick();

    // Busy and idle; plain reads, main thread.
    bool isIdle() const override;
    bool deliveryInProgressNow() const; // the text of a dictation is on its way
    bool hasPendingHistoryOrDelivery() const;
    bool isInsertionPending() const;
    bool hasUnfinishedWork() const;
    bool isBusyForAutomaticUpdate() const;
    bool isOwnInputPanelVisible() const;
    bool translationRestartPending() const;
    bool pasteGraceOpen() const; // a grace flush is scheduled and the paste was not fetched

    // After-session handling.
    void handlePhaseChange(DictationSession::Phase phase);

    // Settings and observer sinks.
    void applyDictationShortcuts();
    void applyFieldShortcuts();
    void applyAgentShortcut();
    void handleSignedInSessionChanged();

    // Feedback prompt and field snapshots.
    double recordedSeconds() const override;
    // The feedback prompt follows the end of every dictation.
    void noteDictationEndForFeedback(const TelemetryEvent& event);

    // Termination: the clipboard, open pastes, the running dictation, deliveries, audio and the
    // other applications' accessibility are put right before the process ends.
    void handleWillTerminate();

Q_SIGNALS:
    void needsAccessibilityChanged();
    void assistantResultTickChanged();

public:
    // ---- Triggers, admission, start and stop ----
    using Rejection = TelemetryEvent::DeviceRejection;
    using RejectCallback = zv::RejectCallback;
    using StartCheckMember = zv::StartCheckMember;

    // Commands from the menu and the field keys.
    void insertText(const QString& text, bool markup);

    void setOnboardingDemoUnlocked(bool unlocked);
    // While set, a start needs selected text in the focused field (the assistant practice).
    void setDemoRequiresSelection(bool required);
    // The module of a running setup practice: while set and the application is active, a
    // dictation that starts uses that module's specialty language.
    const std::optional<QString>& practiceModuleSlug() const { return state_.runs.practiceModuleSlug(); }
    void setPracticeModuleSlug(std::optional<QString> slug) {
        writes_.setPracticeModuleSlug(std::move(slug));
    }
    // The audio warm-up before the first dictation, once per run whoever asks first.
    void warmUpAudioOnce() { sounds().warmUpAudioOnce(); }
    bool audioWarmed() const { return sounds().audioWarmed(); }
    // Title and detail of a paste that was not confirmed, missed its anchor or went in partly.
    void offerFeedbackPrompt(WallTime now);
    bool openFeedbackFromPrompt();

    // Release, through the stop.
    void handleHoldKeyRelease(bool fromHotkey) { admission().handleHoldKeyRelease(fromHotkey); }
    // The quick dictionary's panel, asked for by its key or the menu: only while dictation is on
    // and none runs.
    void showQuickDictionary() { admission().showQuickDictionaryFromKey(); }

private:
    double wallSeconds() const;
    void logDiag(DiagCategory category, const QString& event, const DiagFields& fields = {});

public:
public:
    // The dictation's language, module, mode and target on the telemetry context, and uploads
    // held back while it runs; the delivery's return to idle undoes both.
    void applyTelemetryContext(const DictationConfig& config, const std::optional<QString>& module,
                               const std::optional<QString>& target);
    bool moduleForcesEnhancement() const override;

private:
    // The store accessors the operations read.
    DictationSession& session() const { return context_.session(); }
    SettingsStore& settings() const { return context_.settings(); }
    SessionStore& store() const { return context_.store(); }
    HistoryStore& history() const { return context_.history(); }
    AccountStore& account() const { return context_.account(); }
    UserDefaults& defaults() const { return context_.defaults(); }
    GlobalHotkeyMonitor& hotkey() const { return context_.hotkey(); }
    TextInserter& inserter() const { return context_.inserter(); }

private:
    // The status the stages read (isIdle, recordedSeconds, moduleForcesEnhancement and
    // networkAvailable are public above).
    bool configured() const override { return isConfigured(); }
    bool workInFlight() const override { return hasPendingHistoryOrDelivery() || hasUnfinishedWork(); }
    // What the admission asks of the controller.
    bool upgradeToAssistant() override { return upgradeRunningDictationToAssistant().has_value(); }
    // Connects the admission's signals to what follows them.
    void followAdmission();
    // Connects the termination's signals to the stages whose work ends.
    void followTermination();
    // Connects the watches' signals to the published permission, the stop and the network report.
    void followWatches();
    // Connects the wiring's signals to the controller's own sinks and published state.
    void followWiring();
    // Connects what the other stages report about the run to the stage that writes it.
    void followRunWrites();
    // The parts, each with its concern.
    // The triggers, the admission, the start, the stop, the switch and the maximum duration.
    AdmissionStage& admission() const { return *state_.admission; }
    // The anchored field, its commands and field steps, and the browser extensions.
    FieldAnchoring& anchoring() const { return state_.deliveryStage->anchoring(); }
    // The processing of a dictation's final text and where its result goes.
    DictationResults& results() const { return *state_.results; }
    // The delivery at the end of a dictation.
    DictationDelivery& delivery() const { return state_.deliveryStage->delivery(); }
    // The live reports of the session, the live voice commands and the live coordinators.
    LiveDictationDriver& liveDriver() const { return state_.deliveryStage->live(); }
    // The Accessibility permission watch, the key tap's health check and the network watch.
    LifecycleWatches& watches() const { return *state_.watches; }
    // The ready, end and refusal tones and the return of the other programs' audio.
    DictationSounds& sounds() const { return *state_.sounds; }
    // Agent mode's voice capture through a dictation.
    AgentVoiceCapture& agentCapture() const { return *state_.agentCapture; }
    // The notices about a dictation that gave no usable text, and the restart when idle.
    CaptureProblems& captureProblems() const { return *state_.captureProblems; }

    ReturnHoldWindow& returnHold() const { return state_.deliveryStage->returnHold(); }
    // Follows what the results report: where a text goes and what it needs on its way.
    void followResults();
    // Remembers where a live dictation started, for a later delivery of a rescued text.
    void noteRescueStartTarget();
    RescueFlow& rescue() const { return state_.rescueParts->rescue; }
    RecoveryOffers& recovery() const { return state_.rescueParts->offers; }
    // Connects the rescue's signals to the live driver, the return-hold window, the delivery and
    // the published state.
    void followRescue();
    // Re-reads the published state and notifies what changed.
    void publishState();
    void showLivePill();
    void hideLivePill();
    // The published values as last notified.
    struct Published {
        DictationSession::Phase phase = DictationSession::Phase::idle;
        bool canStart = false;
        bool enabled = false;
        bool livePill = false;
        QString lastTranscript;
        bool rescue = false;
    };
    Published published_;
    struct State {
        State(const ControllerSeams& seams, const PipelineCollaborators& collaborators,
              const PipelineStatus& status)
            : context(seams, collaborators, status) {}
        ControllerContext context;
        // The current run and the switches and counters across runs.
        DictationRuns runs;
        // The anchored field, the live driver and set-up, the final delivery and the return hold;
        // built after the recovery list it asks, gone after every part.
        std::unique_ptr<DeliveryStage> deliveryStage;
        std::unique_ptr<LifecycleWatches> watches;
        // The rescue and the recovery list ask each other: built together, the list goes first.
        struct RescueParts {
            RescueParts(const ControllerContext& context, DictationRuns& runs, DictationPipeline& pipeline);
            RescueFlow rescue;
            RecoveryOffers offers;
        };
        std::unique_ptr<RescueParts> rescueParts;
        std::unique_ptr<DictationResults> results;
        std::unique_ptr<DictationSounds> sounds;
        std::unique_ptr<AgentVoiceCapture> agentCapture;
        std::unique_ptr<CaptureProblems> captureProblems;
        std::unique_ptr<AdmissionStage> admission;
        std::unique_ptr<TerminationCleanup> termination;
        // Last: its callbacks lead into every part above.
        std::unique_ptr<CollaboratorWiring> wiring;
        std::optional<bool> networkAvailable;
        // What configure() set up and a disable or the end of the controller takes down.
        struct Lifecycle {
            bool configured = false;
            FeedbackPromptPolicy feedbackPrompt;
            int userActivityCount = 0;
            int assistantResultTick = 0;
        };
        Lifecycle lifecycle;
    };
    State state_;
    ControllerContext& context_ = state_.context;
    DictationRuns& runs_ = state_.runs;
    // The switches the pipeline itself writes.
    DictationRuns::PipelineWrites writes_{runs_};
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
