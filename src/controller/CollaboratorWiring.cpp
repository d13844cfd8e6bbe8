#include "controller/CollaboratorWiring.h"

#include "controller/AdmissionStage.h"
#include "controller/DictationResults.h"
#include "controller/FieldAnchoring.h"
#include "controller/LifecycleWatches.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "foundation/MainQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Observe.h"
#include "foundation/SharedInstance.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "session/DictationSession.h"
#include "shell/AppNotifications.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace detail_CollaboratorWiring {

// Callbacks that another component may call from its own thread must arrive on the main thread;
// anything else is a programming error that would race the controller's state.
void requireMainThread(const char* file, int line) {
    if (!MainQueue::instance().isCurrent())
        qFatal("%s:%d: dictation pipeline callback called off the main thread", file, line);
}

} // namespace detail_CollaboratorWiring

#define ZV_REQUIRE_MAIN() detail_CollaboratorWiring::requireMainThread(__FILE__, __LINE__)

CollaboratorWiring::CollaboratorWiring(const ControllerContext& context, DictationRuns& runs,
                                       WiringTargets targets)
    : ControllerPart(context, runs), targets_(targets) {}

CollaboratorWiring::~CollaboratorWiring() {
    // The observers hold the wiring weakly, but their tokens would outlive it otherwise.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const auto& token :
         {state_.onboardingObserver, state_.onboardingResetObserver, state_.authClearObserver})
        if (token)
            center.removeObserver(*token);
}

void CollaboratorWiring::wire() {
    QPointer<CollaboratorWiring> self(this);

    // Quitting puts the user's machine back as it was found.
    if (QCoreApplication* app = QCoreApplication::instance())
        state_.connections.push_back(QObject::connect(app, &QCoreApplication::aboutToQuit, this, [self] {
            if (self)
                Q_EMIT self->terminating();
        }));

    // The newest history entry is published as the last transcript.
    state_.connections.push_back(QObject::connect(&history(), &HistoryStore::recentChanged, this, [self] {
        if (self)
            Q_EMIT self->stateChanged();
    }));

    state_.connections.push_back(QObject::connect(
        &account(), &AccountStore::usageRefreshEnded, this, [self](double startedAt, bool succeeded) {
            if (self)
                self->targets_.recovery.handleUsageRefreshEnded(startedAt, succeeded);
        }));

    state_.connections.push_back(QObject::connect(
        &editExecutor(), &EditCommandExecutor::userActivity, this,
        [self](bool editingKey, bool plainReturn) {
            if (!self)
                return;
            Q_EMIT self->userActivity();
            self->seams().dictionary.userActivity(editingKey, plainReturn);
        },
        Qt::DirectConnection));
    state_.connections.push_back(QObject::connect(
        &editExecutor(), &EditCommandExecutor::ownFieldMutation, this,
        [self] {
            if (self)
                self->seams().dictionary.closeObservation(QStringLiteral("own_mutation"));
        },
        Qt::DirectConnection));

    // The feedback prompt counts the ends of dictations; the log delivers them on the main queue.
    if (ZVDiag* diag = SharedInstance<ZVDiag>::get())
        state_.connections.push_back(
            QObject::connect(diag, &ZVDiag::dictationEnded, this, [self](const TelemetryEvent& event) {
                ZV_REQUIRE_MAIN();
                if (self)
                    Q_EMIT self->dictationEnded(event);
            }));

    wireMonitor();
    wireSession();
    wireSettings();
    wireSessionStore();
    wireBroadcasts();
}

