#pragma once
// The dictation controller's seams as the application object implements them with its own services:
// the front application and the platform context, the sound around a dictation, the hotkey
// monitor's Return hold, the edit command executor and the places in the main window. Seams of
// peers that do not exist yet stay unavailable. Each holds its services weakly where they may go
// first, and answers as the unavailable peer once they are gone.

#include "app/ApplicationAssistant.h"
#include "app/ApplicationForms.h"
#include "app/ApplicationPanels.h"
#include "controller/ControllerSeams.h"
#include "controller/NoFlowTakeover.h"
#include "diagnostics/DictationTelemetry.h"
#include "foundation/Cancellable.h"
#include "notices/NotificationReporter.h"

#include <QPointer>

#include <memory>

namespace zv {

class APIClient;
class AccessibilityWaker;
class AppDelegate;
class AppRouter;
class AudioInputDevices;
class AutoDictionaryObserver;
class DictationController;
class DictationDeviceController;
class DictationTones;
class DictionaryStore;
class EditCommandExecutor;
class EditOverrideService;
class FieldTextAccessor;
class FrontmostContextReader;
class GlobalHotkeyMonitor;
class OtherAudioControl;
class PrivacySettings;
class Relauncher;
class TextModuleStore;
class TextModuleStarter;
class TonePlayer;
class SoundServer;

// The user's key and click counters now (all zero before the input observer runs).
UserInputSnapshot userInputNow();

class ApplicationFrontApp final : public FrontAppSeam {
public:
    struct Services {
        FrontmostContextReader* context = nullptr;
        FieldTextAccessor* fields = nullptr;
        EditOverrideService* overrides = nullptr;
        std::weak_ptr<AccessibilityWaker> waker;
        PrivacySettings* privacy = nullptr;
        Relauncher* relauncher = nullptr;
        // What a dictation takes of the dictionary: the manual words and the replacement rules.
        DictionaryStore* dictionary = nullptr;
        // And of the text modules: their spoken names.
        TextModuleStore* textModules = nullptr;
    };
    explicit ApplicationFrontApp(Services services) : services_(std::move(services)) {}

    std::optional<RunningApplication> frontmostOther() const override;
    std::optional<QString> contextKey(const QString& bundleID,
                                      const std::optional<QString>& host) const override;
    std::function<std::optional<QString>(const RunningApplication&)> contextCategoryReader() const override;
    std::optional<QString> pageHost(const RunningApplication& app) const override;
    std::optional<EditOverrideRule> editOverride(const QString& bundleID,
                                                 const std::optional<QString>& host) const override;
    void prewarmContext() override;
    void releaseContextWarmup() override;
    void restoreWokenApps() override;
    // This application has the keyboard focus of the desktop.
    bool applicationActive() const override;
    std::optional<UserInputSnapshot> inputSnapshot() const override;
    std::optional<DictationConfig::Inputs> dictationInputs() const override;
    bool relaunchApp() override;
    void openMicrophonePrivacySettings() override;
    void openAccessibilityPrivacySettings() override;
    // The desktop has no browser extension preferences to open.
    void showSafariExtensionPreferences(const QString&) override {}

private:
    Services services_;
};

class ApplicationAudio final : public AudioSeam {
public:
    // The refusal sound is quieter than the tones.
    static constexpr float kRefusalVolume = 0.28f;
    // The silent warm-up's players get their volume back this long after the longest has ended.
    static constexpr Duration kWarmUpRestoreMargin = std::chrono::milliseconds(150);

    // `server` is the sound server the output control talks to: its changes keep the view of the
    // default output current, which a start asks without waiting.
    ApplicationAudio(OtherAudioControl* audio, DictationTones* tones, AudioInputDevices* inputs,
                     std::shared_ptr<SoundServer> server = nullptr);
    ~ApplicationAudio() override;

    // The output mute for a dictation: the default output device is muted while another
    // program plays to it, and given back at the end.
    bool outputMuteInForce() const override;
    void restoreOutput() override;
    void muteOutput() override;
    void healPendingUnmutes(const QString& path) override;
    bool otherAudioCanBeSilenced() const override;
    bool otherAudioMutesOutput() const override { return audio_ != nullptr; }
    void muteOtherOutput() override;
    bool captureOrderKnown(const std::optional<QString>& inputDevice) const override;
    bool outputMutedForDictation() const override;
    bool isDefaultOutputWireless() const override;
    // The default output's identifier as the sound server last reported it; none when unknown.
    std::optional<QString> defaultOutputUID() const;

    // Plays the tones and the refusal sound once at volume 0, so that the first real one starts
    // without the output's wake-up delay.
    void warmUp() override;

