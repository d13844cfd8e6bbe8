#include "support/PipelineCollaboratorSet.h"

#include "audio/AudioInputDevices.h"
#include "bridge/BrowserBridge.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "fields/Interruption.h"
#include "foundation/DispatchQueue.h"
#include "foundation/ExternalOpener.h"
#include "foundation/UserDefaults.h"
#include "history/AudioFileStore.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleStarter.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/safari/sim/SimSafariServices.h"
#include "rescue/RescueTranscribeService.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/LibraryTextModules.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/FakePasteTargets.h"
#include "support/FixedShortcutKeys.h"
#include "support/HotkeyPeerFakes.h"
#include "support/SessionFakes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

namespace zv::test {

namespace detail_PipelineCollaboratorSet {

// Nothing listens on the discard port: every request fails at once.
const QString kClosedRouter = QStringLiteral("http://127.0.0.1:9/router");

// Takes every page as opened and keeps nothing.
struct NoBrowser final : ExternalOpener {
    bool openExternal(const QUrl&) override { return true; }
};

} // namespace detail_PipelineCollaboratorSet

// What the set made itself, in the order it is built; it goes in reverse.
struct PipelineCollaboratorSet::Made {
    // The folder of the files made here; it goes last.
    QTemporaryDir folder;
    // A new folder in it.
    QString dir(const QString& name) {
        const QString path = folder.path() + QLatin1Char('/') + name + QString::number(++folders);
        QDir().mkpath(path);
        return path;
    }
    int folders = 0;
    detail_PipelineCollaboratorSet::NoBrowser browser;
    std::unique_ptr<AppCompatibilityGate> gate;
    std::unique_ptr<APIClient> api;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<sim::SimKeychain> keychain;
    std::unique_ptr<KeychainStore> keys;
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<FieldTextAccessor> fields;
    std::shared_ptr<sim::SimKeyEvents> keyEvents;
    std::shared_ptr<PasteboardSync> pasteboardSync;
    std::unique_ptr<FakePasteTargets> pasteTargets;
    std::unique_ptr<FakeHotkeyPeer> hotkeyPeer;
    std::unique_ptr<TextModuleTemplateRenderer> renderer;
    std::unique_ptr<ObservedUserInput> userInput;
    std::unique_ptr<FixedShortcutKeys> shortcutKeys;
    std::unique_ptr<EditCommandExecutor> editExecutor;
    std::unique_ptr<AudioInputDevices> audioInputs;
    std::unique_ptr<RescueTranscribeService> rescueService;
};

PipelineCollaboratorSet::PipelineCollaboratorSet() : PipelineCollaboratorSet(Given{}) {}

PipelineCollaboratorSet::PipelineCollaboratorSet(Given given) : made_(std::make_unique<Made>()) {
    using namespace detail_PipelineCollaboratorSet;
    Made& m = *made_;
    defaults_ = given.defaults;
    if (!defaults_) {
        defaultsHandle_ = std::make_shared<UserDefaults>(m.dir(QStringLiteral("defaults")) +
                                                         QStringLiteral("/defaults.json"));
        defaults_ = defaultsHandle_.get();
    }
    api_ = given.api;
    if (!api_) {
        m.gate = std::make_unique<AppCompatibilityGate>();
        m.api = std::make_unique<APIClient>(kClosedRouter, m.gate.get());
        api_ = m.api.get();
    }
    settings_ = given.settings;
    if (!settings_) {
        m.settings = std::make_unique<SettingsStore>(*defaults_);
        settings_ = m.settings.get();
    }
    store_ = given.store;
    if (!store_) {
        m.keychain = std::make_unique<sim::SimKeychain>();
        m.keys = std::make_unique<KeychainStore>(*m.keychain, QStringLiteral("at.qelto.zelvan.zodi"));
        SessionStore::Dependencies deps;
        deps.keychain = m.keys.get();
        deps.defaults = defaults_;
        deps.client = api_;
        deps.webBaseURL = QStringLiteral("https://web.example");
        deps.deviceLabel = QStringLiteral("Testrechner");
        m.store = std::make_unique<SessionStore>(deps, m.browser);
        m.store->restore();
        store_ = m.store.get();
    }
    account_ = given.account;
    if (!account_) {
        m.account = std::make_unique<AccountStore>(*api_, *defaults_);
        account_ = m.account.get();
    }
    history_ = given.history;
    if (!history_) {
        const QString support = m.dir(QStringLiteral("support"));
        HistoryStore::Setup setup;
        setup.databaseFile = support + QStringLiteral("/history.sqlite");
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt,
                         m.dir(QStringLiteral("tmp"))};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = makeAudioFiles(PlatformChoice::Real);
        // The history keeps its defaults beside the pipeline's where the set made those.
        setup.defaults = defaultsHandle_
                             ? defaultsHandle_
                             : std::make_shared<UserDefaults>(m.dir(QStringLiteral("history")) +
                                                              QStringLiteral("/history-defaults.json"));
        setup.busyTimeoutMs = 0;
        m.history = std::make_unique<HistoryStore>(std::move(setup));
        m.history->configure(settings_, store_);
        history_ = m.history.get();
    }
    fields_ = given.fields;
    if (!fields_) {
        desktop_ = std::make_shared<sim::SimDesktop>(1);
        m.fields = std::make_unique<FieldTextAccessor>(desktop_, desktop_, desktop_);
        fields_ = m.fields.get();
    }
    pasteboard_ = given.pasteboard ? given.pasteboard : std::make_shared<sim::SimPasteboard>();
    keySynth_ = given.keySynth;
    if (!keySynth_) {
        m.keyEvents = std::make_shared<sim::SimKeyEvents>();
        keySynth_ = std::make_shared<KeySynth>(m.keyEvents, std::make_shared<sim::SimKeyboardLayout>());
    }
    m.pasteboardSync = std::make_shared<PasteboardSync>(keySynth_);
    inserter_ = given.inserter;
    if (!inserter_) {
        // Untouched, the targets refuse every paste.
        m.pasteTargets = std::make_unique<FakePasteTargets>();
        inserter_ = TextInserter::create(pasteboard_, m.pasteboardSync,
                                         QStringLiteral("at.qelto.zelvan.zodi"), *m.pasteTargets);
    }
    hotkey_ = given.hotkey;
    if (!hotkey_) {
        tap_ = std::make_shared<sim::SimEventTap>();
        m.hotkeyPeer = std::make_unique<FakeHotkeyPeer>();
        GlobalHotkeyMonitor::Config config;
        config.tap = tap_;
        hotkey_ = GlobalHotkeyMonitor::create(config, *m.hotkeyPeer);
    }
    textModuleStarter_ = given.textModuleStarter;
    if (!textModuleStarter_) {
        m.renderer = std::make_unique<TextModuleTemplateRenderer>();
        m.userInput = std::make_unique<ObservedUserInput>();
        textModuleStarter_ = TextModuleStarter::create(*m.renderer, *m.userInput);
    }
    editExecutor_ = given.editExecutor;
    if (!editExecutor_) {
        m.shortcutKeys = std::make_unique<FixedShortcutKeys>();
        m.editExecutor = std::make_unique<EditCommandExecutor>(*fields_, keySynth_, m.pasteboardSync, nullptr,
                                                               *m.shortcutKeys);
        editExecutor_ = m.editExecutor.get();
    }
    microphonePermission_ = given.microphonePermission;
    if (!microphonePermission_) {
        auto microphone = std::make_shared<sim::SimMicrophonePermission>();
        simMicrophone_ = microphone.get();
        microphonePermission_ = std::move(microphone);
    }
    audioInputs_ = given.audioInputs;
    if (!audioInputs_) {
        m.audioInputs = std::make_unique<AudioInputDevices>(std::make_shared<sim::SimAudioCapture>());
        audioInputs_ = m.audioInputs.get();
    }
    rescueService_ = given.rescueService;
    if (!rescueService_) {
        m.rescueService =
            std::make_unique<RescueTranscribeService>(RescueTranscribeService::Config{kClosedRouter});
        rescueService_ = m.rescueService.get();
    }
    safariServices_ = given.safariServices;
    if (!safariServices_) {
        auto safari = std::make_shared<sim::SimSafariServices>();
        simSafari_ = safari.get();
        safariServices_ = std::move(safari);
    }
    browserBridge_ = given.browserBridge;
    if (!browserBridge_) {
        BrowserBridge::Config config;
        config.applicationSupport = m.dir(QStringLiteral("bridge"));
        browserBridge_ = std::make_shared<BrowserBridge>(std::move(config));
    }
    session_ = given.session ? given.session : DictationSession::create({}, unavailableSessionPeers());
    bundleIdentifier_ = given.bundleIdentifier;
    chromeAllowedOrigins_ = given.chromeAllowedOrigins;
}

PipelineCollaboratorSet::~PipelineCollaboratorSet() = default;

PipelineCollaborators PipelineCollaboratorSet::collaborators() const {
    return PipelineCollaborators{.session = *session_,
                                 .settings = *settings_,
                                 .store = *store_,
                                 .history = *history_,
                                 .account = *account_,
                                 .fields = *fields_,
                                 .inserter = *inserter_,
                                 .api = *api_,
                                 .defaults = *defaults_,
                                 .hotkey = *hotkey_,
                                 .textModuleStarter = *textModuleStarter_,
                                 .editExecutor = *editExecutor_,
                                 .microphonePermission = *microphonePermission_,
                                 .audioInputs = *audioInputs_,
                                 .rescueService = *rescueService_,
                                 .safariServices = *safariServices_,
                                 .keySynth = SharedRef(keySynth_),
                                 .browserBridge = SharedRef(browserBridge_),
                                 .pasteboard = SharedRef(pasteboard_),
                                 .bundleIdentifier = bundleIdentifier_,
                                 .chromeAllowedOrigins = chromeAllowedOrigins_};
}

} // namespace zv::test
