#pragma once
// The controller's peers as if each were absent: nothing shown, nothing found, refused, not busy,
// as each comment says. The fakes start from these; a test that builds a controller
// without caring for a peer leaves its hooks unset.

#include "controller/ControllerSeams.h"

namespace zv::test {

// Notices are dropped, nothing is known about them.
struct UnavailableNotice : NoticeSeam {
    void post(const NotificationEvent& event) override {}
    // Posts the notice and shows it in front of the others.
    void postInFront(const NotificationEvent& event) override { post(event); }
    // The notices of a kind ("permissionMissing/microphone") are resolved.
    void resolveKind(const QString& kindKey) override {}
    void resetActions() override {}
    void dictationReset(const std::optional<QUuid>& dictationID) override {}
    void dictationEnded(const std::optional<QUuid>& dictationID) override {}
    // A notice says that a text may not have arrived.
    bool hasUnconfirmedInsert() const override { return false; }
    bool has(const QUuid& dictationID, NotificationRootCause cause) const override { return false; }
    void dismiss(const QUuid& id) override {}
    // The revision of what was reported, and clearing the connection notices reported up to one.
    quint64 revision() const override { return 0; }
    void clearConnectionNotices(quint64 revision) override {}
    void resolveOffline() override {}
    // The service refused the sign-in while a text was processed.
    void expiredSignIn(const APIError& error, const QString& text) override {}
};

// Nothing is shown, nothing is visible or holds the keyboard.
struct UnavailablePanels : PanelSeam {
    void showRecorder() override {}
    void hideRecorder() override {}
    void showLivePill() override {}
    void hideLivePill() override {}
    bool livePillVisible() const override { return false; }
    // One of the app's own floating panels holds the keyboard.
    bool ownPanelIsKey() const override { return false; }
    bool ownInputPanelVisible() const override { return false; }
    double cursorPanelReservedHeight() const override { return 0.0; }
};

// Nothing opens, nothing is visible or holds the keyboard.
struct UnavailableForms : FormPanelSeam {
    void showQuickDictionary() override {}
    void closeQuickDictionary() override {}
    bool quickDictionaryVisible() const override { return false; }
    void showFeedback(FeedbackContext context) override {}
    // Closes the form and empties its draft.
    void hideFeedback() override {}
    bool feedbackVisible() const override { return false; }
};

// No panel exists or is focused, no request is pending, and a request is refused.
struct UnavailableAssistant : AssistantSeam {
    // The answer panel's input has the focus.
    bool isAnswerInputFocused() const override { return false; }
    // Absent: `done` gets AssistantFailed.
    void respondToRequest(const QString&, const QString&, const std::optional<QString>&, Done done) override {
        if (done)
            done(ProcessOutcome::AssistantFailed{std::nullopt});
    }
    void askInPanel(const QString&, const QString&, const std::optional<QString>&, Done done) override {
        if (done)
            done(ProcessOutcome::AssistantFailed{std::nullopt});
    }
    // Shows the answer of a dictated question, ending the cursor stage first.
    void presentDictatedAnswer(const QString& answer) override {}
    std::optional<AssistantReplacement> takePendingReplace(const QString& text) override {
        return std::nullopt;
    }
    std::optional<AssistantReplacement> pendingReplace() const override { return std::nullopt; }
    // True when the answer went to its panel.
    bool deliverAnswer(const AssistantReplacement& replacement) override { return false; }
    void withdrawFallbackPanel(const AssistantReplacement& replacement) override {}
    void confirmCursorPaste(const AssistantReplacement& replacement) override {}
    // The answer panel's live-dictation state; none without a panel. Setting idle also drops its
    // level meter.
    std::optional<AnswerLiveDictation> answerLiveDictation() const override { return std::nullopt; }
    void setAnswerLiveDictation(AnswerLiveDictation state) override {}
    // A dictation written into the answer panel's input: the panel shows it connecting, with the
    // dictation's level meter.
    void attachPanelLiveMeter() override {}
    bool answerPanelExists() const override { return false; }
    // None without a panel.
    std::optional<bool> answerPanelHasContent() const override { return std::nullopt; }
    // Hides the answer panel without its closed callback.
    void hideAnswerPanel() override {}
    void setCursorBadge(CursorBadge badge) override {}
    void endCursorSession(bool waitForPaste) override {}
    // Ends the assistant's capture stage; true when it was active.
    bool endCaptureStage() override { return false; }
    void clearTransientState() override {}
    void resetStageFlags() override {}
    // Appends to the answer panel's question draft; false while no answer panel exists.
    bool appendToQuestion(const QString& text) override { return false; }
    void endLiveDictation(bool followUp) override {}
    void resetConversation() override {}
    void clearAnswerDraft() override {}
    bool hasCursorRequest() const override { return false; }
    void captureCursorRequest(bool fieldContextAllowed) override {}
    bool answerPanelOpen() const override { return false; }
    bool answerPanelOpenedByCapture() const override { return false; }
    bool conversationHasSpecialtyContext() const override { return false; }
    bool openCursorStage(bool listening) override { return false; }
    bool openCursorPanelStage(bool listening) override { return false; }
    // The cursor stage's place was lost: its badge moves to the bottom of the screen (true), or
    // its question is handed to the answer panel.
    bool restartCursorStageAtScreen(bool listening) override { return false; }
    void handOverCursorQuestionToPanel(bool listening) override {}
    // Ends its capture stage, bumps its generation and hides its answer panel.
    void cancel() override {}
    void cancelCursorRequestFetch() override {}
    // The focused element's selected text through the assistant's selection capture.
    std::optional<QString> readSelectedText() const override { return std::nullopt; }
};

// Nothing is learnt or observed, no rules exist.
struct UnavailableDictionary : DictionarySeam {
    // Live learning: an insert to watch, the observation running now, and closing it.
    void beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                       const QString& language) override {}
    std::optional<QString> learningObservationID() const override { return std::nullopt; }
    void closeLearning(const QString& reason) override {}
    // The automatic dictionary after a pasted dictation.
    void beginAutoDictionary(const QString& text, std::int64_t pid, const QString& dictationID,
                             const QString& language) override {}
    void cancelAutoDictionary() override {}
    void resetLearning() override {}
    void userActivity(bool editingKey, bool plainReturn) override {}
    void closeObservation(const QString& reason) override {}
    // The enabled replacement rules' replacement texts, in their order.
    QStringList enabledReplacements() const override { return {}; }
    QStringList periodAbbreviationRules() const override { return {}; }
};

