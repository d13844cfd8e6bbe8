// What follows the session's phase, and the small handlers the settings, the session store and
// the presenters end in: shortcuts for the key monitor, the sign-in rule, the notices' position.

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

namespace detail_DictationPipelineSinks {

// Room the notices keep free above the live pill.
constexpr double kLivePillInset = 122.0;

} // namespace detail_DictationPipelineSinks

// ---- phase sink ----

void DictationPipeline::handlePhaseChange(DictationSession::Phase phase) {
    using P = DictationSession::Phase;
    if (links().history)
        links().history->recovery().setDictationIdle(phase == P::idle);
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
            if (auto monitor = links().hotkey.lock())
                monitor->noteExternalEnd(current().hotkeyToken());
        } else if (phase == P::idle) {
            scheduleTranslationRestart();
        }
    }
    if (phase == P::idle) {
        if (links().history)
            links().history->recovery().setDictationIdle(true);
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
        if (const auto s = links().session.lock(); phase == P::finalizing && s && s->hasRunningTail())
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
    const auto monitor = links().hotkey.lock();
    if (!monitor || !links().settings)
        return;
    // The second shortcut and the trigger mode are tester settings: outside the tester page the
    // built-in behaviour applies, whatever they hold.
    const bool tester = links().settings->testerUIActive();
    monitor->setShortcuts(links().settings->primaryShortcut(),
                          tester ? links().settings->secondaryShortcut() : std::nullopt,
                          tester ? links().settings->triggerMode() : TriggerMode::hybrid);
}

void DictationPipeline::applyFieldShortcuts() {
    const auto monitor = links().hotkey.lock();
    if (!monitor || !links().settings)
        return;
    using K = GlobalHotkeyMonitor::FieldKey;
    const std::pair<K, DictationShortcut> table[] = {
        {K::anchor, links().settings->anchorShortcut()},
        {K::next, links().settings->nextFieldShortcut()},
        {K::previous, links().settings->previousFieldShortcut()}};
    // An unset recorder (no key and not Fn) must never match.
    for (const auto& [key, shortcut] : table)
        monitor->setFieldShortcut(key, shortcut.keyCode || shortcut.isFnKey ? std::optional(shortcut)
                                                                            : std::nullopt);
    anchoring().setBrowserBridgeEnabled(true);
}

void DictationPipeline::applyAgentShortcut() {
    const auto monitor = links().hotkey.lock();
    if (!monitor || !links().settings)
        return;
    monitor->setAgentShortcut(seams().agentMode.active() ? std::optional(links().settings->agentShortcut())
                                                         : std::nullopt);
}

// ---- sign-in and onboarding ----

void DictationPipeline::handleSignedInSessionChanged() {
    if (!links().store || !links().store->session()) {
        admission().forgetOnboardingDemoUnlock();
        anchoring().releaseFieldAnchor(AnchorReleaseReason::signedOut, false);
    }
    applyEnableRule();
}

// ---- presenters ----

NotificationPosition DictationPipeline::noticePosition() const {
    return links().settings ? links().settings->notificationPosition() : NotificationPosition::topRight;
}

double DictationPipeline::noticeBottomInset() const {
    const double pill =
        seams().panels.livePillVisible() ? detail_DictationPipelineSinks::kLivePillInset : 0.0;
    return std::max(pill, seams().panels.cursorPanelReservedHeight());
}

std::optional<QString> DictationPipeline::feedbackToken() const {
    if (!links().store || !links().store->session())
        return std::nullopt;
    return links().store->session()->token;
}

void DictationPipeline::noteDictationEndForFeedback(const TelemetryEvent& event) {
    const auto signal = feedbackPromptSignal(event);
    if (!signal)
        return;
    if (state_.lifecycle.feedbackPrompt.record(*signal, Scheduler::current().wallNow()))
        offerFeedbackPrompt(Scheduler::current().wallNow());
}

} // namespace zv
