// Whether a press of the dictation key (or the menu, a device, a retry) starts a dictation, acts on
// the running one, or is refused; the permission and network checks before a start; and the abort
// of a start that is still connecting.

#include "controller/AdmissionStage.h"

#include "controller/AgentVoiceCapture.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/WritingStyle.h"
#include "platform/microphone/MicrophonePermission.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

namespace detail_AdmissionStageChecks {

using Phase = DictationSession::Phase;

inline bool idleOrRescuing(Phase p) {
    return p == Phase::idle || p == Phase::rescuing;
}

constexpr double kShortPressSeconds = 2.5;

} // namespace detail_AdmissionStageChecks

bool AdmissionStage::onboardingAllows() const {
    if (runs().fnDemoUnlocked())
        return true;
    return account().hasCompletedOnboarding();
}

void AdmissionStage::beginAgentCapture() {
    if (!ensureNetworkAvailable(nullptr)) {
        // The network check refuses the trigger itself; a request it left behind ends here.
        agentCapture_.dropPending();
        return;
    }
    // A refusal refuses the trigger, which ends the waiting request (the pipeline's triggerRefused).
    if (!microphoneAuthorized(nullptr))
        return;
    if (!ensureNetworkAvailable(nullptr)) {
        agentCapture_.dropPending();
        return;
    }
    startDictation(false, false, std::nullopt, false, {}, true, false);
    agentCapture_.dropPending();
}

bool AdmissionStage::isOwnInputPanelVisible() const {
    return seams().forms.quickDictionaryVisible() || seams().forms.feedbackVisible();
}

bool AdmissionStage::captureUnderway(const DictationSession& s) {
    return s.isStopDuringStart();
}

void AdmissionStage::handleHoldKeyPress(std::optional<std::int64_t> token) {
    state_.pendingKeyboardToken = token;
    const bool started = beginDictation(false, {});
    if (!started)
        hotkey().noteExternalEnd(token);
    state_.pendingKeyboardToken.reset();
}

bool AdmissionStage::beginDictation(bool hardwareTriggered, RejectCallback reject) {
    using namespace detail_AdmissionStageChecks;
    const auto answer = [&](std::optional<Rejection> why) {
        if (reject)
            reject(why);
    };
    DictationSession& s = session();
    if (!context().signedIn()) {
        answer(Rejection::signedOut);
        return false;
    }
    if (idleOrRescuing(context().published().effectivePhase()) && seams().agentMode.panelTakesSpeechKey()) {
        answer(Rejection::panel);
        return false;
    }
    agentCapture_.displace();

    if (context().published().phase() == Phase::finalizing && s.tailOutcome() != TailOutcome::early) {
        s.cutTailShort();
        if (s.tailOutcome() == TailOutcome::early) {
            answer(std::nullopt);
            return false;
        }
    }

    const auto stopIfLive = [this, &s] {
        if (context().published().phase() == Phase::recording || captureUnderway(s))
            stop([&s] { s.stop(); });
    };
    if (state_.forcedTranslation) {
        if (context().published().phase() == Phase::connecting) {
            if (!captureUnderway(s)) {
                context().published().cancel(TelemetryEvent::AbortSource::repress, false);
                seams().panels.hideRecorder();
            } else {
                stopIfLive();
            }
            answer(std::nullopt);
            return false;
        }
        if (context().published().phase() == Phase::recording) {
            stopIfLive();
            answer(std::nullopt);
            return false;
        }
    }
    if (current().forcedAssistant() || current().assistantUpgrade()) {
        if (context().published().phase() == Phase::connecting) {
            endRepeatedPressWhileConnecting();
            answer(std::nullopt);
            return false;
        }
        if (context().published().phase() == Phase::recording) {
            s.stop();
            answer(std::nullopt);
            return false;
        }
    }
    if (!idleOrRescuing(context().published().effectivePhase())) {
        answer(Rejection::busy);
        return false;
    }
    if (isOwnInputPanelVisible()) {
        answer(Rejection::panel);
        return false;
    }
    if (runs().demoRequiresSelection()) {
        const std::optional<QString> selected = seams().assistant.readSelectedText();
        if (!selected || selected->trimmed().isEmpty()) {
            NotificationCenter::defaultCenter().post(
                QStringLiteral("at.qelto.zelvan.zodi.demoSelectionMissing"));
            answer(Rejection::panel);
            return false;
        }
    }
    const std::optional<QString> contextKey = resolveContextKey();
    if (!ensureNetworkAvailable(reject))
        return true;
    if (runs().needsAccessibility())
        reportAccessibilityMissing();
    admitMicrophone(hardwareTriggered, std::move(reject), contextKey);
    return true;
}

void AdmissionStage::admitMicrophone(bool hardwareTriggered, RejectCallback reject,
                                     std::optional<QString> contextKey) {
    if (!microphoneAuthorized(reject))
        return;
    if (runs().needsAccessibility()) {
        refuseStart(reject, Rejection::noAx);
        return;
    }
    if (!ensureNetworkAvailable(reject))
        return;
    startDictation(false, false, contextKey, hardwareTriggered, std::move(reject), false, true);
}