// None is usable or ready, nothing matches.
struct UnavailableTextModules : TextModuleSeam {
    bool usable() const override { return false; }
    bool ready() const override { return false; }
    // The matcher over the switched-on modules (text, text before it, language).
    std::optional<TextModuleCommand> match(const QString& text, const std::optional<QString>& before,
                                           const QString& language) const override {
        return std::nullopt;
    }
    // A new generation for the module starter: every start in progress ends silently.
    void advanceGeneration() override {}
    // Marks a module used now and saves the library.
    void recordUse(const QUuid& moduleID, WallTime usedAt) override {}
};

// It is off, its panel takes no key, nothing is waiting for a capture.
struct UnavailableAgentMode : AgentModeSeam {
    bool active() const override { return false; }
    // The agent panel in front with a speech-key handler takes the press; true when it did.
    bool panelTakesSpeechKey() override { return false; }
    void openPanel() override {}
    void flushPendingCapture() override {}
};

// No application is known (none in front, no category, host or override), nothing is warmed or
// restored, the app is not active and cannot be relaunched.
struct UnavailableFrontApp : FrontAppSeam {
    std::optional<RunningApplication> frontmostOther() const override { return std::nullopt; }
    // The context category of an application and its page's host.
    std::optional<QString> contextKey(const QString& bundleID,
                                      const std::optional<QString>& host) const override {
        return std::nullopt;
    }
    // A reader of the context categories. Absent: none.
    std::shared_ptr<const ContextCategoryRead> contextCategoryReader() const override { return nullptr; }
    // The host of the page a browser shows (lower-cased); none for other programs.
    std::optional<QString> pageHost(const RunningApplication& app) const override { return std::nullopt; }
    // The per-application edit override for an application and its page's host, if one applies.
    std::optional<EditOverrideRule> editOverride(const QString& bundleID,
                                                 const std::optional<QString>& host) const override {
        return std::nullopt;
    }
    void prewarmContext() override {}
    void releaseContextWarmup() override {}
    void restoreWokenApps() override {}
    bool applicationActive() const override { return false; }
    // The user's input counters now.
    std::optional<UserInputSnapshot> inputSnapshot() const override { return std::nullopt; }
    std::optional<DictationConfig::Inputs> dictationInputs() const override { return std::nullopt; }
    bool relaunchApp() override { return false; }
    void openMicrophonePrivacySettings() override {}
    void openAccessibilityPrivacySettings() override {}
    void showSafariExtensionPreferences(const QString& extensionIdentifier) override {}
};

