// Single commands from the status menu, dictation devices and the secondary keys (quick
// dictionary, assistant, translation, agent, field keys). Each decides from the session's phase
// what to do; none of them waits.

#include "controller/DictationController.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_DictationControllerTriggers {

using Phase = DictationSession::Phase;
constexpr double kUpgradeWindowSeconds = 1.5;
constexpr double kYoungDictationSeconds = 1.5;
constexpr double kTranslationRestartSeconds = 10.0;

} // namespace detail_DictationControllerTriggers

void DictationController::toggle() {
    using namespace detail_DictationControllerTriggers;
    auto s = links().session.lock();
    if (!s)
        return;
    switch (s->effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing:
        beginDictation(false, {});
        return;
    case Phase::connecting:
        abortConnectingStart(s);
        return;
    case Phase::recording:
        if (s->phase() == Phase::recording || captureUnderway(s))
            stop([s] { s->stop(); });
        return;
    case Phase::finalizing:
        s->cutTailShort();
        return;
    case Phase::refining:
    case Phase::assisting:
    case Phase::cancelling:
        return;
    }
}

void DictationController::insertText(const QString& text, bool markup) {
    using Outcome = TextInserter::Outcome;
    const Outcome outcome = insertAtFocus(text, markup, std::nullopt, {}, {});
    if (outcome == Outcome::pasted || outcome == Outcome::skipped)
        return;
    returnHold().closeAfterFailedDelivery(std::nullopt);
    std::optional<RunningApplication> app = seams().frontApp->frontmostOther();
    reportNotInserted(text, std::nullopt, markup, QStringLiteral("Nicht eingefügt"), std::nullopt,
                      std::nullopt, app);
}

TextInserter::Outcome DictationController::insertAtFocus(const QString& text, bool markup,
                                                         std::optional<TargetApplication> app,
                                                         std::function<bool()> targetCheck,
                                                         std::function<void()> failureContinuation) {
    using Outcome = TextInserter::Outcome;
    if (!steps().live->deliveringCoordinatorSerials().empty()) {
        logDiag(DiagCategory::insert, QStringLiteral("insert_refused"),
                {{QStringLiteral("reason"), QStringLiteral("live_delivery")}});
        return Outcome::recoveryRequiredClipboard;
    }
    if (isOwnInputPanelVisible()) {
        logDiag(DiagCategory::insert, QStringLiteral("insert_refused"),
                {{QStringLiteral("reason"), QStringLiteral("input_window")}});
        return Outcome::recoveryRequiredClipboard;
    }
    if (!links().inserter)
        return Outcome::recoveryRequiredNoTarget;
    TextInserter::Request request;
    request.text = text;
    request.markup = markup;
    const bool tester = links().settings && links().settings->testerUIActive();
    request.restoreClipboard = tester ? links().settings->restoreClipboardAfterPaste() : true;
    request.restoreDelay = tester ? links().settings->clipboardRestoreDelay() : 0.5;
    request.boundApplication = app;
    request.targetCheck = std::move(targetCheck);
    QPointer<DictationController> self(this);
    const int epoch = current_.insertCallbackEpoch;
    request.onNotFetched = [self, epoch, text, markup,
                            failureContinuation](std::optional<TargetApplication>) {
        if (!self || self->current_.insertCallbackEpoch != epoch)
            return;
        if (failureContinuation)
            return failureContinuation();
        self->reportNotInserted(text, std::nullopt, markup, QStringLiteral("Nicht eingefügt"), std::nullopt,
                                std::nullopt, std::nullopt);
    };
    return links().inserter->insert(std::move(request));
}

void DictationController::deviceRecordPressed(std::optional<DictationDeviceProduct> product,
                                              RejectCallback answer) {
    if (!signedIn()) {
        if (answer)
            answer(Rejection::signedOut);
        return;
    }
    if (!onboardingAllows()) {
        if (answer)
            answer(Rejection::panel);
        return;
    }
    current_.hardwareStartProduct = product;
    if (!current_.needsAccessibility) {
        beginDictation(true, std::move(answer));
        return;
    }
    runStartChecks(true, {}, StartCheckMember::devicePressWithoutAccessibility, std::nullopt);
    if (answer)
        answer(Rejection::noAx);
}

