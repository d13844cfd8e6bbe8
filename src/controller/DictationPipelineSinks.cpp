// What follows the session's phase, and the small handlers the settings, the session store and
// the telemetry log end in: shortcuts for the key monitor, the sign-in rule, the feedback prompt.

#include "controller/DictationPipeline.h"

#include "diagnostics/FeedbackPromptSignal.h"
#include "diagnostics/TelemetryUploader.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

// ---- phase sink ----

void DictationPipeline::handlePhaseChange(DictationSession::Phase phase) {
    using P = DictationSession::Phase;
    history().recovery().setDictationIdle(phase == P::idle);
    if (phase == P::connecting || phase == P::recording) {
        anchoring().endFieldNavigation(true);
        anchoring().endAnchorWork();
        // A new dictation: the service has to prove itself again before kept recordings go out.
        revokeRecoveryProof();
    }
    if (!runs_.enabled())
        return;

    if (phase == P::recording) {
        returnHold().updateForPhase(phase);
        admission().noteRecordingStarted(Scheduler::current().wallNow());
        admission().armMaxDuration();
        if (TelemetryUploader* uploader = TelemetryUploader::shared())
            uploader->setDictationActive(true);
        sounds().cancelOtherAudioResume();
        delivery().showIndicator(phase);
        return;
    }

    if (phase == P::idle || phase == P::cancelling) {
        if (!translationRestartPending()) {
            admission().clearTranslationRestart();
            hotkey().noteExternalEnd(current().hotkeyToken());
        } else if (phase == P::idle) {
            scheduleTranslationRestart();
        }
    }
    if (phase == P::idle) {
        recovery().scheduleAutoRecovery();
        admission().invalidateMaxDuration();
        admission().forgetMaxDurationDeadline();
    } else {
        admission().invalidateMaxDuration();
        if (phase == P::connecting)
            admission().forgetMaxDurationDeadline();
    }

    returnHold().updateForPhase(phase);
    admission().closeRecordingClock(Scheduler::current().wallNow());
    if (phase != P::connecting && !sounds().otherAudioResumePending() && seams().audio.otherAudioMuted()) {
        // Other audio stays quiet while the stream's tail is still being finished; a later
        // phase change resumes it.
        if (phase == P::finalizing && session().hasRunningTail())
            return delivery().showIndicator(phase);
        sounds().scheduleOtherAudioResume();
    }
    if (phase == P::idle || phase == P::cancelling)
        delivery().finishIdle();
    else
        delivery().showIndicator(phase);
    // An agent capture ends with its dictation: its text has been handed over by now, and the
    // agent loop waits for the end before it acts on what it asked for.
    if (phase == P::idle && current().agentCapture())
        agentCapture().end();
}

// ---- shortcuts ----

void DictationPipeline::applyDictationShortcuts() {
    GlobalHotkeyMonitor& monitor = hotkey();
    // The second shortcut and the trigger mode are tester settings: outside the tester page the
    // built-in behaviour applies, whatever they hold.
    const bool tester = settings().testerUIActive();
    monitor.setShortcuts(settings().primaryShortcut(), tester ? settings().secondaryShortcut() : std::nullopt,
                         tester ? settings().triggerMode() : TriggerMode::hybrid);
}

void DictationPipeline::applyFieldShortcuts() {
    GlobalHotkeyMonitor& monitor = hotkey();
    using K = GlobalHotkeyMonitor::FieldKey;
    const std::pair<K, DictationShortcut> table[] = {{K::anchor, settings().anchorShortcut()},
                                                     {K::next, settings().nextFieldShortcut()},
                                                     {K::previous, settings().previousFieldShortcut()}};
    // An unset recorder (no key and not Fn) must never match.
    for (const auto& [key, shortcut] : table)
        monitor.setFieldShortcut(key, shortcut.keyCode || shortcut.isFnKey ? std::optional(shortcut)
                                                                           : std::nullopt);
    anchoring().setBrowserBridgeEnabled(true);
}

void DictationPipeline::applyAgentShortcut() {
    GlobalHotkeyMonitor& monitor = hotkey();
    monitor.setAgentShortcut(seams().agentMode.active() ? std::optional(settings().agentShortcut())
                                                        : std::nullopt);
}

// ---- sign-in and onboarding ----

void DictationPipeline::handleSignedInSessionChanged() {
    if (!store().session()) {
        admission().forgetOnboardingDemoUnlock();
        anchoring().releaseFieldAnchor(AnchorReleaseReason::signedOut, false);
    }
    applyEnableRule();
}

// ---- feedback prompt ----

void DictationPipeline::noteDictationEndForFeedback(const TelemetryEvent& event) {
    const auto signal = feedbackPromptSignal(event);
    if (!signal)
        return;
    if (state_.lifecycle.feedbackPrompt.record(*signal, Scheduler::current().wallNow()))
        offerFeedbackPrompt(Scheduler::current().wallNow());
}

} // namespace zv
