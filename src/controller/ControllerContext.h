#pragma once
// What the dictation pipeline's parts reach and do not own: the stores (held weakly, each may be
// gone and every use checks), the collaborators the application object hands in, and the peers,
// given at construction. The controller owns the one context; its parts read it.

#include "controller/ControllerSeams.h"
#include "controller/PublishedDictation.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace zv::test {
template <class Part> auto& stateOf(Part& part);
} // namespace zv::test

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

// The stores and collaborators, as the application object (or a test) hands them in. A missing
// collaborator with a shared instance is that instance.
struct ControllerLinks {
    std::weak_ptr<DictationSession> session;
    QPointer<SettingsStore> settings;
    QPointer<SessionStore> store;
    QPointer<HistoryStore> history;
    QPointer<AccountStore> account;

    FieldTextAccessor* fieldAccess = nullptr; // none: the installed one
    std::shared_ptr<TextInserter> inserter;
    APIClient* api = nullptr; // none: the installed one
    // Where the "Kopieren" action of a not-inserted notice writes.
    std::weak_ptr<Pasteboard> pasteboard;
    // Where the once-per-module hints and the feedback prompt remember what they did.
    UserDefaults* defaults = nullptr;
    std::weak_ptr<GlobalHotkeyMonitor> hotkey;
    std::weak_ptr<TextModuleStarter> textModuleStarter;
    EditCommandExecutor* editExecutor = nullptr; // none: no own inserts are tracked
    std::shared_ptr<KeySynth> keySynth;
    std::shared_ptr<MicrophonePermission> microphonePermission;
    // The input devices, for the microphone's label in a notice; none: no label.
    AudioInputDevices* audioInputs = nullptr;
    RescueTranscribeService* rescueService = nullptr; // none: the installed one

    // The browser extensions: the bridge, this build's identifier (for the Safari extension's), the
    // Safari services and Chrome's allowed origins.
    std::shared_ptr<BrowserBridge> browserBridge;
    std::optional<QString> bundleIdentifier;
    std::shared_ptr<SafariServices> safariServices;
    QStringList chromeAllowedOrigins;
};

class ControllerContext {
public:
    // The peers outlive the context.
    explicit ControllerContext(const ControllerSeams& seams)
        : state_{{}, seams}, published_(std::make_unique<PublishedDictation>(&state_.links.session)) {}

    const ControllerLinks& links() const { return state_.links; }
    void setLinks(ControllerLinks links) {
        state_.links = std::move(links);
        published_->follow(state_.links.session);
    }
    // The dictation as the pipeline publishes it: its phase (the capture's, or its text's
    // processing) and its last result; only the results write the processing's part.
    PublishedDictation& published() const { return *published_; }
    const ControllerSeams& seams() const { return state_.seams; }

    std::shared_ptr<DictationSession> session() const { return state_.links.session.lock(); }
    const std::weak_ptr<DictationSession>& sessionHandle() const { return state_.links.session; }
    SettingsStore* settings() const;
    SessionStore* store() const;
    HistoryStore* history() const;
    AccountStore* account() const;
    FieldTextAccessor* fields() const;
    TextInserter* inserter() const { return state_.links.inserter.get(); }
    APIClient* api() const;
    UserDefaults* defaults() const { return state_.links.defaults; }
    std::shared_ptr<GlobalHotkeyMonitor> hotkey() const { return state_.links.hotkey.lock(); }
    EditCommandExecutor* editExecutor() const { return state_.links.editExecutor; }

    // The signed-in session: whether there is one, its token and its user's id.
    bool signedIn() const;
    std::optional<QString> sessionToken() const;
    std::optional<QString> signedInUserID() const;

private:
    struct State {
        ControllerLinks links;
        ControllerSeams seams;
    };
    State state_;
    std::unique_ptr<PublishedDictation> published_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
