// Switching dictation on and off.

#include "controller/AdmissionStage.h"

#include "controller/AgentVoiceCapture.h"
#include "controller/DictationSounds.h"
#include "controller/LiveDictationDriver.h"
#include "diagnostics/TelemetryUploader.h"
#include "editing/EditCommandExecutor.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"

namespace zv {

void AdmissionStage::applyEnableRule() {
    if (context().signedIn() && onboardingAllows())
        enable();
    else
        disable();
}

void AdmissionStage::setOnboardingDemoUnlocked(bool unlocked) {
    if (unlocked == runs().fnDemoUnlocked())
        return;
    writes_.setFnDemoUnlocked(unlocked);
    if (context().signedIn() && onboardingAllows())
        enable();
    else
        disable();
}

void AdmissionStage::enable() {
    writes_.setEnabled(true);
    Q_EMIT enabledSwitched();
    if (!status().configured())
        return;
    seams().frontApp.prewarmContext();
    Q_EMIT switchedOn();
}

void AdmissionStage::disable() {
    writes_.setEnabled(false);
    Q_EMIT enabledSwitched();
    seams().frontApp.releaseContextWarmup();
    seams().frontApp.restoreWokenApps();

    writes_.setForcedAssistant(false);
    writes_.setAssistantUpgrade(false);
    resetChords();
    state_.forcedTranslation = false;
    endTranslationRestart();
    writes_.setAssistantStage(false);
    writes_.setCursorStage(false);
    seams().assistant.cancelCursorRequestFetch();
    Q_EMIT disableDropsWork();

    hotkey().uninstall();
    Q_EMIT disableRemovedKeyTap();

    Q_EMIT disableClearsScreens();
    seams().notices.resetActions();

    writes_.nextInsertCallbackEpoch();
    seams().dictionary.cancelAutoDictionary();
    seams().dictionary.resetLearning();
    writes_.nextClickInsertionGeneration();
    anchoring_.endFieldNavigation(true);
    collaborators().textModuleStarter.cancel();
    live_.clearTextModuleStop();
    anchoring_.endAnchorWork();
    live_.cancelLiveCoordinators(true);
    if (current().outputMode() == DictationOutputMode::liveCollection)
        writes_.setOutputMode(DictationOutputMode::standard);
    seams().assistant.cancel();

    if (context().published().phase() != DictationSession::Phase::idle) {
        // An expired sign-in keeps the recording, so that it can be recovered after signing in.
        const bool expired = store().teardownReason() == AuthClearReason::SessionExpired;
        context().published().cancel(TelemetryEvent::AbortSource::gateLoss, expired);
    }
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(false);
    sounds_.cancelEndTone();

    writes_.setForcedAssistant(false);
    writes_.setAssistantUpgrade(false);
    state_.forcedTranslation = false;
    writes_.setCursorStage(false);
    writes_.setAssistantStage(false);
    writes_.record().rescueUILatch = false;
    if (current().outputMode() == DictationOutputMode::liveCollection ||
        current().outputMode() == DictationOutputMode::panelLive)
        writes_.setOutputMode(DictationOutputMode::standard);
    agentCapture_.end();
    editExecutor().clearInsertStack();
    sounds_.cancelOtherAudioResume();
    seams().audio.restoreOtherAudio();
    invalidateMaxDuration();
    Q_EMIT switchedOff();
}

} // namespace zv
