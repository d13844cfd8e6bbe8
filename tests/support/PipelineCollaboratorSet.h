#pragma once
// The stores and collaborators a dictation pipeline is built with, made the way the application
// object makes them, over simulated platform facilities in a temporary folder: settings and
// defaults, a signed-out session store on a simulated keychain, a history database, the account,
// the field layer on an empty simulated desktop, the paste path on a simulated pasteboard whose
// targets refuse every paste, a key monitor on a scripted tap that is not installed, the text
// module starter, the edit executor, a granted microphone, the rescue service and the API client
// pointed at a closed port, a browser bridge that listens nowhere and a Safari that is not there.
// A test hands in its own instance of any of them (Given); the rest are made here. Declare the
// set before the pipeline: it outlives it.

#include "controller/ControllerContext.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace zv {
class AppCompatibilityGate;
class DictationShortcutKeys;
class KeychainStore;
class ObservedUserInput;
class PasteboardSync;
class TextModuleTemplateRenderer;
} // namespace zv

namespace zv::sim {
class SimDesktop;
class SimEventTap;
class SimKeychain;
class SimMicrophonePermission;
class SimPasteboard;
class SimSafariServices;
} // namespace zv::sim

namespace zv::test {

class FakeHotkeyPeer;
struct FakePasteTargets;

class PipelineCollaboratorSet {
public:
    // What the test brings itself; each outlives the set. None: made here.
    struct Given {
        std::shared_ptr<DictationSession> session;
        SettingsStore* settings = nullptr;
        SessionStore* store = nullptr;
        HistoryStore* history = nullptr;
        AccountStore* account = nullptr;
        FieldTextAccessor* fields = nullptr;
        std::shared_ptr<TextInserter> inserter;
        APIClient* api = nullptr;
        UserDefaults* defaults = nullptr;
        std::shared_ptr<GlobalHotkeyMonitor> hotkey;
        std::shared_ptr<TextModuleStarter> textModuleStarter;
        EditCommandExecutor* editExecutor = nullptr;
        std::shared_ptr<MicrophonePermission> microphonePermission;
        AudioInputDevices* audioInputs = nullptr;
        RescueTranscribeService* rescueService = nullptr;
        std::shared_ptr<SafariServices> safariServices;
        std::shared_ptr<KeySynth> keySynth;
        std::shared_ptr<BrowserBridge> browserBridge;
        std::shared_ptr<Pasteboard> pasteboard;
        std::optional<QString> bundleIdentifier;
        QStringList chromeAllowedOrigins;
    };

    PipelineCollaboratorSet();
    explicit PipelineCollaboratorSet(Given given);
    ~PipelineCollaboratorSet();
    PipelineCollaboratorSet(const PipelineCollaboratorSet&) = delete;
    PipelineCollaboratorSet& operator=(const PipelineCollaboratorSet&) = delete;

    // What the pipeline is built with.
    PipelineCollaborators collaborators() const;

    // The instances in use, given or made.
    DictationSession& session() const { return *session_; }
    const std::shared_ptr<DictationSession>& sessionHandle() const { return session_; }
    SettingsStore& settings() const { return *settings_; }
    SessionStore& store() const { return *store_; }
    HistoryStore& history() const { return *history_; }
    AccountStore& account() const { return *account_; }
    FieldTextAccessor& fields() const { return *fields_; }
    UserDefaults& defaults() const { return *defaults_; }
    GlobalHotkeyMonitor& hotkey() const { return *hotkey_; }
    EditCommandExecutor& editExecutor() const { return *editExecutor_; }
    MicrophonePermission& microphonePermission() const { return *microphonePermission_; }
    // Made here only: the simulated desktop under the made field layer, the key tap under the
    // made monitor, the made microphone permission and Safari (null when given).
    const std::shared_ptr<sim::SimDesktop>& desktop() const { return desktop_; }
    const std::shared_ptr<sim::SimEventTap>& tap() const { return tap_; }
    sim::SimMicrophonePermission* simMicrophone() const { return simMicrophone_; }
    sim::SimSafariServices* simSafari() const { return simSafari_; }

private:
    struct Made;
    std::unique_ptr<Made> made_;

    std::shared_ptr<UserDefaults> defaultsHandle_;
    UserDefaults* defaults_ = nullptr;
    APIClient* api_ = nullptr;
    SettingsStore* settings_ = nullptr;
    SessionStore* store_ = nullptr;
    AccountStore* account_ = nullptr;
    HistoryStore* history_ = nullptr;
    std::shared_ptr<sim::SimDesktop> desktop_;
    FieldTextAccessor* fields_ = nullptr;
    std::shared_ptr<Pasteboard> pasteboard_;
    std::shared_ptr<KeySynth> keySynth_;
    std::shared_ptr<TextInserter> inserter_;
    std::shared_ptr<sim::SimEventTap> tap_;
    std::shared_ptr<GlobalHotkeyMonitor> hotkey_;
    std::shared_ptr<TextModuleStarter> textModuleStarter_;
    EditCommandExecutor* editExecutor_ = nullptr;
    std::shared_ptr<MicrophonePermission> microphonePermission_;
    sim::SimMicrophonePermission* simMicrophone_ = nullptr;
    AudioInputDevices* audioInputs_ = nullptr;
    RescueTranscribeService* rescueService_ = nullptr;
    std::shared_ptr<SafariServices> safariServices_;
    sim::SimSafariServices* simSafari_ = nullptr;
    std::shared_ptr<BrowserBridge> browserBridge_;
    std::shared_ptr<DictationSession> session_;
    std::optional<QString> bundleIdentifier_;
    QStringList chromeAllowedOrigins_;
};

// What the stages ask of the pipeline, answered by the test: configured, idle, nothing in flight,
// no module that insists on the clean-up, nothing recorded and the network there.
struct FixedPipelineStatus final : PipelineStatus {
    bool isConfigured = true;
    bool idle = true;
    bool inFlight = false;
    bool forcesEnhancement = false;
    double recorded = 0;
    std::optional<bool> network = true;

    bool configured() const override { return isConfigured; }
    bool isIdle() const override { return idle; }
    bool workInFlight() const override { return inFlight; }
    bool moduleForcesEnhancement() const override { return forcesEnhancement; }
    double recordedSeconds() const override { return recorded; }
    std::optional<bool> networkAvailable() const override { return network; }
};

} // namespace zv::test
