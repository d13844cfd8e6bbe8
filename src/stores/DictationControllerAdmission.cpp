// Whether a press of the dictation key (or the menu, a device, a retry) starts a dictation, acts on
// the running one, or is refused; the permission and network checks before a start; and the abort
// of a start that is still connecting.

#include "stores/DictationController.h"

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
    return store && store->session().has_value();
}

bool DictationController::onboardingAllows() const {
    if (fnDemoUnlocked)
        return true;
    if (account && account->hasCompletedOnboarding)
        return account->hasCompletedOnboarding();
    return defaults && defaults->boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false);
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
    pendingKeyboardToken = token;
    const bool started = beginDictation(false, {});
    if (!started && !hotkey.expired())
        hotkey.lock()->noteExternalEnd(token);
    pendingKeyboardToken.reset();
}

bool DictationController::beginDictation(bool hardwareTriggered, RejectCallback reject) {
    using namespace detail_DictationControllerAdmission;
    const auto answer = [&](std::optional<Rejection> why) {
        if (reject)
            reject(why);
    };
    auto s = session.lock();
    if (!s || !signedIn()) {
        answer(Rejection::signedOut);
        return false;
    }
    if (idleOrRescuing(s->effectivePhase()) && agentPanelTakesSpeechKey && agentPanelTakesSpeechKey()) {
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
    if (pendingForcedTranslation) {
        if (s->phase() == Phase::connecting) {
            if (!captureUnderway(s)) {
                s->cancel(TelemetryEvent::AbortSource::repress, false);
                if (hideRecorder)
                    hideRecorder();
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
    if (pendingForcedAssistant || sessionAssistantUpgrade) {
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
    if (demoRequiresSelection) {
        const std::optional<QString> selected = readSelectedText ? readSelectedText() : std::nullopt;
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
    if (needsAccessibility && ensureAccessibilityAccess)
        ensureAccessibilityAccess();
    admitMicrophone(hardwareTriggered, std::move(reject), contextKey);
    return true;
}

void DictationController::admitMicrophone(bool hardwareTriggered, RejectCallback reject,
                                          std::optional<QString> contextKey) {
    if (!microphoneAuthorized(reject))
        return;
    if (needsAccessibility) {
        refuseStart(reject, Rejection::noAx);
        return;
    }
    if (!ensureNetworkAvailable(rejectionSink(reject)))
        return;
    startDictation(false, false, contextKey, hardwareTriggered, std::move(reject), false, true);
}

bool DictationController::microphoneAuthorized(const RejectCallback& reject,
                                               std::function<void()> afterRefusal) {
    const MicrophoneAuthorization status =
        microphonePermission ? microphonePermission->status() : MicrophoneAuthorization::authorized;
    if (status == MicrophoneAuthorization::authorized)
        return true;
    if (status == MicrophoneAuthorization::notDetermined) {
        // Granted or not, this start does not go ahead: the user's answer comes too late for it.
        QPointer<DictationController> self(this);
        microphonePermission->requestAccess(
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
    if (requireAccessibility && needsAccessibility && ensureAccessibilityAccess)
        ensureAccessibilityAccess();
    if (!microphoneAuthorized(reject))
        return;
    if (member == StartCheckMember::devicePressWithoutAccessibility) {
        handleMicrophoneAccessAuthorized(this, true, rejectionSink(reject));
        return;
    }
    if (requireAccessibility && needsAccessibility) {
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
    auto s = session.lock();
    if (!sessionAgentCaptureMode || !s)
        return;
    if (s->phase() != DictationSession::Phase::recording && s->phase() != DictationSession::Phase::connecting)
        return;
    agentCaptureWasDisplaced = true;
    s->cancel(TelemetryEvent::AbortSource::agent, false);
    endAgentCapture();
}

std::optional<QString> DictationController::resolveContextKey(const std::shared_ptr<FieldAnchor>& anchor) {
    if (!settings)
        return std::nullopt;
    if (settings->testerUIActive() && !settings->appContextDetection())
        return std::nullopt;
    if (!std::holds_alternative<ModuleModeAdaptive>(settings->moduleMode()))
        return std::nullopt;
    if (!contextKeyForApplication)
        return std::nullopt;
    std::optional<QString> key;
    if (anchor) {
        key = contextKeyForApplication(anchor->app().bundleId, anchor->host());
    } else {
        const std::optional<RunningApplication> front =
            frontmostOtherApplication ? frontmostOtherApplication() : std::nullopt;
        if (!front)
            return std::nullopt;
        key = contextKeyForApplication(front->bundleId,
                                       browserPageHost ? browserPageHost(*front) : std::nullopt);
    }
    if (!key)
        return std::nullopt;
    for (StyleGroup group : {StyleGroup::email, StyleGroup::messaging, StyleGroup::work})
        if (*key == ::zv::toRaw(group) && !settings->isStyleGroupEnabled(group))
            return std::nullopt;
    return key;
}

void DictationController::endRepeatedPressWhileConnecting(const std::shared_ptr<DictationSession>& s) {
    if (captureUnderway(s)) {
        s->stop();
    } else {
        s->cancel(TelemetryEvent::AbortSource::repress, false);
        if (hideRecorder)
            hideRecorder();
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
    if (hideRecorder)
        hideRecorder();
    if (notice)
        reportCaptureProblem(*notice);
}

void DictationController::applyCleanupContext(const std::optional<QString>& key) {
    run.cleanupContextKey = key;
    run.cleanupWireContext = key;
    if (key && *key == QLatin1String("email") && settings &&
        !settings->styleOption(StyleOption::letterFormat, StyleGroup::email))
        run.cleanupWireContext = QStringLiteral("default");
}

void DictationController::setOnboardingDemoUnlocked(bool unlocked) {
    if (unlocked == fnDemoUnlocked)
        return;
    fnDemoUnlocked = unlocked;
    // Enabling and disabling belong to the lifecycle; they follow the same rule there.
    if (signedIn() && onboardingAllows())
        enable();
    else
        disable();
}

} // namespace zv

namespace zv {

void DictationController::offerFeedbackPrompt(WallTime now) {
    if (!signedIn() || !defaults ||
        !defaults->boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false))
        return;
    if (const auto paused = defaults->timeValue(QStringLiteral("feedbackPrompt.pausedUntil"));
        paused && now < *paused)
        return;
    const QString day = FeedbackPromptPolicy::dayKey(now, QTimeZone::systemTimeZone());
    if (defaults->stringValue(QStringLiteral("feedbackPrompt.lastShownDay")) == day)
        return;
    defaults->setString(QStringLiteral("feedbackPrompt.lastShownDay"), day);
    QPointer<DictationController> self(this);
    NotificationEvent notice = NotificationEvent::feedbackPrompt(
        [self] { return self && self->openFeedbackFromPrompt(); },
        [self] {
            if (!self || !self->defaults)
                return;
            const WallTime until = Scheduler::current().clock().wall() + std::chrono::seconds(604800);
            self->defaults->set(QStringLiteral("feedbackPrompt.pausedUntil"), dateTimeFromWallTime(until));
        });
    if (postNotice)
        postNotice(notice);
}

bool DictationController::openFeedbackFromPrompt() {
    if (!isIdle())
        return false;
    if (showFeedbackPanel)
        showFeedbackPanel();
    return true;
}

} // namespace zv
