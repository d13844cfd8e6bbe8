// Wiring the controller once: the stores it holds weakly, and every callback of the key monitor,
// the dictation session, the settings, the session store and the in-app broadcasts that leads
// back into it. Each callback holds the controller weakly and does nothing once it is gone.

#include "controller/DictationController.h"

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

namespace zv {

namespace detail_DictationControllerConfigure {

// Callbacks that another component may call from its own thread must arrive on the main thread;
// anything else is a programming error that would race the controller's state.
void requireMainThread(const char* file, int line) {
    if (!MainQueue::instance().isCurrent())
        qFatal("%s:%d: dictation controller callback called off the main thread", file, line);
}

} // namespace detail_DictationControllerConfigure

#define ZV_REQUIRE_MAIN() detail_DictationControllerConfigure::requireMainThread(__FILE__, __LINE__)

void DictationController::configure(std::shared_ptr<DictationSession> dictation, SettingsStore* settingsStore,
                                    SessionStore* sessionStore, HistoryStore* historyStore,
                                    AccountStore* accountStore) {
    if (state_.lifecycle.configured)
        return;
    QPointer<DictationController> self(this);

    // Quitting puts the user's machine back as it was found.
    if (QCoreApplication* app = QCoreApplication::instance())
        state_.lifecycle.connections.push_back(
            QObject::connect(app, &QCoreApplication::aboutToQuit, this, [self] {
                if (self)
                    self->handleWillTerminate();
            }));

    ControllerLinks wired = context_.links();
    wired.session = dictation;
    wired.settings = settingsStore;
    wired.store = sessionStore;
    wired.history = historyStore;
    wired.account = accountStore;
    context_.setLinks(std::move(wired));

    // The newest history entry is published as the last transcript.
    if (historyStore)
        state_.lifecycle.connections.push_back(
            QObject::connect(historyStore, &HistoryStore::recentChanged, this, [self] {
                if (self)
                    self->publishState();
            }));

    if (accountStore)
        accountStore->onUsageRefreshEnded = [self](double startedAt, bool succeeded) {
            if (self)
                self->handleUsageRefreshEnded(startedAt, succeeded);
        };

    if (links().editExecutor) {
        links().editExecutor->dictationShortcutSignatures = [self] {
            return self ? self->dictationShortcutSignatures() : QSet<std::uint64_t>();
        };
        links().editExecutor->onUserActivity = [self](bool editingKey, bool plainReturn) {
            if (!self)
                return;
            ++self->state_.lifecycle.userActivityCount;
            self->seams().dictionary->userActivity(editingKey, plainReturn);
        };
        links().editExecutor->onOwnFieldMutation = [self] {
            if (self)
                self->seams().dictionary->closeObservation(QStringLiteral("own_mutation"));
        };
    }

    // The feedback prompt counts the ends of dictations; the log delivers them on the main queue.
    if (ZVDiag* diag = SharedInstance<ZVDiag>::get())
        diag->setDictationEndObserver([self](const TelemetryEvent& event) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->noteDictationEndForFeedback(event);
        });