    bool otherAudioMuted() const override;
    void restoreOtherAudio() override;
    void resumeOtherAudio() override;
    QString outputRouteLabel() const override;
    std::optional<double> playStartTone() override;
    void playEndTone() override;
    void playRefusalSound() override;
    void playRefusalSoundFromStart() override;
    std::optional<bool> isLidOpen() const override;
    ClamshellAnswer resolveClamshell(const std::optional<QString>& preferredUID,
                                     std::optional<bool> lidOpen) const override;
    QStringList connectedInputDeviceUIDs() const override;
    DeviceMicMatch matchDictationMic(const DictationDeviceProduct& product) const override;
    // The program file was replaced on disk.
    std::optional<CaptureFailure> captureBlocker() const override;

private:
    // What was last heard of the default output: whether it can be muted for a dictation (another
    // program plays to it, it is not muted), its identifier and whether it is wireless (none:
    // unknown).
    struct OutputView {
        bool canBeMuted = false;
        std::optional<QString> uid;
        std::optional<bool> wireless;
    };
    // Asks the control again; the answers land in the view on the main queue.
    void refreshOutput();
    // The refusal sound, loaded on first use; absent when it cannot be loaded.
    TonePlayer* refusalSound();

    OtherAudioControl* audio_;
    DictationTones* tones_;
    AudioInputDevices* inputs_;
    std::unique_ptr<TonePlayer> refusal_;
    bool refusalLoaded_ = false;
    std::optional<Cancellable> warmUpRestore_;
    std::shared_ptr<SoundServer> server_;
    std::shared_ptr<OutputView> output_ = std::make_shared<OutputView>();
    std::vector<std::uint64_t> watches_;
};

class ApplicationKeyMonitor final : public KeyMonitorSeam {
public:
    explicit ApplicationKeyMonitor(std::weak_ptr<GlobalHotkeyMonitor> monitor)
        : monitor_(std::move(monitor)) {}

    void armReturnHold(std::int64_t generation, std::int32_t pid, double limit) override;
    void endReturnHold(std::int64_t generation, const QString& reason, bool release) override;
    void writeMainBeat(double uptime) override;

private:
    std::weak_ptr<GlobalHotkeyMonitor> monitor_;
};

class ApplicationEditing final : public EditingSeam {
public:
    explicit ApplicationEditing(EditCommandExecutor* executor) : executor_(executor) {}

    bool runsLiveCommands() const override { return executor_ != nullptr; }
    bool runsHeldCommands() const override { return executor_ != nullptr; }
    void runLive(const EditCommandRequest& request, const EditCommandContext& context,
                 std::function<void(LiveCommandOutcome)> done) override;
    void runHeld(EditCommandAction action, const QStringList& arguments, const DictationRun& run,
                 const EditCommandContext& context,
                 std::function<void(std::optional<CommandRefusal>)> answer) override;
    // The ledger of the app's own inserts is the executor's: what a dictation put into a field is
    // what "scratch that" and "select that" find there.
    void clearInsertStack() override;
    std::optional<OwnInsert> lastOwnInsert() const override;
    void recordOwnInsert(const QString& text) override;
    void clearOwnInsertStack() override;

private:
    EditCommandExecutor* executor_;
};

// The main window's pages the controller asks for, once the one-time wiring joined the router and
// the delegate; and the dictation devices' lights at quit, once their entries are wired.
class ApplicationNavigation final : public NavigationSeam {
public:
    void wire(QPointer<AppRouter> router, QPointer<AppDelegate> delegate);
    void wireDevices(QPointer<DictationDeviceController> devices) { devices_ = std::move(devices); }

    void showLogin() override;
    void showAccount() override;
    void showHistory() override;
    void showTranslation() override;
    void showModuleSetup(const QString& slug) override;
    bool showsMicrophoneSettings() const override { return wired_; }
    void showMicrophoneSettings() override;
    void quitDeviceCleanup() override;

private:
    void showMainWindow();
    bool wired_ = false;
    QPointer<AppRouter> router_;
    QPointer<AppDelegate> delegate_;
    QPointer<DictationDeviceController> devices_;
};

// The dictionary's rules for the text a dictation produces, the reset of its learning, and the
// watch of the field after a delivery for the user's corrections.
class ApplicationDictionary final : public DictionarySeam {
public:
    ApplicationDictionary(DictionaryStore* dictionary, AutoDictionaryObserver* observer)
        : dictionary_(dictionary), observer_(observer) {}

