// What follows the session's phase, and the small handlers the settings, the session store and
// the presenters end in: shortcuts for the key monitor, the sign-in rule, the notices' position.

#include "controller/DictationController.h"

#include "diagnostics/FeedbackPromptSignal.h"
#include "diagnostics/TelemetryUploader.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_DictationControllerSinks {

// Room the notices keep free above the live pill.
constexpr double kLivePillInset = 122.0;

// How long one dictation may record, and how long before the end the user is warned.
constexpr int kMaxDictationSeconds = 300;
constexpr int kMaxDurationWarningLead = 60;

// The timers' blocks touch the controller: anything but the main thread is a programming error.
void requireMainThread(const char* file, int line) {
    if (!MainQueue::instance().isCurrent())
        qFatal("%s:%d: maximum-duration timer fired off the main thread", file, line);
}

NotificationEvent maxDurationNotice(const std::optional<QUuid>& dictationID, const QString& title,
                                    NotificationSeverity severity) {
    NotificationEvent notice = NotificationEvent::make(NotificationRootCause::maxDurationReached, severity,
                                                       NotificationLifecycle::resolved,
                                                       NotificationAutoDismiss{5.0}, ZVIcon::info, title);
    notice.dictationID = dictationID;
    notice.historyTarget = NotificationHistoryTarget::selectiveList;
    return notice;
}

// The end tone follows the closed capture after this moment.
constexpr auto kEndToneDelay = std::chrono::milliseconds(300);

} // namespace detail_DictationControllerSinks

// ---- phase sink ----

void DictationController::handlePhaseChange(DictationSession::Phase phase) {
    using P = DictationSession::Phase;
    if (links().history)
        links().history->recovery().setDictationIdle(phase == P::idle);
    if (phase == P::connecting || phase == P::recording) {
        steps().anchoring->endFieldNavigation(true);
        steps().anchoring->endAnchorWork();
        // A new dictation: the service has to prove itself again before kept recordings go out.
        revokeRecoveryProof();
    }
    if (!current_.enabled)
        return;

    if (phase == P::recording) {
        returnHold().updateForPhase(phase);
        current_.run.recordingStartedAt = Scheduler::current().wallNow();
        startMaxDurationTimers();
        if (TelemetryUploader* uploader = TelemetryUploader::shared())
            uploader->setDictationActive(true);
        if (resumeOtherAudioWork)
            resumeOtherAudioWork->cancel();
        resumeOtherAudioWork.reset();
        delivery().showIndicator(phase);
        return;
    }

    if (phase == P::idle || phase == P::cancelling) {
        if (!translationRestartPending()) {
            current_.translationRestart.reset();
            if (auto monitor = links().hotkey.lock())
                monitor->noteExternalEnd(current_.hotkeyToken);
        } else if (phase == P::idle && !current_.translationRestart->task) {
            Cancellable task;
            current_.translationRestart->task = task;
            QPointer<DictationController> self(this);
            MainQueue::instance().post([self, task] {
                if (self && !task.isCancelled())
                    self->applyTranslationRestart();
            });
        }
    }
    if (phase == P::idle) {
        if (links().history)
            links().history->recovery().setDictationIdle(true);
        recovery().scheduleAutoRecovery();
        invalidateMaxDurationTimers();
        detachedFallbackDeadline.reset();
    } else {
        invalidateMaxDurationTimers();
        if (phase == P::connecting)
            detachedFallbackDeadline.reset();
    }

    returnHold().updateForPhase(phase);
    if (current_.run.recordingStartedAt) {
        current_.run.recordingDuration =
            std::chrono::duration<double>(Scheduler::current().wallNow() - *current_.run.recordingStartedAt)
                .count();
        current_.run.recordingStartedAt.reset();
    }
    if (phase != P::connecting && !resumeOtherAudioWork && seams().audio->otherAudioMuted()) {
        // Other audio stays quiet while the stream's tail is still being finished; a later
        // phase change resumes it.
        if (phase == P::finalizing && seams().flow->sessionTailRunning())
            return delivery().showIndicator(phase);
        scheduleOtherAudioResume();
    }
    if (phase == P::idle || phase == P::cancelling)
        delivery().finishIdle();
    else
        delivery().showIndicator(phase);
}