bool DictationController::deviceAssistantPressed(std::optional<DictationDeviceProduct> product,
                                                 RejectCallback answer) {
    using namespace detail_DictationControllerTriggers;
    const auto refuse = [&](Rejection why) {
        if (answer)
            answer(why);
        return false;
    };
    auto s = links().session.lock();
    if (!s || !signedIn())
        return refuse(Rejection::signedOut);
    if (!onboardingAllows())
        return refuse(Rejection::panel);
    displaceAgentCapture();
    const bool alreadyAssistant = current_.forcedAssistant || current_.assistantUpgrade;
    switch (s->effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing: {
        if (isOwnInputPanelVisible())
            return refuse(Rejection::panel);
        assistantUpgradeWindowUntil = wallSeconds() + kUpgradeWindowSeconds;
        current_.hardwareStartProduct = product;
        // A refusal reaches the device; the start's own "handled" answer does not.
        RejectCallback forward = [answer](std::optional<Rejection> why) {
            if (why && answer)
                answer(why);
        };
        runStartChecks(false, std::move(forward), StartCheckMember::deviceAssistant, std::nullopt);
        return false;
    }
    case Phase::connecting:
        if (!alreadyAssistant)
            return upgradeRunningDictationToAssistant().has_value();
        endRepeatedPressWhileConnecting(s);
        return false;
    case Phase::recording:
        if (alreadyAssistant) {
            s->stop();
            return false;
        }
        return upgradeRunningDictationToAssistant().has_value();
    default:
        return refuse(Rejection::busy);
    }
}

void DictationController::fieldStepFromKey(bool forward) {
    fieldStepFromDevice(forward, {});
}

void DictationController::fieldStepFromDevice(bool forward, std::function<void(Rejection)> answer) {
    using namespace detail_DictationControllerTriggers;
    auto s = links().session.lock();
    if (!s)
        return;
    const auto tell = [&](Rejection why) {
        if (answer)
            answer(why);
    };
    const Phase p = s->phase();
    if (p == Phase::connecting || p == Phase::recording || p == Phase::cancelling)
        return tell(Rejection::busy);
    if (current_.needsAccessibility) {
        steps().refusals->reportAccessibilityMissing();
        return tell(Rejection::noAx);
    }
    if (seams().panels->ownPanelIsKey())
        return tell(Rejection::panel);
    if (fieldAnchor()) {
        requestFieldStep(forward);
        return;
    }
    if (!fieldNavigation) {
        FieldTextAccessor* fa = fields();
        fieldNavigation = fa ? FieldNavigation::begin(*fa) : nullptr;
        if (!fieldNavigation) {
            logDiag(DiagCategory::insert, QStringLiteral("field_nav"),
                    {{QStringLiteral("result"), QStringLiteral("unreadable")},
                     {QStringLiteral("strokes"), QStringLiteral("0")}});
            seams().telemetry->count(TelemetryCounter::fieldNavUnreadable);
            seams().telemetry->fieldNavFailed(TelemetryEvent::FieldNavResult::unreadable, std::nullopt,
                                              forward, 0);
            reportFieldNavigationFailure();
            return;
        }
        QPointer<DictationController> self(this);
        fieldNavigation->onInterrupt = [self] {
            if (self)
                self->endFieldNavigation(true);
        };
        pendingFieldStepDeadline = Scheduler::current().uptime() + std::chrono::seconds(10);
    }
    pendingFieldSteps += forward ? 1 : -1;
    runPendingFieldSteps();
}

void DictationController::showQuickDictionaryFromKey() {
    if (current_.enabled && isIdle())
        seams().panels->showQuickDictionary();
}

void DictationController::handleAssistantTrigger() {
    using namespace detail_DictationControllerTriggers;
    const auto refuse = [this] {
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(false, std::nullopt, false);
    };
    const auto accept = [this](std::int64_t griff) {
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(true, griff, false);
    };
    auto s = links().session.lock();
    if (!s || !signedIn())
        return refuse();
    displaceAgentCapture();
    const bool alreadyAssistant = current_.forcedAssistant || current_.assistantUpgrade;
    const auto upgrade = [&] {
        if (!upgradeRunningDictationToAssistant())
            return refuse();
        sessionGriff = ++griffCounter;
        accept(*sessionGriff);
    };
    switch (s->effectivePhase()) {
    case Phase::idle:
    case Phase::rescuing: {
        if (isOwnInputPanelVisible())
            return refuse();
        if (current_.translationRestart) {
            if (current_.translationRestart->task)
                current_.translationRestart->task->cancel();
            current_.translationRestart.reset();
            if (pendingGriff && pendingGriff->translation)
                pendingGriff.reset();
        }
        assistantUpgradeWindowUntil = wallSeconds() + kUpgradeWindowSeconds;
        const std::int64_t griff = ++griffCounter;
        pendingGriff = PendingGriff{griff, false};
        accept(griff);
        runStartChecks(false, {}, StartCheckMember::assistantKey, resolveContextKey());
        return;
    }
    case Phase::connecting:
        if (!alreadyAssistant)
            return upgrade();
        endRepeatedPressWhileConnecting(s);
        return refuse();
    case Phase::recording:
        if (alreadyAssistant) {
            s->stop();
            return refuse();
        }
        return upgrade();
    default:
        return refuse();
    }
}

