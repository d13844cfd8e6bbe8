// Switching the controller on and off (with the watches it starts and stops) and the clean-up when
// the application terminates.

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

constexpr Duration kRecordingCloseWait = std::chrono::milliseconds(1500);

} // namespace detail_DictationControllerLifecycle

void DictationController::setNeedsAccessibility(bool value) {
    if (current_.needsAccessibility == value)
        return;
    current_.needsAccessibility = value;
    Q_EMIT needsAccessibilityChanged();
}

void DictationController::incrementAssistantResultTick() {
    ++state_.lifecycle.assistantResultTick;
    Q_EMIT assistantResultTickChanged();
}

void DictationController::applyEnableRule() {
    const bool signedIn = links().store && links().store->session();
    // The account store reads the onboarding flag from the user defaults unless told otherwise.
    const bool onboarded =
        links().account && links().account->hasCompletedOnboarding
            ? links().account->hasCompletedOnboarding()
            : links().defaults &&
                  links().defaults->boolValue(SettingsKey::hasCompletedOnboarding).value_or(false);
    if (signedIn && (onboarded || current_.fnDemoUnlocked))
        enable();
    else
        disable();
}

void DictationController::enable() {
    current_.enabled = true;
    publishState();
    if (!state_.lifecycle.configured)
        return;
    seams().frontApp->prewarmContext();
    watches().checkAccessibility();
    warmUpAudioOnce();
    watches().watchTapHealth(true);
    recovery().startCrashRecovery();
    watches().startNetworkWatch();
}

void DictationController::disable() {
    current_.enabled = false;
    publishState();
    seams().frontApp->releaseContextWarmup();
    seams().frontApp->restoreWokenApps();

    current_.forcedAssistant = false;
    current_.assistantUpgrade = false;
    steps().chords->resetChords();
    current_.forcedTranslation = false;
    if (auto restart = std::exchange(current_.translationRestart, std::nullopt)) {
        if (restart->task)
            restart->task->cancel();
        if (auto monitor = links().hotkey.lock())
            monitor->noteExternalEnd(restart->token);
    }
    current_.assistantStage = false;
    current_.cursorStage = false;
    seams().assistant->cancelCursorRequestFetch();
    delivery().dropDeferredAssistantFallback();

    recovery().clearForDisable();
    resetRescueWork();

    if (auto monitor = links().hotkey.lock())
        monitor->uninstall();
    watches().stopPermissionWatch();
    watches().watchTapHealth(false);

    delivery().cancelRecorderHide();
    seams().panels->hideRecorder();
    hideLivePill();
    seams().forms->closeQuickDictionary();
    seams().forms->hideFeedback();
    state_.lifecycle.feedbackPrompt = FeedbackPromptPolicy{};
    seams().notices->resetActions();

    ++current_.insertCallbackEpoch;
    seams().dictionary->cancelAutoDictionary();
    seams().dictionary->resetLearning();
    ++current_.clickInsertionGeneration;
    steps().anchoring->endFieldNavigation(true);
    if (auto starter = links().textModuleStarter.lock())
        starter->cancel();
    liveDriver().clearTextModuleStop();
    steps().anchoring->endAnchorWork();
    liveDriver().cancelLiveCoordinators(true);
    if (current_.outputMode == DictationOutputMode::liveCollection)
        current_.outputMode = DictationOutputMode::standard;
    seams().assistant->cancel();

    if (const auto s = links().session.lock(); s && s->phase() != DictationSession::Phase::idle) {
        // An expired sign-in keeps the recording, so that it can be recovered after signing in.
        const bool expired =
            links().store && links().store->teardownReason() == AuthClearReason::SessionExpired;
        s->cancel(TelemetryEvent::AbortSource::gateLoss, expired);
    }
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(false);
    sounds().cancelEndTone();

    current_.forcedAssistant = false;
    current_.assistantUpgrade = false;
    current_.forcedTranslation = false;
    current_.cursorStage = false;
    current_.assistantStage = false;
    current_.run.rescueUILatch = false;
    if (current_.outputMode == DictationOutputMode::liveCollection ||
        current_.outputMode == DictationOutputMode::panelLive)
        current_.outputMode = DictationOutputMode::standard;
    agentCapture().end();
    if (links().editExecutor)
        links().editExecutor->clearInsertStack();
    sounds().cancelOtherAudioResume();
    seams().audio->restoreOtherAudio();
    maxDuration().invalidate();
    setNeedsAccessibility(false);
}

void DictationController::handleWillTerminate() {
    using namespace detail_DictationControllerLifecycle;
    // The user's clipboard comes back; a text that was only promised is written out for real.
    if (links().inserter)
        links().inserter->flushPending();

    // Nobody waits for a paste outcome any longer: the answer is "unknown".
    delivery().resolveOpenPasteOutcomes();

    const auto s = links().session.lock();
    if (s && s->phase() != DictationSession::Phase::idle)
        s->cancel(TelemetryEvent::AbortSource::quit, true);
    // Recording files being closed get a moment to reach the disk.
    if (s && s->pendingRecordingClosures() > 0 && links().history) {
        auto closed = std::make_shared<Latch>();
        links().history->audioStore().ioQueue()->post([closed] { closed->countDown(); });
        Scheduler::current().wait(*closed, kRecordingCloseWait);
    }

    resetRescueWork();
    liveDriver().cancelLiveCoordinators();
    seams().navigation->quitDeviceCleanup();
    seams().audio->restoreOtherAudio();
    seams().frontApp->restoreWokenApps();
    // Telemetry queued before now is written before the process ends.
    if (const auto buffer = TelemetryBuffer::sharedPointer())
        buffer->queue().sync([] {});
}

} // namespace zv
