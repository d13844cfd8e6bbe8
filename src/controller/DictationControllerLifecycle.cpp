// Switching the controller on and off, the Accessibility permission watch, the network watch and
// the clean-up when the application terminates.

#include "controller/DictationController.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryUploader.h"
#include "editing/EditCommandExecutor.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"

namespace zv {

namespace detail_DictationControllerLifecycle {

constexpr Duration kPermissionPoll = std::chrono::milliseconds(1500);
constexpr Duration kPermissionPollLeeway = std::chrono::milliseconds(100);
constexpr Duration kRecordingCloseWait = std::chrono::milliseconds(1500);
inline const QString kAccessibilityNoticeKind = QStringLiteral("permissionMissing/accessibility");

} // namespace detail_DictationControllerLifecycle

void DictationController::setNeedsAccessibility(bool value) {
    if (needsAccessibility == value)
        return;
    needsAccessibility = value;
    Q_EMIT needsAccessibilityChanged();
}

void DictationController::incrementAssistantResultTick() {
    ++assistantResultTick;
    Q_EMIT assistantResultTickChanged();
}

void DictationController::applyEnableRule() {
    const bool signedIn = store && store->session();
    // The account store reads the onboarding flag from the user defaults unless told otherwise.
    const bool onboarded =
        account && account->hasCompletedOnboarding
            ? account->hasCompletedOnboarding()
            : defaults && defaults->boolValue(SettingsKey::hasCompletedOnboarding).value_or(false);
    if (signedIn && (onboarded || fnDemoUnlocked))
        enable();
    else
        disable();
}

void DictationController::enable() {
    wantEnabled = true;
    if (!configured)
        return;
    seams_.frontApp->prewarmContext();
    checkAccessibility();
    if (!didWarmAudio) {
        didWarmAudio = true;
        seams_.audio->warmUp();
    }
    healthObserver = true;
    startCrashRecovery();
    startNetworkWatch();
}

void DictationController::checkAccessibility() {
    using namespace detail_DictationControllerLifecycle;
    const auto monitor = hotkey.lock();
    const bool live = monitor && monitor->install();
    setNeedsAccessibility(!live);
    if (needsAccessibility) {
        startPermissionWatch();
    } else {
        stopPermissionWatch();
        seams_.notices->resolveKind(kAccessibilityNoticeKind);
    }
}

void DictationController::startPermissionWatch() {
    using namespace detail_DictationControllerLifecycle;
    activeObserver = true;
    if (permTimer)
        return;
    QPointer<DictationController> self(this);
    permTimer =
        Scheduler::current().every(MainQueue::instance(), kPermissionPoll, kPermissionPollLeeway, [self] {
            if (self)
                self->permissionPollTick();
        });
}

void DictationController::stopPermissionWatch() {
    if (permTimer)
        permTimer->cancel();
    permTimer.reset();
    activeObserver = false;
}

void DictationController::applicationDidBecomeActive() {
    if (activeObserver)
        permissionPollTick();
    if (healthObserver)
        activationHealthCheck();
}

void DictationController::permissionPollTick() {
    if (!wantEnabled) {
        stopPermissionWatch();
        return;
    }
    // Installing the tap again is the test of the permission; it ends the watch once it works.
    checkAccessibility();
    if (!needsAccessibility)
        seams_.frontApp->prewarmContext();
}

void DictationController::activationHealthCheck() {
    if (!wantEnabled || needsAccessibility)
        return;
    const auto monitor = hotkey.lock();
    if (monitor && monitor->hasTapThread())
        return;
    // The system may drop a tap that answered too slowly; a new one is installed.
    const bool installed = monitor && monitor->install();
    setNeedsAccessibility(!installed);
    if (needsAccessibility)
        startPermissionWatch();
}

void DictationController::handleTapDisabled() {
    if (!wantEnabled)
        return;
    using P = DictationSession::Phase;
    const auto s = session.lock();
    if (!hardwareStartProduct && s && (s->phase() == P::recording || s->phase() == P::connecting))
        handleHoldKeyRelease(false);
    setNeedsAccessibility(true);
    startPermissionWatch();
}

void DictationController::startNetworkWatch() {
    if (networkWatchStarted)
        return;
    networkWatchStarted = true;
    // The monitor reports only changes; what it said before the watch started counts now.
    if (lastNetworkReport)
        handleNetworkAvailability(*lastNetworkReport);
}

void DictationController::noteNetworkAvailability(bool online) {
    lastNetworkReport = online;
    if (networkWatchStarted)
        handleNetworkAvailability(online);
}

void DictationController::disable() {
    wantEnabled = false;
    seams_.frontApp->releaseContextWarmup();
    seams_.frontApp->restoreWokenApps();

    pendingForcedAssistant = false;
    sessionAssistantUpgrade = false;
    assistantUpgradeWindowUntil = 0;
    sessionGriff.reset();
    pendingGriff.reset();
    pendingForcedTranslation = false;
    translationUpgradeWindowUntil = 0;
    if (auto restart = std::exchange(translationRestart, std::nullopt)) {
        pendingGriff.reset();
        if (restart->task)
            restart->task->cancel();
        if (auto monitor = hotkey.lock())
            monitor->noteExternalEnd(restart->token);
    }
    sessionAssistantStage = false;
    sessionCursorStage = false;
    seams_.assistant->cancelCursorRequestFetch();
    deferredAssistantFallback.reset();

    for (const RecoveryTask& offer : std::as_const(recoveryOffers))
        if (offer)
            offer->cancel();
    recoveryOffers.clear();
    if (history)
        history->recovery().removeAll();
    didAttemptCrashRecovery = false;
    resetRescueWork();

    if (auto monitor = hotkey.lock())
        monitor->uninstall();
    stopPermissionWatch();
    healthObserver = false;

    if (hideWork)
        hideWork->cancel();
    hideWork.reset();
    seams_.panels->hideRecorder();
    seams_.panels->hideLivePill();
    seams_.panels->closeQuickDictionary();
    seams_.panels->hideFeedback();
    feedbackPrompt = FeedbackPromptPolicy{};
    seams_.notices->resetActions();

    ++insertCallbackEpoch;
    seams_.dictionary->cancelAutoDictionary();
    seams_.dictionary->resetLearning();
    ++clickInsertionGeneration;
    cancelFieldNavigation(true);
    if (auto starter = textModuleStarter.lock())
        starter->cancel();
    endAnchorWork();
    for (const auto& [serial, weak] : std::exchange(deliveringCoordinators, {}))
        if (auto coordinator = weak.lock())
            coordinator->cancel(false);
    if (sessionOutputMode == DictationOutputMode::liveCollection)
        sessionOutputMode = DictationOutputMode::standard;
    seams_.assistant->cancel();

    if (const auto s = session.lock(); s && s->phase() != DictationSession::Phase::idle) {
        // An expired sign-in keeps the recording, so that it can be recovered after signing in.
        const bool expired = store && store->teardownReason() == AuthClearReason::SessionExpired;
        s->cancel(TelemetryEvent::AbortSource::gateLoss, expired);
    }
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(false);
    if (endSoundWork)
        endSoundWork->cancel();
    endSoundWork.reset();
    endToneReplacedByNotice = false;

    pendingForcedAssistant = false;
    sessionAssistantUpgrade = false;
    pendingForcedTranslation = false;
    sessionCursorStage = false;
    sessionAssistantStage = false;
    run.rescueUILatch = false;
    if (sessionOutputMode == DictationOutputMode::liveCollection ||
        sessionOutputMode == DictationOutputMode::panelLive)
        sessionOutputMode = DictationOutputMode::standard;
    endAgentCapture();
    if (editExecutor)
        editExecutor->clearInsertStack();
    if (resumeOtherAudioWork)
        resumeOtherAudioWork->cancel();
    resumeOtherAudioWork.reset();
    seams_.audio->restoreOtherAudio();
    invalidateMaxDurationTimers();
    setNeedsAccessibility(false);
}

void DictationController::handleWillTerminate() {
    using namespace detail_DictationControllerLifecycle;
    // The user's clipboard comes back; a text that was only promised is written out for real.
    if (inserter)
        inserter->flushPending();

    // Nobody waits for a paste outcome any longer: the answer is "unknown".
    for (const auto& [id, latch] : std::map(openPasteOutcomes))
        if (latch && !latch->result)
            latch->resolveUnknown();

    const auto s = session.lock();
    if (s && s->phase() != DictationSession::Phase::idle)
        s->cancel(TelemetryEvent::AbortSource::quit, true);
    // Recording files being closed get a moment to reach the disk.
    if (s && s->pendingRecordingClosures() > 0 && history) {
        auto closed = std::make_shared<Latch>();
        history->audioStore().ioQueue()->post([closed] { closed->countDown(); });
        Scheduler::current().wait(*closed, kRecordingCloseWait);
    }

    resetRescueWork();
    for (const auto& [serial, weak] : deliveringCoordinators)
        if (auto coordinator = weak.lock())
            coordinator->cancel(false);
    seams_.navigation->quitDeviceCleanup();
    seams_.audio->restoreOtherAudio();
    seams_.frontApp->restoreWokenApps();
    // Telemetry queued before now is written before the process ends.
    if (const auto buffer = TelemetryBuffer::sharedPointer())
        buffer->queue().sync([] {});
}

} // namespace zv
