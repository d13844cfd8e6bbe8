// Whether a press of the dictation key (or the menu, a device, a retry) starts a dictation, acts on
// the running one, or is refused; the permission and network checks before a start; and the abort
// of a start that is still connecting.

#include "controller/DictationController.h"

#include "foundation/MainQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"
#include "models/FeedbackPromptPolicy.h"

#include "models/WritingStyle.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include <QTimeZone>

namespace zv {

namespace detail_DictationControllerAdmission {

using Phase = DictationSession::Phase;

inline bool idleOrRescuing(Phase p) {
    return p == Phase::idle || p == Phase::rescuing;
}

constexpr double kShortPressSeconds = 2.5;

} // namespace detail_DictationControllerAdmission

double DictationController::wallSeconds() const {
    const auto wall = Scheduler::current().clock().wall();
    return std::chrono::duration<double>(wall.time_since_epoch()).count();
}

void DictationController::logDiag(DiagCategory category, const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(category, event, fields);
}

bool DictationController::signedIn() const {
    return links().store && links().store->session().has_value();
}

bool DictationController::onboardingAllows() const {
    if (current_.fnDemoUnlocked)
        return true;
    if (links().account && links().account->hasCompletedOnboarding)
        return links().account->hasCompletedOnboarding();
    return links().defaults &&
           links().defaults->boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false);
}

bool DictationController::captureUnderway(const std::shared_ptr<DictationSession>& s) const {
    return s && s->isStopDuringStart();
}

std::function<void(TelemetryEvent::DeviceRejection)>
DictationController::rejectionSink(RejectCallback reject) {
    if (!reject)
        return nullptr;
    return [reject = std::move(reject)](Rejection why) { reject(why); };
}

void DictationController::refuseStart(const RejectCallback& reject, Rejection why) {
    if (reject)
        reject(why);
    refuseTrigger();
}

void DictationController::handleHoldKeyPress(std::optional<std::int64_t> token) {
    current_.pendingKeyboardToken = token;
    const bool started = beginDictation(false, {});
    if (!started && !links().hotkey.expired())
        links().hotkey.lock()->noteExternalEnd(token);
    current_.pendingKeyboardToken.reset();
}

bool DictationController::beginDictation(bool hardwareTriggered, RejectCallback reject) {
    using namespace detail_DictationControllerAdmission;
    const auto answer = [&](std::optional<Rejection> why) {
        if (reject)
            reject(why);
    };
    auto s = links().session.lock();
    if (!s || !signedIn()) {
        answer(Rejection::signedOut);
        return false;
    }
    if (idleOrRescuing(s->effectivePhase()) && seams().agentMode->panelTakesSpeechKey()) {
        answer(Rejection::panel);
        return false;
    }
    displaceAgentCapture();

    if (s->phase() == Phase::finalizing && s->tailOutcome() != TailOutcome::early) {
        s->cutTailShort();
        if (s->tailOutcome() == TailOutcome::early) {
            answer(std::nullopt);
            return false;
        }
    }

    const auto stopIfLive = [this](const std::weak_ptr<DictationSession>& weak) {
        auto again = weak.lock();
        if (again && (again->phase() == Phase::recording || captureUnderway(again)))
            stop([again] { again->stop(); });
    };
    if (current_.forcedTranslation) {
        if (s->phase() == Phase::connecting) {
            if (!captureUnderway(s)) {
                s->cancel(TelemetryEvent::AbortSource::repress, false);
                seams().panels->hideRecorder();
            } else {
                stopIfLive(s);
            }
            answer(std::nullopt);
            return false;
        }
        if (s->phase() == Phase::recording) {
            stopIfLive(s);
            answer(std::nullopt);
            return false;
        }
    }
    if (current_.forcedAssistant || current_.assistantUpgrade) {
        if (s->phase() == Phase::connecting) {
            endRepeatedPressWhileConnecting(s);
            answer(std::nullopt);
            return false;
        }
        if (s->phase() == Phase::recording) {
            s->stop();
            answer(std::nullopt);
            return false;
        }
    }
    if (!idleOrRescuing(s->effectivePhase())) {
        answer(Rejection::busy);
        return false;
    }
    if (isOwnInputPanelVisible()) {
        answer(Rejection::panel);
        return false;
    }
    if (current_.demoRequiresSelection) {
        const std::optional<QString> selected = seams().assistant->readSelectedText();
        if (!selected || selected->trimmed().isEmpty()) {
            NotificationCenter::defaultCenter().post(
                QStringLiteral("at.qelto.zelvan.zodi.demoSelectionMissing"));
            answer(Rejection::panel);
            return false;
        }
    }
    const std::optional<QString> contextKey = resolveContextKey();
    if (!ensureNetworkAvailable(rejectionSink(reject)))
        return true;
    if (current_.needsAccessibility)
        steps().refusals->reportAccessibilityMissing();
    admitMicrophone(hardwareTriggered, std::move(reject), contextKey);
    return true;
}