void DictationController::handleTranslationTrigger() {
    using namespace detail_DictationControllerTriggers;
    const auto refuse = [this] {
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(false, std::nullopt, true);
    };
    const auto acceptNew = [this] {
        const std::int64_t griff = ++griffCounter;
        pendingGriff = PendingGriff{griff, true};
        if (!links().hotkey.expired())
            links().hotkey.lock()->resolveChordOwnership(true, griff, true);
    };
    auto s = links().session.lock();
    if (!s || !signedIn())
        return refuse();
    if (translationRestartPending()) {
        if (!seams().flow->endTranslationRestart())
            current_.translationRestart.reset();
        return refuse();
    }
    displaceAgentCapture();
    const bool translating = current_.forcedTranslation || current_.run.translationActive;
    const Phase effective = s->effectivePhase();
    if (effective == Phase::idle || effective == Phase::rescuing) {
        if (isOwnInputPanelVisible())
            return refuse();
        translationUpgradeWindowUntil = wallSeconds() + kUpgradeWindowSeconds;
        acceptNew();
        runStartChecks(true, {}, StartCheckMember::translationKey, resolveContextKey());
        return;
    }
    if (effective != Phase::connecting && effective != Phase::recording)
        return refuse();
    if (translating) {
        if (s->phase() == Phase::recording || captureUnderway(s)) {
            stop([s] { s->stop(); });
        } else if (s->phase() == Phase::connecting) {
            s->cancel(TelemetryEvent::AbortSource::repress, false);
            seams().panels->hideRecorder();
        }
        return refuse();
    }
    if (s->phase() != Phase::connecting) {
        const bool young = current_.run.recordingStartedAt &&
                           toSeconds(Scheduler::current().clock().wall() - *current_.run.recordingStartedAt) <
                               kYoungDictationSeconds;
        if (!young)
            return refuse();
    }
    if (current_.forcedAssistant || current_.assistantUpgrade ||
        current_.outputMode == DictationOutputMode::panelLive ||
        current_.outputMode == DictationOutputMode::direct || (seams().assistant->isAnswerInputFocused()) ||
        (isOwnInputPanelVisible()))
        return refuse();
    current_.translationRestart =
        TranslationRestart{wallSeconds() + kTranslationRestartSeconds, current_.hotkeyToken, std::nullopt};
    acceptNew();
    s->cancel(TelemetryEvent::AbortSource::translate, false);
    seams().panels->hideRecorder();
}

void DictationController::handleTranslationChordBroken() {
    using namespace detail_DictationControllerTriggers;
    translationUpgradeWindowUntil = 0;
    if (translationRestartPending()) {
        const bool hadTask = current_.translationRestart->task.has_value();
        if (hadTask)
            current_.translationRestart->task->cancel();
        const std::optional<std::int64_t> token = current_.translationRestart->token;
        current_.translationRestart.reset();
        if (pendingGriff && pendingGriff->translation)
            pendingGriff.reset();
        if (hadTask && !links().hotkey.expired())
            links().hotkey.lock()->noteExternalEnd(token);
        return;
    }
    auto s = links().session.lock();
    if (!current_.forcedTranslation || !s)
        return;
    const bool young = current_.run.recordingStartedAt &&
                       toSeconds(Scheduler::current().clock().wall() - *current_.run.recordingStartedAt) <
                           kYoungDictationSeconds;
    if (s->phase() == Phase::connecting || (s->phase() == Phase::recording && young)) {
        s->cancel(TelemetryEvent::AbortSource::translate, false);
        seams().panels->hideRecorder();
    }
}

void DictationController::handleChordHeldRelease(const ChordHoldRelease::Release& release) {
    using namespace detail_DictationControllerTriggers;
    auto s = links().session.lock();
    if (!s)
        return;
    const bool assistant = current_.forcedAssistant || current_.assistantUpgrade;
    const bool gripMatch = release.griff && sessionGriff && *release.griff == *sessionGriff;
    const bool live = s->phase() == Phase::recording || captureUnderway(s);
    const bool counts = live && gripMatch && (assistant || current_.forcedTranslation);
    if (!counts)
        return;
    const std::vector<double> times = sessionSpeechProgressTimes();
    const bool spoke = std::any_of(times.begin(), times.end(), [&](double t) {
        return t >= release.pressedAt && t <= release.releasedAt;
    });
    if (!spoke)
        return;
    sessionGriff.reset();
    if (assistant)
        s->stop();
    else if (s->phase() == Phase::recording || captureUnderway(s))
        stop([s] { s->stop(); });
    if (!links().hotkey.expired())
        links().hotkey.lock()->noteExternalEnd(current_.hotkeyToken);
}

std::vector<double> DictationController::sessionSpeechProgressTimes() const {
    const auto s = links().session.lock();
    return s ? s->speechProgressTimes() : std::vector<double>{};
}

void DictationController::openAgentPanelFromKey() {
    seams().agentMode->openPanel();
}

void DictationController::routeFieldKey(GlobalHotkeyMonitor::FieldKey key) {
    switch (key) {
    case GlobalHotkeyMonitor::FieldKey::anchor:
        toggleFieldAnchor();
        return;
    case GlobalHotkeyMonitor::FieldKey::next:
        fieldStepFromKey(true);
        return;
    case GlobalHotkeyMonitor::FieldKey::previous:
        fieldStepFromKey(false);
        return;
    }
}

} // namespace zv