// Nothing is muted, silenced or played, the output is wired, no lid or device is known.
struct UnavailableAudio : AudioSeam {
    void warmUp() override {}
    // The output mute this program put in force, restoring and muting it.
    bool outputMuteInForce() const override { return false; }
    void restoreOutput() override {}
    void muteOutput() override {}
    // Retries unmuting the outputs an earlier dictation left muted; `path` names the occasion
    // ("start").
    void healPendingUnmutes(const QString& path) override {}
    // The default output runs with another program's sound, is not muted and can be muted.
    bool otherAudioCanBeSilenced() const override { return false; }
    bool otherAudioMutesOutput() const override { return false; }
    void muteOtherOutput() override {}
    // Input (the given device, else the default) and output are both known, wired and different.
    bool captureOrderKnown(const std::optional<QString>& inputDevice) const override { return false; }
    // Other programs' output as the silencer left it: muted, given back.
    bool otherAudioMuted() const override { return false; }
    void restoreOtherAudio() override {}
    // The same output given back at the end tone and when a dictation's audio resumes.
    void resumeOtherAudio() override {}
    bool outputMutedForDictation() const override { return false; }
    bool isDefaultOutputWireless() const override { return false; }
    bool isDefaultOutputRunning() const override { return false; }
    QString outputRouteLabel() const override { return QStringLiteral("none"); }
    // Plays the start tone; its length in seconds when playing started.
    std::optional<double> playStartTone() override { return std::nullopt; }
    void playEndTone() override {}
    void playRefusalSound() override {}
    void playRefusalSoundFromStart() override {}
    // The microphone: the lid, the lid check's answer, the connected inputs, a device's own.
    std::optional<bool> isLidOpen() const override { return std::nullopt; }
    ClamshellAnswer resolveClamshell(const std::optional<QString>& preferredUID,
                                     std::optional<bool> lidOpen) const override {
        return {};
    }
    QStringList connectedInputDeviceUIDs() const override { return {}; }
    DeviceMicMatch matchDictationMic(const DictationDeviceProduct& product) const override { return {}; }
};

// The shared diagnostics and device telemetry take the records.
struct UnavailableTelemetry : TelemetrySeam {
    void record(const TelemetryEvent& event) override {}
    // False when absent: the caller counts on the shared device telemetry.
    bool count(TelemetryCounter counter) override { return false; }
    bool fieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored, bool forward,
                        int strokes) override {
        return false;
    }
};

// Nothing opens.
struct UnavailableNavigation : NavigationSeam {
    void showAccount() override {}
    void showHistory() override {}
    void showTranslation() override {}
    void showModuleSetup(const QString& slug) override {}
    // False when absent: callers leave the action out.
    bool showsMicrophoneSettings() const override { return false; }
    void showMicrophoneSettings() override {}
    void quitDeviceCleanup() override {}
};

// No command is carried out (a live one is no command, a held one is refused), no insert is known.
struct UnavailableEditing : EditingSeam {
    // Whether live commands and held commands can be carried out at all.
    bool runsLiveCommands() const override { return false; }
    bool runsHeldCommands() const override { return false; }
    // Carries out a live command; `done` gets the outcome, at once or later.
    void runLive(const EditCommandRequest& request, const EditCommandContext& context,
                 std::function<void(LiveCommandOutcome)> done) override {}
    // Carries out a held command of the run where `context` says and answers its refusal (none: done).
    void runHeld(EditCommandAction action, const QStringList& arguments, const DictationRunRecord& run,
                 const EditCommandContext& context,
                 std::function<void(std::optional<CommandRefusal>)> answer) override {}
    void clearInsertStack() override {}
    std::optional<OwnInsert> lastOwnInsert() const override { return std::nullopt; }
    void recordOwnInsert(const QString& text) override {}
    void clearOwnInsertStack() override {}
};

// No hold is armed.
struct UnavailableKeyMonitor : KeyMonitorSeam {
    void armReturnHold(std::int64_t generation, std::int32_t pid, double limit) override {}
    void endReturnHold(std::int64_t generation, const QString& reason, bool release) override {}
    void writeMainBeat(double uptime) override {}
};

// Each answers as the controller does on its own: it starts a translation restart itself, the
// history store takes the record directly.
struct UnavailableFlow : DictationFlowSeam {
    // False when absent: the controller starts the translation through its own admission.
    bool startTranslationDictation() override { return false; }
    // Stores the record; `done` answers whether it was stored. False when absent.
    bool storeHistoryRecord(const HistoryHandover& handover, Stored done) override { return false; }
};

// The transcription fails as a transport error, the clean-up fails (the raw text is kept), the
// pause is random, 0 to 20 s.
struct UnavailableRestoreService : RestoreServiceSeam {
    void transcribe(KeptTranscription, Transcribed done) override {
        if (done)
            done(std::unexpected(RescueFailure(RescueError::transport())));
    }
    void cleanUp(CleanupRequest, Cleaned done) override {
        if (done)
            done({CleanupAnswer::Kind::failed, QStringLiteral("no clean-up")});
    }
    // None: the random pause.
    std::optional<Duration> autoRecoveryStartDelay() const override { return std::nullopt; }
};

} // namespace zv::test