bool AdmissionStage::microphoneAuthorized(const RejectCallback& reject) {
    const MicrophoneAuthorization status = collaborators().microphonePermission.status();
    if (status == MicrophoneAuthorization::authorized)
        return true;
    if (status == MicrophoneAuthorization::notDetermined) {
        // Granted or not, this start does not go ahead: the user's answer comes too late for it.
        QPointer<AdmissionStage> self(this);
        collaborators().microphonePermission.requestAccess([self, sink = reject](bool granted) {
            if (!self)
                return;
            if (granted)
                AdmissionStage::handleMicrophonePromptAnswered(sink, self);
            else
                AdmissionStage::handleMicrophoneAccessDenied(self, sink);
        });
        return false;
    }
    AdmissionStage::handleMicrophoneAccessDenied(this, reject);
    return false;
}

void AdmissionStage::runStartChecks(bool requireAccessibility, RejectCallback reject, StartCheckMember member,
                                    std::optional<QString> contextKey) {
    if (!ensureNetworkAvailable(reject))
        return;
    if (requireAccessibility && runs().needsAccessibility())
        reportAccessibilityMissing();
    if (!microphoneAuthorized(reject))
        return;
    if (member == StartCheckMember::devicePressWithoutAccessibility) {
        AdmissionStage::handleMicrophoneAccessAuthorized(this, true, reject);
        return;
    }
    if (requireAccessibility && runs().needsAccessibility()) {
        refuseStart(reject, Rejection::noAx);
        return;
    }
    if (!ensureNetworkAvailable(reject))
        return;
    afterStartChecks(member, std::move(reject), std::move(contextKey));
}

void AdmissionStage::afterStartChecks(StartCheckMember member, RejectCallback reject,
                                      std::optional<QString> contextKey) {
    switch (member) {
    case StartCheckMember::devicePressWithoutAccessibility:
        return;
    case StartCheckMember::deviceAssistant:
        startDictation(true, false, std::nullopt, true, std::move(reject), false, true);
        return;
    case StartCheckMember::assistantKey:
        startDictation(true, false, std::move(contextKey), false, {}, false, true);
        return;
    case StartCheckMember::translationKey:
        startDictation(false, true, std::move(contextKey), false, {}, false, true);
        return;
    case StartCheckMember::translationRestart:
        startDictation(false, true, std::move(contextKey), false, {}, false, false);
        return;
    }
}

std::optional<QString> AdmissionStage::resolveContextKey(const std::shared_ptr<FieldAnchor>& anchor) {
    if (settings().testerUIActive() && !settings().appContextDetection())
        return std::nullopt;
    if (!std::holds_alternative<ModuleModeAdaptive>(settings().moduleMode()))
        return std::nullopt;
    std::optional<QString> key;
    if (anchor) {
        key = seams().frontApp.contextKey(anchor->app().bundleId, anchor->host());
    } else {
        const std::optional<RunningApplication> front = seams().frontApp.frontmostOther();
        if (!front)
            return std::nullopt;
        key = seams().frontApp.contextKey(front->bundleId, seams().frontApp.pageHost(*front));
    }
    return withoutSwitchedOffGroup(key);
}

std::optional<QString> AdmissionStage::withoutSwitchedOffGroup(std::optional<QString> category) const {
    if (!category)
        return std::nullopt;
    const std::optional<StyleGroup> group = fromRaw<StyleGroup>(*category);
    if (group && isTextGroup(*group) && !settings().isStyleGroupEnabled(*group))
        return std::nullopt;
    return category;
}

void AdmissionStage::endRepeatedPressWhileConnecting() {
    if (captureUnderway(session())) {
        session().stop();
    } else {
        context().published().cancel(TelemetryEvent::AbortSource::repress, false);
        seams().panels.hideRecorder();
    }
}

void AdmissionStage::abortConnectingStart(DictationSession& s) {
    using namespace detail_AdmissionStageChecks;
    if (s.isStreamDetached()) {
        bool tookEffect = false;
        stop([&s, &tookEffect] { tookEffect = s.stopDetachedWhileConnecting(); });
        if (tookEffect)
            return;
    }
    if (captureUnderway(s)) {
        if (context().published().phase() == Phase::recording || captureUnderway(s))
            stop([&s] { s.stop(); });
        return;
    }
    std::optional<CaptureNoticePolicy::Notice> notice;
    if (isPlainHoldKeyDictation()) {
        const auto timings = s.captureTimings();
        if (timings && timings->liveSeconds && timings->recordingSeconds < kShortPressSeconds)
            notice = CaptureNoticePolicy::Notice::tooShort;
    }
    context().published().cancel(TelemetryEvent::AbortSource::shortPress, false);
    seams().panels.hideRecorder();
    if (notice)
        Q_EMIT captureProblem(*notice);
}

} // namespace zv