    void beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                       const QString& language) override;
    std::optional<QString> learningObservationID() const override;
    void closeLearning(const QString& reason) override;
    void beginAutoDictionary(const QString& text, std::int64_t pid, const QString& dictationID,
                             const QString& language) override;
    void cancelAutoDictionary() override;
    void resetLearning() override;
    void userActivity(bool editingKey, bool plainReturn) override;
    void closeObservation(const QString& reason) override;
    QStringList enabledReplacements() const override;
    // Enabled rules written with a final period are abbreviations to the final-period rule.
    QStringList periodAbbreviationRules() const override;

private:
    DictionaryStore* dictionary_ = nullptr;      // goes after the controller and its seams
    AutoDictionaryObserver* observer_ = nullptr; // likewise
};

// The text-module library as the controller uses it.
class ApplicationTextModules final : public TextModuleSeam {
public:
    ApplicationTextModules(TextModuleStore* store, std::weak_ptr<TextModuleStarter> starter)
        : store_(store), starter_(std::move(starter)) {}

    bool usable() const override;
    bool ready() const override;
    std::optional<TextModuleCommand> match(const QString& text, const std::optional<QString>& before,
                                           const QString& language) const override;
    void recordUse(const QUuid& moduleID, WallTime usedAt) override;
    void advanceGeneration() override;

private:
    TextModuleStore* store_ = nullptr; // goes after the controller and its seams
    std::weak_ptr<TextModuleStarter> starter_;
};

// The names of the switched-on modules the speech stream is told to expect, most recently used
// first; none while the library is not loaded.
std::optional<QStringList> textModuleNamesFor(const TextModuleStore* store);

// The restore of a kept recording: the rescue route through the controller's own rescue service
// (while the controller's rescue runs) and the language model's clean-up through the API client.
class ApplicationRestoreService final : public RestoreServiceSeam {
public:
    explicit ApplicationRestoreService(APIClient* client) : client_(client) {}
    // The controller that transcribes; none: the transcription fails as a transport error.
    void setRescuer(DictationController* controller);

    void transcribe(KeptTranscription job, std::function<void(RescueOutcome)> done) override;
    void cleanUp(CleanupRequest request, std::function<void(CleanupAnswer)> done) override;
    // The random pause before an automatic attempt.
    std::optional<Duration> autoRecoveryStartDelay() const override { return std::nullopt; }

private:
    APIClient* client_ = nullptr;
    bool wired_ = false;
    QPointer<DictationController> rescuer_;
};

// The notice reporter, as the controller reaches it.
class ApplicationNotices final : public NoticeSeam {
public:
    explicit ApplicationNotices(NotificationReporter* reporter) : reporter_(reporter) {}

    void post(const NotificationEvent& event) override;
    void postInFront(const NotificationEvent& event) override;
    void resolveKind(const QString& kindKey) override;
    void resetActions() override;
    void dictationReset(const std::optional<QUuid>& dictationID) override;
    void dictationEnded(const std::optional<QUuid>& dictationID) override;
    bool hasUnconfirmedInsert() const override;
    bool has(const QUuid& id, NotificationRootCause cause) const override;
    void dismiss(const QUuid& id) override;
    quint64 revision() const override;
    void clearConnectionNotices(quint64 revision) override;
    void resolveOffline() override;
    // The service refused the sign-in while the text was cleaned up: the text went out as
    // dictated, and the notice says why and that the sign-in has to be renewed.
    void expiredSignIn(const APIError& error, const QString& text) override;

private:
    QPointer<NotificationReporter> reporter_;
};

// The seams the application object implements, built before the controller and torn down after it.
struct ApplicationSeamSet {
    std::unique_ptr<ApplicationFrontApp> frontApp;
    std::unique_ptr<ApplicationAudio> audio;
    std::unique_ptr<ApplicationKeyMonitor> keyMonitor;
    std::unique_ptr<ApplicationEditing> editing;
    std::unique_ptr<ApplicationDictionary> dictionary;
    std::unique_ptr<ApplicationTextModules> textModules;
    std::unique_ptr<ApplicationRestoreService> restore;
    std::unique_ptr<ApplicationAssistant> assistant;
    std::unique_ptr<ApplicationPanels> panels;
    std::unique_ptr<ApplicationNotices> notices;
    std::unique_ptr<ApplicationForms> forms;
    std::unique_ptr<AgentModeSeam> agentMode;
    ApplicationNavigation navigation;
    DeviceDictationTelemetry telemetry;
    NoFlowTakeover flow;

    // The controller's peers; a stand-in given replaces the application's own notices or forms.
    ControllerSeams seams(NoticeSeam* noticesStandIn = nullptr, FormPanelSeam* formsStandIn = nullptr);
};

} // namespace zv