void CollaboratorWiring::wireMonitor() {
    GlobalHotkeyMonitor* monitor = &hotkey();
    QPointer<CollaboratorWiring> self(this);
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::pressed, this, [self](std::int64_t token) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->targets_.admission.handleHoldKeyPress(token);
        }));
    state_.connections.push_back(QObject::connect(monitor, &GlobalHotkeyMonitor::released, this, [self] {
        ZV_REQUIRE_MAIN();
        if (self)
            self->targets_.admission.handleHoldKeyRelease(true);
    }));
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::discarded, this, [self](std::int64_t token) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->targets_.admission.handleDiscardKey(token);
        }));
    state_.connections.push_back(QObject::connect(monitor, &GlobalHotkeyMonitor::tapDisabled, this, [self] {
        ZV_REQUIRE_MAIN();
        if (self)
            self->targets_.watches.handleTapDisabled();
    }));
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::quickTriggered, this, [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->targets_.admission.showQuickDictionaryFromKey();
        }));
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::assistantTriggered, this, [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->targets_.admission.handleAssistantTrigger();
        }));
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::translationTriggered, this, [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->targets_.admission.handleTranslationTrigger();
        }));
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::translationChordBroken, this, [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->targets_.admission.handleTranslationChordBroken();
        }));
    state_.connections.push_back(QObject::connect(monitor, &GlobalHotkeyMonitor::chordHeldReleased, this,
                                                  [self](const ChordHoldRelease::Release& release) {
                                                      ZV_REQUIRE_MAIN();
                                                      if (self)
                                                          self->targets_.admission.handleChordHeldRelease(
                                                              release);
                                                  }));
    // The agent key needs agent mode, not the controller.
    state_.connections.push_back(
        QObject::connect(monitor, &GlobalHotkeyMonitor::agentTriggered, this, [self] {
            if (self && self->seams().agentMode.active())
                self->targets_.admission.openAgentPanelFromKey();
        }));
    state_.connections.push_back(QObject::connect(monitor, &GlobalHotkeyMonitor::fieldKeyPressed, this,
                                                  [self](GlobalHotkeyMonitor::FieldKey key) {
                                                      ZV_REQUIRE_MAIN();
                                                      if (!self)
                                                          return;
                                                      self->targets_.anchoring.routeFieldKey(key);
                                                  }));
}

// A lost stream goes to the rescue flow; a detached one to the controller.
class CollaboratorWiring::RescuePeer : public SessionRescue {
public:
    explicit RescuePeer(CollaboratorWiring* wiring) : self_(wiring) {}
    bool available() const override { return true; }
    std::shared_ptr<RescueDelivery> prepare(std::shared_ptr<DictationRecorder> recorder, Rescued rescued,
                                            std::shared_ptr<RescueHandover> handover) override {
        ZV_REQUIRE_MAIN();
        if (!self_)
            return nullptr;
        return self_->targets_.rescue.prepareRescue(std::move(recorder), std::move(rescued),
                                                    std::move(handover));
    }
    void streamDetached() override {
        ZV_REQUIRE_MAIN();
        if (self_)
            Q_EMIT self_->streamDetached();
    }

private:
    QPointer<CollaboratorWiring> self_;
};

void CollaboratorWiring::wireSession() {
    QPointer<CollaboratorWiring> self(this);
    DictationSession& s = session();
    // The account peer belongs to the application's one-time wiring, which ends the session.
    // Notices and results go through the results part, which installed those two peers.
    s.setRescue(std::make_shared<RescuePeer>(this));
    targets_.live.installLiveCallbacks(s);

    // The pipeline's phase: the capture's, or its text's processing.
    state_.connections.push_back(QObject::connect(&context().published(), &PublishedDictation::phaseChanged,
                                                  this, [self](DictationSession::Phase phase) {
                                                      ZV_REQUIRE_MAIN();
                                                      if (!self)
                                                          return;
                                                      Q_EMIT self->phaseChanged(phase);
                                                      Q_EMIT self->stateChanged();
                                                  }));
}