void DictationController::admitMicrophone(bool hardwareTriggered, RejectCallback reject,
                                          std::optional<QString> contextKey) {
    if (!microphoneAuthorized(reject))
        return;
    if (current_.needsAccessibility) {
        refuseStart(reject, Rejection::noAx);
        return;
    }
    if (!ensureNetworkAvailable(rejectionSink(reject)))
        return;
    startDictation(false, false, contextKey, hardwareTriggered, std::move(reject), false, true);
}

bool DictationController::microphoneAuthorized(const RejectCallback& reject,
                                               std::function<void()> afterRefusal) {
    const MicrophoneAuthorization status = links().microphonePermission
                                               ? links().microphonePermission->status()
                                               : MicrophoneAuthorization::authorized;
    if (status == MicrophoneAuthorization::authorized)
        return true;
    if (status == MicrophoneAuthorization::notDetermined) {
        // Granted or not, this start does not go ahead: the user's answer comes too late for it.
        QPointer<DictationController> self(this);
        links().microphonePermission->requestAccess(
            [self, sink = rejectionSink(reject), afterRefusal = std::move(afterRefusal)](bool granted) {
                if (!self)
                    return;
                if (granted)
                    handleMicrophonePromptAnswered(sink, self);
                else
                    handleMicrophoneAccessDenied(self, sink);
                if (afterRefusal)
                    afterRefusal();
            });
        return false;
    }
    handleMicrophoneAccessDenied(this, rejectionSink(reject));
    if (afterRefusal)
        afterRefusal();
    return false;
}

void DictationController::runStartChecks(bool requireAccessibility, RejectCallback reject,
                                         StartCheckMember member, std::optional<QString> contextKey) {
    if (!ensureNetworkAvailable(rejectionSink(reject)))
        return;
    if (requireAccessibility && current_.needsAccessibility)
        steps().refusals->reportAccessibilityMissing();
    if (!microphoneAuthorized(reject))
        return;
    if (member == StartCheckMember::devicePressWithoutAccessibility) {
        handleMicrophoneAccessAuthorized(this, true, rejectionSink(reject));
        return;
    }
    if (requireAccessibility && current_.needsAccessibility) {
        refuseStart(reject, Rejection::noAx);
        return;
    }
    if (!ensureNetworkAvailable(rejectionSink(reject)))
        return;
    afterStartChecks(member, std::move(reject), std::move(contextKey));
}