void DictationController::invalidateMaxDurationTimers() {
    for (auto* timer : {&maxDurationTimer, &maxDurationWarnTimer}) {
        if (*timer)
            (*timer)->cancel();
        timer->reset();
    }
}

// ---- maximum duration ----

void DictationController::startMaxDurationTimers() {
    using namespace detail_DictationControllerSinks;
    invalidateMaxDurationTimers();
    // A dictation whose stream was detached keeps the deadline its first arming fixed.
    const auto s = links().session.lock();
    if (detachedFallbackDeadline || (s && s->isStreamDetached())) {
        armMaxDurationTimer();
        return;
    }
    QPointer<DictationController> self(this);
    maxDurationTimer =
        Scheduler::current().after(MainQueue::instance(), std::chrono::seconds(kMaxDictationSeconds), [self] {
            requireMainThread(__FILE__, __LINE__);
            invokeOnWeakSelf(self, &DictationController::endAtMaxDuration, kMaxDictationSeconds);
        });
    maxDurationWarnTimer = Scheduler::current().after(
        MainQueue::instance(), std::chrono::seconds(kMaxDictationSeconds - kMaxDurationWarningLead), [self] {
            requireMainThread(__FILE__, __LINE__);
            invokeOnWeakSelf(self, &DictationController::warnBeforeMaxDuration);
        });
}

void DictationController::armMaxDurationTimer() {
    using namespace detail_DictationControllerSinks;
    if (maxDurationTimer)
        return;
    const WallTime now = Scheduler::current().wallNow();
    const double elapsed = current_.run.recordingStartedAt
                               ? std::chrono::duration<double>(now - *current_.run.recordingStartedAt).count()
                               : 0.0;
    if (!detachedFallbackDeadline)
        detachedFallbackDeadline =
            now + std::chrono::duration_cast<WallTime::duration>(
                      std::chrono::duration<double>(std::max(double(kMaxDictationSeconds) - elapsed, 0.0)));
    const Duration wait =
        std::max(Duration::zero(), std::chrono::duration_cast<Duration>(*detachedFallbackDeadline - now));
    QPointer<DictationController> self(this);
    maxDurationTimer = Scheduler::current().after(MainQueue::instance(), wait, [self] {
        requireMainThread(__FILE__, __LINE__);
        invokeOnWeakSelf(self, &DictationController::endAtMaxDuration, kMaxDictationSeconds);
    });
}

void DictationController::endAtMaxDuration(int limitSeconds) {
    using namespace detail_DictationControllerSinks;
    maxDurationTimer.reset();
    const auto s = links().session.lock();
    if (!s)
        return;
    if (s->phase() != DictationSession::Phase::recording && !DictationAdmission::captureUnderway(s))
        return;
    const std::optional<QUuid> dictationID = s->currentDictationID();
    stop([s] { s->stop(); });
    seams().notices->post(maxDurationNotice(dictationID,
                                            tr("Diktat nach %1 Minuten beendet").arg(limitSeconds / 60),
                                            NotificationSeverity::info));
}

void DictationController::warnBeforeMaxDuration() {
    using namespace detail_DictationControllerSinks;
    maxDurationWarnTimer.reset();
    const auto s = links().session.lock();
    if (!s || s->phase() != DictationSession::Phase::recording)
        return;
    seams().notices->post(maxDurationNotice(s->currentDictationID(), tr("Noch eine Minute Diktatzeit"),
                                            NotificationSeverity::info));
}

void DictationController::scheduleOtherAudioResume() {
    if (resumeOtherAudioWork)
        resumeOtherAudioWork->cancel();
    QPointer<DictationController> self(this);
    resumeOtherAudioWork = Scheduler::current().after(MainQueue::instance(), otherAudioResumeDelay, [self] {
        if (!self)
            return;
        self->resumeOtherAudioWork.reset();
        self->seams().audio->restoreOtherAudio();
    });
}