    if (auto monitor = links().hotkey.lock()) {
        monitor->onPress = [self](std::int64_t token) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->handleHoldKeyPress(token);
        };
        monitor->onRelease = [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->handleHoldKeyRelease(true);
        };
        monitor->onDiscard = [self](std::int64_t token) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->handleDiscardKey(token);
        };
        monitor->onTapDisabled = [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->handleTapDisabled();
        };
        monitor->onQuickTrigger = [self] {
            ZV_REQUIRE_MAIN();
            if (self && self->current_.enabled && self->isIdle())
                self->seams().forms->showQuickDictionary();
        };
        monitor->onAssistantTrigger = [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->triggers().handleAssistantTrigger();
        };
        monitor->onTranslationTrigger = [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->triggers().handleTranslationTrigger();
        };
        monitor->onTranslationChordBroken = [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->triggers().handleTranslationChordBroken();
        };
        monitor->onChordHeldRelease = [self](const ChordHoldRelease::Release& release) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->triggers().handleChordHeldRelease(release);
        };
        // The agent key needs agent mode, not the controller.
        monitor->onAgentTrigger = [self] {
            if (self && self->seams().agentMode->active())
                self->triggers().openAgentPanelFromKey();
        };
        monitor->onFieldKey = [self](GlobalHotkeyMonitor::FieldKey key) {
            ZV_REQUIRE_MAIN();
            if (!self)
                return;
            if (key == GlobalHotkeyMonitor::FieldKey::anchor)
                self->anchoring().toggleFieldAnchor();
            else
                self->anchoring().fieldStepFromKey(key == GlobalHotkeyMonitor::FieldKey::next);
        };
    }

    if (dictation) {
        DictationSession& s = *dictation;
        s.onSpeechResponding = [self] {
            if (self)
                self->seams().notices->clearConnectionNotices(std::numeric_limits<quint64>::max());
        };
        s.onServerFinished = [self] {
            if (self)
                self->recovery().markServiceProven();
        };
        s.onResult = [self](const QString& text) {
            if (self)
                self->results().handleSessionResult(text);
        };
        s.notify = [self](const NotificationEvent& event) {
            if (self)
                self->seams().notices->post(event);
        };
        s.notifyDictationReset = [self](const std::optional<QUuid>& id) {
            if (self)
                self->seams().notices->dictationReset(id);
        };
        s.notifyDictationEnd = [self](const std::optional<QUuid>& id) {
            if (self)
                self->seams().notices->dictationEnded(id);
        };
        s.onRetryRequested = [self] { return self && self->seams().flow->retryDictation(); };
        // onAuthExpired belongs to the application's one-time wiring, which ends the session.
        s.onRestartRequested = [self](std::function<void(bool)> done) {
            if (!self)
                return done ? done(false) : void();
            self->captureProblems().relaunchWhenIdle(std::move(done));
        };
        s.onTranslationSettingsRequested = [self] {
            if (self)
                self->seams().navigation->showTranslation();
        };
        liveDriver().installLiveCallbacks(s);
        s.willProcess = [self](const QString& text) {
            ZV_REQUIRE_MAIN();
            return self && self->results().decideProcessing(text);
        };
        s.onProcess = [self](const QString& text, std::function<void(DictationProcessOutcome)> done) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->results().processResult(text, std::move(done));
        };
        s.onRescue =
            [self](std::shared_ptr<DictationRecorder> recorder, DictationSession::RescuedCallback foreground,
                   DictationSession::RescueEndedCallback deferred) -> std::shared_ptr<RescueDelivery> {
            ZV_REQUIRE_MAIN();
            if (!self)
                return nullptr;
            return self->rescue().prepareRescue(std::move(recorder), std::move(foreground),
                                                std::move(deferred));
        };
        s.onStreamDetached = [self] {
            ZV_REQUIRE_MAIN();
            if (self)
                self->handleStreamDetached();
        };
        s.makeKeptRecordingOffer = [self]() -> std::function<void(const QString&)> {
            if (!self)
                return {};
            return self->results().keptRecordingOffer();
        };
        s.onAnswer = [self](const QString& answer) {
            ZV_REQUIRE_MAIN();
            if (self)
                self->results().handleSessionAnswer(answer);
        };

        state_.lifecycle.connections.push_back(
            QObject::connect(&s, &DictationSession::phaseChanged, this,
                             [self, weak = std::weak_ptr<DictationSession>(dictation)] {
                                 ZV_REQUIRE_MAIN();
                                 const auto live = weak.lock();
                                 if (self && live)
                                     self->handlePhaseChange(live->phase());
                                 if (self)
                                     self->publishState();
                             }));
    }

    if (settingsStore) {
        SettingsStore* st = settingsStore;
        // A change of the context switch drops the assistant's pending fetch of the cursor context.
        state_.lifecycle.connections.push_back(
            QObject::connect(st, &SettingsStore::fieldContextEnabledChanged, this, [self] {
                if (self && self->current_.cursorStage)
                    self->seams().assistant->cancelCursorRequestFetch();
            }));
        const auto dictationKeys = [self] {
            if (self)
                self->applyDictationShortcuts();
        };
        for (auto signal : {&SettingsStore::primaryShortcutChanged, &SettingsStore::secondaryShortcutChanged,
                            &SettingsStore::triggerModeChanged, &SettingsStore::testerUIActiveChanged})
            state_.lifecycle.connections.push_back(QObject::connect(st, signal, this, dictationKeys));
        applyDictationShortcuts();

        std::weak_ptr<GlobalHotkeyMonitor> monitor = links().hotkey;
        state_.lifecycle.connections.push_back(observe(st, &SettingsStore::quickDictionaryShortcut,
                                                       &SettingsStore::quickDictionaryShortcutChanged, this,
                                                       [monitor](const std::optional<DictationShortcut>& s) {
                                                           if (auto m = monitor.lock())
                                                               m->setQuickShortcut(s);
                                                       }));
        state_.lifecycle.connections.push_back(observe(st, &SettingsStore::assistantShortcut,
                                                       &SettingsStore::assistantShortcutChanged, this,
                                                       [monitor](const DictationShortcut& s) {
                                                           if (auto m = monitor.lock())
                                                               m->setAssistantShortcut(s);
                                                       }));
        state_.lifecycle.connections.push_back(observe(st, &SettingsStore::translationShortcut,
                                                       &SettingsStore::translationShortcutChanged, this,
                                                       [monitor](const DictationShortcut& s) {
                                                           if (auto m = monitor.lock())
                                                               m->setTranslationShortcut(s);
                                                       }));
        const auto fieldKeys = [self] {
            if (self)
                self->applyFieldShortcuts();
        };
        for (auto signal : {&SettingsStore::anchorShortcutChanged, &SettingsStore::nextFieldShortcutChanged,
                            &SettingsStore::previousFieldShortcutChanged})
            state_.lifecycle.connections.push_back(QObject::connect(st, signal, this, fieldKeys));
        applyFieldShortcuts();
        state_.lifecycle.connections.push_back(
            QObject::connect(st, &SettingsStore::agentShortcutChanged, this, [self] {
                if (self)
                    self->applyAgentShortcut();
            }));
        applyAgentShortcut();
    }

    if (sessionStore) {
        // Consecutive equal sessions (the same token, or none after none) are no change.
        auto lastToken = std::make_shared<std::optional<QString>>();
        if (sessionStore->session())
            *lastToken = sessionStore->session()->token;
        state_.lifecycle.connections.push_back(QObject::connect(
            sessionStore, &SessionStore::sessionChanged, this, [self, lastToken, sessionStore] {
                if (!self)
                    return;
                std::optional<QString> token;
                if (sessionStore->session())
                    token = sessionStore->session()->token;
                if (token == *lastToken)
                    return;
                *lastToken = token;
                self->handleSignedInSessionChanged();
            }));
    }

    NotificationCenter& center = NotificationCenter::defaultCenter();
    state_.lifecycle.onboardingObserver =
        center.addObserver(AppNotifications::kOnboardingDidComplete, this, [self](const QVariantMap&) {
            if (self)
                self->applyEnableRule();
        });
    state_.lifecycle.onboardingResetObserver =
        center.addObserver(AppNotifications::kOnboardingDidReset, this, [self](const QVariantMap&) {
            if (!self)
                return;
            self->current_.fnDemoUnlocked = false;
            self->applyEnableRule();
        });
    state_.lifecycle.authClearObserver =
        center.addObserver(AppNotifications::kAuthDidClear, this, [self](const QVariantMap&) {
            if (self)
                self->seams().assistant->cancel();
        });

    state_.lifecycle.configured = true;
    if (current_.enabled)
        enable();
}

#undef ZV_REQUIRE_MAIN

} // namespace zv