void DictationController::afterStartChecks(StartCheckMember member, RejectCallback reject,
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

void DictationController::displaceAgentCapture() {
    auto s = links().session.lock();
    if (!current_.agentCapture || !s)
        return;
    if (s->phase() != DictationSession::Phase::recording && s->phase() != DictationSession::Phase::connecting)
        return;
    agentCaptureWasDisplaced = true;
    s->cancel(TelemetryEvent::AbortSource::agent, false);
    endAgentCapture();
}

std::optional<QString> DictationController::resolveContextKey(const std::shared_ptr<FieldAnchor>& anchor) {
    if (!links().settings)
        return std::nullopt;
    if (links().settings->testerUIActive() && !links().settings->appContextDetection())
        return std::nullopt;
    if (!std::holds_alternative<ModuleModeAdaptive>(links().settings->moduleMode()))
        return std::nullopt;
    std::optional<QString> key;
    if (anchor) {
        key = seams().frontApp->contextKey(anchor->app().bundleId, anchor->host());
    } else {
        const std::optional<RunningApplication> front = seams().frontApp->frontmostOther();
        if (!front)
            return std::nullopt;
        key = seams().frontApp->contextKey(front->bundleId, seams().frontApp->pageHost(*front));
    }
    if (!key)
        return std::nullopt;
    for (StyleGroup group : {StyleGroup::email, StyleGroup::messaging, StyleGroup::work})
        if (*key == ::zv::toRaw(group) && !links().settings->isStyleGroupEnabled(group))
            return std::nullopt;
    return key;
}

void DictationController::endRepeatedPressWhileConnecting(const std::shared_ptr<DictationSession>& s) {
    if (captureUnderway(s)) {
        s->stop();
    } else {
        s->cancel(TelemetryEvent::AbortSource::repress, false);
        seams().panels->hideRecorder();
    }
}

void DictationController::abortConnectingStart(const std::shared_ptr<DictationSession>& s) {
    using namespace detail_DictationControllerAdmission;
    if (!s)
        return;
    if (s->isStreamDetached()) {
        bool tookEffect = false;
        stop([s, &tookEffect] { tookEffect = s->stopDetachedWhileConnecting(); });
        if (tookEffect)
            return;
    }
    if (captureUnderway(s)) {
        if (s->phase() == Phase::recording || captureUnderway(s))
            stop([s] { s->stop(); });
        return;
    }
    std::optional<CaptureNoticePolicy::Notice> notice;
    if (isPlainHoldKeyDictation()) {
        const auto timings = s->captureTimings();
        if (timings && timings->liveSeconds && timings->recordingSeconds < kShortPressSeconds)
            notice = CaptureNoticePolicy::Notice::tooShort;
    }
    s->cancel(TelemetryEvent::AbortSource::shortPress, false);
    seams().panels->hideRecorder();
    if (notice)
        reportCaptureProblem(*notice);
}

void DictationController::applyCleanupContext(const std::optional<QString>& key) {
    current_.run.cleanupContextKey = key;
    current_.run.cleanupWireContext = key;
    if (key && *key == QLatin1String("email") && links().settings &&
        !links().settings->styleOption(StyleOption::letterFormat, StyleGroup::email))
        current_.run.cleanupWireContext = QStringLiteral("default");
}

void DictationController::setOnboardingDemoUnlocked(bool unlocked) {
    if (unlocked == current_.fnDemoUnlocked)
        return;
    current_.fnDemoUnlocked = unlocked;
    // Enabling and disabling belong to the lifecycle; they follow the same rule there.
    if (signedIn() && onboardingAllows())
        enable();
    else
        disable();
}

void DictationController::setDemoRequiresSelection(bool required) {
    current_.demoRequiresSelection = required;
}

} // namespace zv

namespace zv {

void DictationController::offerFeedbackPrompt(WallTime now) {
    if (!signedIn() || !links().defaults ||
        !links().defaults->boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false))
        return;
    if (const auto paused = links().defaults->timeValue(QStringLiteral("feedbackPrompt.pausedUntil"));
        paused && now < *paused)
        return;
    const QString day = FeedbackPromptPolicy::dayKey(now, QTimeZone::systemTimeZone());
    if (links().defaults->stringValue(QStringLiteral("feedbackPrompt.lastShownDay")) == day)
        return;
    links().defaults->setString(QStringLiteral("feedbackPrompt.lastShownDay"), day);
    QPointer<DictationController> self(this);
    NotificationEvent notice = NotificationEvent::feedbackPrompt(
        [self] { return self && self->openFeedbackFromPrompt(); },
        [self] {
            if (!self || !self->links().defaults)
                return;
            const WallTime until = Scheduler::current().clock().wall() + std::chrono::seconds(604800);
            self->links().defaults->set(QStringLiteral("feedbackPrompt.pausedUntil"),
                                        dateTimeFromWallTime(until));
        });
    seams().notices->post(notice);
}

bool DictationController::openFeedbackFromPrompt() {
    if (!isIdle())
        return false;
    seams().forms->showFeedback(FeedbackContext::Prompt);
    return true;
}

} // namespace zv