void CollaboratorWiring::wireSettings() {
    QPointer<CollaboratorWiring> self(this);
    SettingsStore* st = &settings();
    // A change of the context switch drops the assistant's pending fetch of the cursor context.
    state_.connections.push_back(
        QObject::connect(st, &SettingsStore::fieldContextEnabledChanged, this, [self] {
            if (self && self->current().cursorStage())
                self->seams().assistant.cancelCursorRequestFetch();
        }));
    const auto dictationKeys = [self] {
        if (self)
            Q_EMIT self->dictationShortcutsChanged();
    };
    for (auto signal : {&SettingsStore::primaryShortcutChanged, &SettingsStore::secondaryShortcutChanged,
                        &SettingsStore::triggerModeChanged, &SettingsStore::testerUIActiveChanged})
        state_.connections.push_back(QObject::connect(st, signal, this, dictationKeys));
    Q_EMIT dictationShortcutsChanged();

    // The subscriptions end with the wiring, which goes before the monitor.
    GlobalHotkeyMonitor* monitor = &hotkey();
    state_.connections.push_back(observe(
        st, &SettingsStore::quickDictionaryShortcut, &SettingsStore::quickDictionaryShortcutChanged, this,
        [monitor](const std::optional<DictationShortcut>& s) { monitor->setQuickShortcut(s); }));
    state_.connections.push_back(
        observe(st, &SettingsStore::assistantShortcut, &SettingsStore::assistantShortcutChanged, this,
                [monitor](const DictationShortcut& s) { monitor->setAssistantShortcut(s); }));
    state_.connections.push_back(
        observe(st, &SettingsStore::translationShortcut, &SettingsStore::translationShortcutChanged, this,
                [monitor](const DictationShortcut& s) { monitor->setTranslationShortcut(s); }));
    const auto fieldKeys = [self] {
        if (self)
            Q_EMIT self->fieldShortcutsChanged();
    };
    for (auto signal : {&SettingsStore::anchorShortcutChanged, &SettingsStore::nextFieldShortcutChanged,
                        &SettingsStore::previousFieldShortcutChanged})
        state_.connections.push_back(QObject::connect(st, signal, this, fieldKeys));
    Q_EMIT fieldShortcutsChanged();
    state_.connections.push_back(QObject::connect(st, &SettingsStore::agentShortcutChanged, this, [self] {
        if (self)
            Q_EMIT self->agentShortcutChanged();
    }));
    Q_EMIT agentShortcutChanged();
}

void CollaboratorWiring::wireSessionStore() {
    QPointer<CollaboratorWiring> self(this);
    SessionStore* sessionStore = &store();
    // Consecutive equal sessions (the same token, or none after none) are no change.
    auto lastToken = std::make_shared<std::optional<QString>>();
    if (sessionStore->session())
        *lastToken = sessionStore->session()->token;
    state_.connections.push_back(
        QObject::connect(sessionStore, &SessionStore::sessionChanged, this, [self, lastToken, sessionStore] {
            if (!self)
                return;
            std::optional<QString> token;
            if (sessionStore->session())
                token = sessionStore->session()->token;
            if (token == *lastToken)
                return;
            *lastToken = token;
            Q_EMIT self->signedInSessionChanged();
        }));
}

void CollaboratorWiring::wireBroadcasts() {
    QPointer<CollaboratorWiring> self(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    state_.onboardingObserver =
        center.addObserver(AppNotifications::kOnboardingDidComplete, this, [self](const QVariantMap&) {
            if (self)
                Q_EMIT self->onboardingChanged();
        });
    state_.onboardingResetObserver =
        center.addObserver(AppNotifications::kOnboardingDidReset, this, [self](const QVariantMap&) {
            if (!self)
                return;
            Q_EMIT self->onboardingDemoReset();
            Q_EMIT self->onboardingChanged();
        });
    state_.authClearObserver =
        center.addObserver(AppNotifications::kAuthDidClear, this, [self](const QVariantMap&) {
            if (self)
                self->seams().assistant.cancel();
        });
}

#undef ZV_REQUIRE_MAIN

} // namespace zv