void DictationController::handleCaptureClosed() {
    using namespace detail_DictationControllerSinks;
    if (!links().settings)
        return;
    if (seams().audio->outputMutedForDictation() && !resumeOtherAudioWork)
        scheduleOtherAudioResume();
    if (!links().settings->dictationStartSound() || (current_.agentCapture && agentCaptureHoerrunde))
        return;
    if (endSoundWork)
        endSoundWork->cancel();
    endSoundWork = Scheduler::current().after(MainQueue::instance(), kEndToneDelay,
                                              weakTimer(this, &DictationController::playEndTone));
}

void DictationController::playEndTone() {
    endSoundWork.reset();
    if (seams().audio->outputMutedForDictation()) {
        cancelOtherAudioResume();
        seams().audio->resumeOtherAudio();
    }
    if (std::exchange(endToneReplacedByNotice, false)) {
        seams().audio->playRefusalSoundFromStart();
        return;
    }
    seams().audio->playEndTone();
}

void DictationController::playRefusalTone() {
    if (!links().settings || !links().settings->dictationStartSound())
        return;
    if (seams().audio->isDefaultOutputWireless())
        return;
    if (endSoundWork) {
        endToneReplacedByNotice = true;
        return;
    }
    seams().audio->playRefusalSound();
}

void DictationController::cancelOtherAudioResume() {
    if (resumeOtherAudioWork)
        resumeOtherAudioWork->cancel();
    resumeOtherAudioWork.reset();
}

void DictationController::StartNeeds::cancelEndTone() {
    if (controller.endSoundWork)
        controller.endSoundWork->cancel();
    controller.endSoundWork.reset();
    controller.endToneReplacedByNotice = false;
}

// ---- shortcuts ----

void DictationController::applyDictationShortcuts() {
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

void DictationController::applyFieldShortcuts() {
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

void DictationController::applyAgentShortcut() {
    const auto monitor = links().hotkey.lock();
    if (!monitor || !links().settings)
        return;
    monitor->setAgentShortcut(seams().agentMode->active() ? std::optional(links().settings->agentShortcut())
                                                          : std::nullopt);
}

std::optional<std::uint64_t> DictationController::shortcutSignature(const DictationShortcut& shortcut) {
    if (!shortcut.keyCode)
        return std::nullopt;
    return ((shortcut.modifiers & 0xFFFF0000ULL) << 16) | std::uint64_t(*shortcut.keyCode);
}

QSet<std::uint64_t> DictationController::dictationShortcutSignatures() const {
    QSet<std::uint64_t> out;
    if (!links().settings)
        return out;
    std::vector<std::optional<DictationShortcut>> shortcuts{links().settings->primaryShortcut()};
    if (links().settings->testerUIActive())
        shortcuts.push_back(links().settings->secondaryShortcut());
    shortcuts.push_back(links().settings->quickDictionaryShortcut());
    shortcuts.push_back(links().settings->assistantShortcut());
    shortcuts.push_back(links().settings->translationShortcut());
    shortcuts.push_back(links().settings->agentShortcut());
    for (const auto& shortcut : shortcuts)
        if (shortcut)
            if (const auto signature = shortcutSignature(*shortcut))
                out.insert(*signature);
    return out;
}

// ---- sign-in and onboarding ----

void DictationController::handleSignedInSessionChanged() {
    if (!links().store || !links().store->session()) {
        current_.fnDemoUnlocked = false;
        steps().anchoring->releaseFieldAnchor(AnchorReleaseReason::signedOut, false);
    }
    applyEnableRule();
}

// ---- presenters ----

NotificationPosition DictationController::noticePosition() const {
    return links().settings ? links().settings->notificationPosition() : NotificationPosition::topRight;
}

double DictationController::noticeBottomInset() const {
    const double pill =
        seams().panels->livePillVisible() ? detail_DictationControllerSinks::kLivePillInset : 0.0;
    return std::max(pill, seams().panels->cursorPanelReservedHeight());
}

std::optional<QString> DictationController::feedbackToken() const {
    if (!links().store || !links().store->session())
        return std::nullopt;
    return links().store->session()->token;
}

void DictationController::noteDictationEndForFeedback(const TelemetryEvent& event) {
    const auto signal = feedbackPromptSignal(event);
    if (!signal)
        return;
    if (feedbackPrompt.record(*signal, Scheduler::current().wallNow()))
        offerFeedbackPrompt(Scheduler::current().wallNow());
}

} // namespace zv
