#include "controller/EnableSwitch.h"

#include "controller/AgentVoiceCapture.h"
#include "controller/DictationDelivery.h"
#include "controller/DictationSounds.h"
#include "controller/LifecycleWatches.h"
#include "controller/LiveDictationDriver.h"
#include "controller/MaxDurationLimit.h"
#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "diagnostics/TelemetryUploader.h"
#include "editing/EditCommandExecutor.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"

namespace zv {

EnableSwitch::EnableSwitch(const ControllerContext& context, CurrentDictation& current,
                           const ControllerSteps& steps, SwitchTargets targets, SwitchHost& host)
    : ControllerPart(context, current), steps_(steps), targets_(targets), host_(host) {}

void EnableSwitch::applyEnableRule() {
    const bool signedIn = links().store && links().store->session();
    // The account store reads the onboarding flag from the user defaults unless told otherwise.
    const bool onboarded =
        links().account && links().account->hasCompletedOnboarding
            ? links().account->hasCompletedOnboarding()
            : links().defaults &&
                  links().defaults->boolValue(SettingsKey::hasCompletedOnboarding).value_or(false);
    if (signedIn && (onboarded || current().fnDemoUnlocked))
        enable();
    else
        disable();
}

void EnableSwitch::enable() {
    current().enabled = true;
    host_.publishState();
    if (!host_.configured())
        return;
    seams().frontApp.prewarmContext();
    targets_.watches.checkAccessibility();
    targets_.sounds.warmUpAudioOnce();
    targets_.watches.watchTapHealth(true);
    targets_.recovery.startCrashRecovery();
    targets_.watches.startNetworkWatch();
}

void EnableSwitch::disable() {
    current().enabled = false;
    host_.publishState();
    seams().frontApp.releaseContextWarmup();
    seams().frontApp.restoreWokenApps();

    current().forcedAssistant = false;
    current().assistantUpgrade = false;
    steps_.chords->resetChords();
    current().forcedTranslation = false;
    steps_.chords->endTranslationRestart();
    current().assistantStage = false;
    current().cursorStage = false;
    seams().assistant.cancelCursorRequestFetch();
    targets_.delivery.dropDeferredAssistantFallback();

    targets_.recovery.clearForDisable();
    targets_.rescue.resetRescueWork();

    if (auto monitor = links().hotkey.lock())
        monitor->uninstall();
    targets_.watches.stopPermissionWatch();
    targets_.watches.watchTapHealth(false);

    targets_.delivery.cancelRecorderHide();
    seams().panels.hideRecorder();
    host_.hideLivePill();
    seams().forms.closeQuickDictionary();
    seams().forms.hideFeedback();
    host_.resetFeedbackPrompt();
    seams().notices.resetActions();

    ++current().insertCallbackEpoch;
    seams().dictionary.cancelAutoDictionary();
    seams().dictionary.resetLearning();
    ++current().clickInsertionGeneration;
    steps_.anchoring->endFieldNavigation(true);
    if (auto starter = links().textModuleStarter.lock())
        starter->cancel();
    targets_.live.clearTextModuleStop();
    steps_.anchoring->endAnchorWork();
    targets_.live.cancelLiveCoordinators(true);
    if (current().outputMode == DictationOutputMode::liveCollection)
        current().outputMode = DictationOutputMode::standard;
    seams().assistant.cancel();

    if (const auto s = links().session.lock(); s && s->phase() != DictationSession::Phase::idle) {
        // An expired sign-in keeps the recording, so that it can be recovered after signing in.
        const bool expired =
            links().store && links().store->teardownReason() == AuthClearReason::SessionExpired;
        s->cancel(TelemetryEvent::AbortSource::gateLoss, expired);
    }
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(false);
    targets_.sounds.cancelEndTone();

    current().forcedAssistant = false;
    current().assistantUpgrade = false;
    current().forcedTranslation = false;
    current().cursorStage = false;
    current().assistantStage = false;
    current().run.rescueUILatch = false;
    if (current().outputMode == DictationOutputMode::liveCollection ||
        current().outputMode == DictationOutputMode::panelLive)
        current().outputMode = DictationOutputMode::standard;
    targets_.agentCapture.end();
    if (links().editExecutor)
        links().editExecutor->clearInsertStack();
    targets_.sounds.cancelOtherAudioResume();
    seams().audio.restoreOtherAudio();
    targets_.maxDuration.invalidate();
    host_.setNeedsAccessibility(false);
}

} // namespace zv
