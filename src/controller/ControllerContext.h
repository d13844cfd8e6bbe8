#pragma once
// What the dictation pipeline's stages reach and do not own: the stores and collaborators the
// application object builds before the pipeline (each outlives it), the peers, and the pipeline's
// status as the stages read it. The pipeline owns the one context, built at its construction; its
// stages read it.

#include "base/SharedRef.h"
#include "controller/ControllerSeams.h"
#include "controller/PublishedDictation.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

class APIClient;
class AccountStore;
class AudioInputDevices;
class BrowserBridge;
class DictationSession;
class EditCommandExecutor;
class FieldTextAccessor;
class GlobalHotkeyMonitor;
class HistoryStore;
class KeySynth;
class MicrophonePermission;
class Pasteboard;
class RescueTranscribeService;
class SafariServices;
class SessionStore;
class SettingsStore;
class TextInserter;
class TextModuleStarter;
class UserDefaults;

// The stores and collaborators, as the application object (or a test) builds them before the
// pipeline. Each outlives the pipeline; leaving one out does not compile.
struct PipelineCollaborators {
    DictationSession& session;
    SettingsStore& settings;
    SessionStore& store;
    HistoryStore& history;
    AccountStore& account;
    FieldTextAccessor& fields;
    TextInserter& inserter;
    APIClient& api;
    // Where the once-per-module hints and the feedback prompt remember what they did.
    UserDefaults& defaults;
    GlobalHotkeyMonitor& hotkey;
    TextModuleStarter& textModuleStarter;
    // Tracks the program's own inserts for the voice edit commands.
    EditCommandExecutor& editExecutor;
    MicrophonePermission& microphonePermission;
    // The input devices, for the microphone's label in a notice.
    AudioInputDevices& audioInputs;
    RescueTranscribeService& rescueService;
    SafariServices& safariServices;
    // Handed on to what the pipeline makes and may keep beyond a call: the key synthesis to the
    // live coordinators, the bridge to the web field writers, the pasteboard to the "Kopieren"
    // action of a not-inserted notice.
    SharedRef<KeySynth> keySynth;
    SharedRef<BrowserBridge> browserBridge;
    SharedRef<Pasteboard> pasteboard;
    // This build's identifier (for the Safari extension's) and Chrome's allowed origins.
    std::optional<QString> bundleIdentifier;
    QStringList chromeAllowedOrigins;
};

// What the stages ask of the pipeline as a whole, answered from the state of all of them. Plain
// reads on the main thread.
class PipelineStatus {
public:
    virtual ~PipelineStatus() = default;
    // The pipeline follows its collaborators (configure ran); before that an enable is only
    // remembered.
    virtual bool configured() const = 0;
    // Enabled, no dictation running and nothing on its way to a field.
    virtual bool isIdle() const = 0;
    // A history entry, a delivery or other unfinished work is still in flight.
    virtual bool workInFlight() const = 0;
    // The running dictation's text module insists on the clean-up.
    virtual bool moduleForcesEnhancement() const = 0;
    // Seconds the running dictation recorded.
    virtual double recordedSeconds() const = 0;
    // The network monitor's last report; none before the first.
    virtual std::optional<bool> networkAvailable() const = 0;
};

class ControllerContext {
public:
    // The peers, the collaborators and the status outlive the context.
    ControllerContext(const ControllerSeams& seams, const PipelineCollaborators& collaborators,
                      const PipelineStatus& status)
        : state_{collaborators, seams, status},
          published_(std::make_unique<PublishedDictation>(collaborators.session)) {}

    // The dictation as the pipeline publishes it: its phase (the capture's, or its text's
    // processing) and its last result; only the results write the processing's part.
    PublishedDictation& published() const { return *published_; }
    const ControllerSeams& seams() const { return state_.seams; }
    const PipelineStatus& status() const { return state_.status; }
    const PipelineCollaborators& collaborators() const { return state_.collaborators; }

    DictationSession& session() const { return state_.collaborators.session; }
    SettingsStore& settings() const { return state_.collaborators.settings; }
    SessionStore& store() const { return state_.collaborators.store; }
    HistoryStore& history() const { return state_.collaborators.history; }
    AccountStore& account() const { return state_.collaborators.account; }
    FieldTextAccessor& fields() const { return state_.collaborators.fields; }
    TextInserter& inserter() const { return state_.collaborators.inserter; }
    APIClient& api() const { return state_.collaborators.api; }
    UserDefaults& defaults() const { return state_.collaborators.defaults; }
    GlobalHotkeyMonitor& hotkey() const { return state_.collaborators.hotkey; }
    EditCommandExecutor& editExecutor() const { return state_.collaborators.editExecutor; }

    // The signed-in session: whether there is one, its token and its user's id.
    bool signedIn() const;
    std::optional<QString> sessionToken() const;
    std::optional<QString> signedInUserID() const;

private:
    struct State {
        PipelineCollaborators collaborators;
        ControllerSeams seams;
        const PipelineStatus& status;
    };
    State state_;
    std::unique_ptr<PublishedDictation> published_;
};

} // namespace zv
